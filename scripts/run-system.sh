#!/usr/bin/env bash
# Starts the system from a build's bin folder. With a display: the operator
# console Tavo as the main program (or the demonstration client while the
# console is not built) with the 3D viewer beside it; they start the simulator
# host of arm 0 through the library. Without a display: the simulator host of
# arm 0 in the foreground (Ctrl-C ends it).
set -euo pipefail
bin=$(cd "$1" && pwd)
# The working folder holds "kinema0.dat", the console's ErrLog and settings.
run_dir=${ZR70_RUN_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/zr70}
mkdir -p "$run_dir"
cd "$run_dir"
# The first time (and after kinema0.dat was deleted to go back to the
# defaults) the folder gets the parameter file of a seven-axis ZR70.
seed="$bin/../share/zr70/kinema-seven-axis.dat"
if [ ! -e kinema0.dat ] && [ -f "$seed" ]; then
  cp "$seed" kinema0.dat
  echo "Parameter file of a seven-axis ZR70 placed in $run_dir/kinema0.dat"
fi

if [ -n "${DISPLAY:-}" ]; then
  main=""
  for program in Tavo democlient; do
    if [ -x "$bin/$program" ]; then main=$program; break; fi
  done
  if [ -x "$bin/armview" ]; then
    "$bin/armview" &
    viewer=$!
    trap 'kill $viewer 2>/dev/null || true' EXIT
  fi
  if [ -n "$main" ]; then
    "$bin/$main"
  elif [ -n "${viewer:-}" ]; then
    wait "$viewer"
  fi
  exit 0
fi

echo "No display: the simulator host of arm 0 runs in the foreground (Ctrl-C ends it)."
# The start token that the library passes (simhost/start_token.hpp).
exec "$bin/simhost" ZR70SimRun 0
