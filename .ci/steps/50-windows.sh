#!/usr/bin/env bash
# The Windows build: cross-built with MinGW-w64 into build-mingw, the whole
# test suite run under Wine (one ctest test per test program). The packages
# come from scripts/packages/ci-windows.txt; the outside C libraries are
# compiled from their Debian source packages (scripts/windows-sources).
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/windows-sources

# A fresh Wine prefix of our own, no display, no Wine diagnostics, and no
# offer to download the .NET and browser engines Wine would like to have.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quire-wine.XXXXXX")
mkdir -p "$scratch/prefix"
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
finish() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap finish EXIT

# Release: without debug information the build takes about 40% less time.
start=$SECONDS
cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUIRE_BUILD_BENCH=OFF >/dev/null
cmake --build build-mingw
echo "windows: built in $((SECONDS - start)) s"

# One persistent Wine server for all the test programs instead of one
# starting for each. It, and the services the prefix set-up starts, must not
# hold ctest's output pipes open, or ctest waits for them: they start here,
# away from those pipes, and the prefix is ready before the first test.
start=$SECONDS
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
echo "windows: Wine prefix ready in $((SECONDS - start)) s"

# Each test program writes GoogleTest's XML report, so the cases it skipped
# show below: a program that skipped everything is seen, not just "passed".
# The servers and outside programs CI starts are Linux programs the Windows
# build cannot reach (no libpq for MinGW, no Chromium or ssconvert inside
# Wine): their tests skip here, and the summary shows each such skip.
unset CI QUIRE_TEST_POSTGRES QUIRE_REQUIRE_SSCONVERT QUIRE_REQUIRE_WK1_READERS
reports=$scratch/reports
mkdir -p "$reports"
export GTEST_OUTPUT="xml:Z:${reports}/"
export TMP="Z:${scratch}" TEMP="Z:${scratch}"
cd build-mingw
# A program that hangs (a dialog waiting for a click, say) fails instead of
# holding up the run; a build that registered no test fails too.
ctest --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)"
cd ..
# ssconvert and libwps' tools are Linux programs: their checks have nothing
# to run under Wine.
.ci/gtest-summary "$reports" files_test_wk1_ssconvert files_test_wk1_libwps \
  files_test_wk1_gnumeric_recalc xlsx_test_xlsx_ssconvert
