# The outside WK1 readers of the interoperability tests: wks2raw and wks2csv
# (libwps, scripts/packages/ci-libwps.txt) and ssconvert (gnumeric,
# ci-gnumeric.txt). In CI their tests must run: without a program they fail
# instead of skipping. They cost a few seconds in each test build.
for program in wks2raw wks2csv ssconvert; do
  if ! command -v "$program" >/dev/null; then
    echo "$program missing: bootstrap --ci should have installed it" >&2
    return 1
  fi
done
export QUIRE_REQUIRE_WK1_READERS=1
