#!/usr/bin/env bash
# Builds the soak (release, no sanitizer) and runs it: 16 arms, 4 client processes per arm, each
# a seeded random mix of operators' and programs' calls for 10 minutes, then the check of every
# file they saved. Prints a summary per arm and overall; exits non-zero on any fault (a locked
# arm, a call that did not return, a result outside the codes it may give, a client or host that
# died, a file that is not whole). Never part of the test run.
#   scripts/soak.sh [--duration_s=600] [--arms=16] [--clients=4] [--seed=1] [--stuck_s=30]
#                   [--lock_s=15] [--points=3000] [--dir=PATH] [--keep]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The soak builds in the tree the tests use (ZR70_BUILD to choose another); a tree not yet there
# is configured first.
dir="${ZR70_BUILD:-$top/build}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$dir" -G Ninja -DZR70_BENCH=ON >/dev/null
fi
cmake --build "$dir" -j "${ZR70_JOBS:-6}" --target soak
exec "$dir/bin/soak" "$@"
