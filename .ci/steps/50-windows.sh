#!/usr/bin/env bash
# The Windows build: cross-built with MinGW-w64 into build-mingw, the whole
# test suite run under Wine (one ctest test per test program). The packages
# come from scripts/packages/ci-windows.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."

# A fresh Wine prefix of our own, no display, no Wine diagnostics, and no
# offer to download the .NET and browser engines Wine would like to have.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quire-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
finish() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap finish EXIT

# One persistent Wine server for all the test programs instead of one
# starting for each. It, and the Wine services the prefix set-up starts,
# must not hold ctest's output pipes open, or ctest waits for them forever:
# they are started here, away from those pipes, while the tree builds.
start=$SECONDS
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1 &
boot=$!

# Release: without debug information the build takes about 40% less time.
cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUIRE_BUILD_BENCH=OFF >/dev/null
cmake --build build-mingw
echo "windows: built in $((SECONDS - start)) s"

wait "$boot"
cd build-mingw
# A program that hangs (a dialog waiting for a click, say) fails instead of
# holding up the run.
ctest --output-on-failure --timeout 600 -j "$(nproc)"
