#!/usr/bin/env bash
# The README's main job, run from this clone into a scratch folder: it must
# build, evaluate the plant example, write the four reports, publish them and
# print the key results.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(scripts/run "$work" 2>&1)
echo "$out"
for report in PROJSUM.TXT EXECSUM.TXT CASHFLOW.TXT EQUIP.TXT; do
  [ -s "$work/$report" ] || { echo "main job: $report was not written" >&2; exit 1; }
  grep -q "$report: [1-9][0-9]* rows published" <<<"$out" ||
    { echo "main job: $report published no rows" >&2; exit 1; }
done
[ -s "$work/results.db" ] || { echo "main job: no results.db" >&2; exit 1; }
# The key results are those an independent computation of the plant gives
# (tests/cli/test_plant.cpp recomputes them): the job must print them, not
# just print something.
expect() {
  local label=$1 want=$2 got
  got=$(grep -F "$label" <<<"$out" | head -n 1 | sed 's/.*: *//; s/,//g; s/ *$//')
  awk -v g="$got" -v w="$want" 'BEGIN { d = g - w; exit !(g ~ /^-?[0-9.]+$/ && d < 0.005 && d > -0.005) }' ||
    { echo "main job: $label printed '$got', expected $want" >&2; exit 1; }
}
expect "net present value (kUSD):" 14553.37
expect "internal rate of return (%):" 17.70
expect "payback year of operation:" 5
