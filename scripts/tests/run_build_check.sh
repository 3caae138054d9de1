#!/usr/bin/env bash
# The first build of `scripts/zr70 run` prints no warnings: a fresh tree
# configured with the run build's own arguments (as scripts/zr70 gives them)
# shows no CMake warning, and the console's common dialogs, whose copy of a
# scripted answer once gave a compiler warning, build without one.
#   run_build_check.sh SOURCE_DIR CMAKE
set -euo pipefail
top=$1
cmake=$2
args=$(sed -n 's/^ *build build-run //p' "$top/scripts/zr70")
if [ -z "$args" ]; then
  echo "run build check: no 'build build-run' line in scripts/zr70" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The arguments are words of the script's own line.
# shellcheck disable=SC2086
if ! "$cmake" -S "$top" -B "$dir/tree" -G Ninja $args >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log"
  exit 1
fi
if grep -n -A4 'CMake Warning' "$dir/configure.log"; then
  echo "run build check: the configure step warns (arguments: $args)" >&2
  exit 1
fi
object=console/CMakeFiles/console_core.dir/core/common_dialogs.cpp.o
if ! "$cmake" --build "$dir/tree" --target "$object" >"$dir/build.log" 2>&1; then
  cat "$dir/build.log"
  exit 1
fi
if grep -n -A4 'warning:' "$dir/build.log"; then
  echo "run build check: $object builds with a warning" >&2
  exit 1
fi
