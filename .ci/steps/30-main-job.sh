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
grep -q "net present value (kUSD): *[0-9]" <<<"$out" ||
  { echo "main job: no key results printed" >&2; exit 1; }
