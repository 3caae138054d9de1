#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang and runs each for a bounded time over its
# seed corpus in fuzz/corpus/<reader>/. New inputs go to a scratch corpus, so the tree's seeds stay
# as they are; a crash or sanitizer report fails the run and leaves its input in the build folder.
#   FUZZ_SECONDS   seconds per target (default 30)
#   FUZZ_BUILD     build folder (default build-fuzz at the project's root)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-30}

cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZR70_FUZZ=ON >/dev/null
cmake --build "$build"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

for reader in teach_points jump_section project_list control_file; do
  dict=()
  case "$reader" in
    teach_points|jump_section) dict=(-dict="$top/fuzz/teach_file.dict") ;;
  esac
  echo "== $reader: ${seconds}s"
  mkdir -p "$scratch/$reader"
  "$build/fuzz/${reader}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/${reader}-" "${dict[@]}" \
    "$scratch/$reader" "$top/fuzz/corpus/$reader"
done
echo "fuzz: no crash, no sanitizer report"
