#!/usr/bin/env bash
# Installs a build into a temporary prefix, then builds the README's C example
# against the installed package from an empty folder, once with pkg-config and
# once with find_package(zr70), and runs both. Each run has its own
# ZR70_IPC_SCOPE; the hosts it starts are ended by pid.
#   scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
prefix=$work/prefix
scope_base=pkgcheck$$

# The simulator hosts whose environment carries the given scope.
hosts_in_scope() {
  local scope=$1 dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ -r "$dir/environ" ] || continue
    if { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qx "ZR70_IPC_SCOPE=$scope" &&
      { tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null | grep -q "simhost"; then
      echo "$pid"
    fi
  done
}

end_hosts() {
  local scope=$1 pid n
  for pid in $(hosts_in_scope "$scope"); do
    kill -TERM "$pid" 2>/dev/null || true
    for n in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
}

cleanup() {
  end_hosts "$scope_base-pc"
  end_hosts "$scope_base-cmake"
  rm -rf "$work"
}
trap cleanup EXIT

# The README's example: the first block of the given language after the
# section's heading.
extract() {
  awk -v fence='```'"$1" '
    /^## Using the arm library from your own program/ { on = 1 }
    on && $0 == fence { inside = 1; next }
    inside && /^```/ { exit }
    inside { print }' "$top/README.md"
}

cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$work/pc" "$work/cmake"
extract c >"$work/pc/hello_arm.c"
extract cmake >"$work/cmake/CMakeLists.txt"
cp "$work/pc/hello_arm.c" "$work/cmake/"
if [ ! -s "$work/pc/hello_arm.c" ] || [ ! -s "$work/cmake/CMakeLists.txt" ]; then
  echo "package check: the README's example was not found" >&2
  exit 1
fi

# Runs the example in its folder and checks that the host it started is the
# installed package's.
run_example() { # run_example FOLDER PROGRAM SCOPE [env...]
  local folder=$1 program=$2 scope=$3
  shift 3
  (cd "$folder" && env ZR70_IPC_SCOPE="$scope" "$@" "$program")
  local pid exe
  pid=$(hosts_in_scope "$scope" | head -n 1)
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  if [ "$exe" != "$prefix/libexec/zr70/simhost" ]; then
    echo "package check: the example's host is '$exe', not the package's" >&2
    return 1
  fi
  end_hosts "$scope"
}

echo "package check: pkg-config"
(cd "$work/pc" && cc -std=c99 -Wall -Wextra -Werror hello_arm.c \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs zr70) -o hello_arm)
run_example "$work/pc" ./hello_arm "$scope_base-pc" LD_LIBRARY_PATH="$prefix/lib"

echo "package check: find_package"
cmake -S "$work/cmake" -B "$work/cmake/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake/build" >/dev/null
run_example "$work/cmake/build" ./hello_arm "$scope_base-cmake"
echo "package check: passed"
