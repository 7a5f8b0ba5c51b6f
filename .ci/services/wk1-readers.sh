# The outside WK1 readers of libwps, wks2raw and wks2csv
# (scripts/packages/ci-libwps.txt); ssconvert.sh sees to gnumeric's. In CI
# the interoperability tests must run: without a program they fail instead
# of skipping. They cost a few seconds in each of the two test builds.
for program in wks2raw wks2csv; do
  if ! command -v "$program" >/dev/null; then
    echo "$program missing: bootstrap --ci should have installed libwps-tools" >&2
    return 1
  fi
done
export QUIRE_REQUIRE_WK1_READERS=1
