# Bounded fuzzing: every target in fuzz/ for FUZZ_SECONDS seconds (30 by
# default), two at a time; a crash fails the step.
set -euo pipefail
fuzz/run --seconds "${FUZZ_SECONDS:-30}" --parallel 2
