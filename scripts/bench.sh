#!/usr/bin/env bash
# Builds the benchmarks (release, no sanitizer) and runs them.
#   scripts/bench.sh [--duration_s=N]    tick jitter over N seconds (default 60),
#                                        the arms' processor load over N / 6 s windows
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build-bench"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR70_BENCH=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"
duration=()
for arg in "$@"; do
  case "$arg" in
    --duration_s=*) duration=("$arg") ;;
    *) echo "usage: scripts/bench.sh [--duration_s=N]" >&2; exit 2 ;;
  esac
done
shopt -s nullglob
for bench in "$dir"/bin/*_bench; do
  echo "== $(basename "$bench")"
  if [ "$(basename "$bench")" = tick_jitter_bench ]; then
    "$bench" "${duration[@]}"
  elif [ "$(basename "$bench")" = arm_load_bench ]; then
    window=5
    [ ${#duration[@]} -gt 0 ] && window=$(( ${duration[0]#--duration_s=} / 6 + 1 ))
    "$bench" --window_s="$window"
  else
    "$bench"
  fi
done
