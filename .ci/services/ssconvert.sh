# The outside WK1 reader (ssconvert, from scripts/packages/ci-gnumeric.txt).
# In CI its test must run: without the program it fails instead of skipping.
if ! command -v ssconvert >/dev/null; then
  echo "ssconvert missing: bootstrap --ci should have installed gnumeric" >&2
  exit 1
fi
export QUIRE_REQUIRE_SSCONVERT=1
