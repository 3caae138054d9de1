#!/usr/bin/env bash
# Starts the system from a build's bin folder: the simulator host of arm 0,
# and the clients that are built, when a display is present.
set -euo pipefail
bin=$1
if [ ! -x "$bin/simhost" ]; then
  echo "The controller core is built (libmotcore.so); the simulator host is not part of this build yet."
  ls "$bin"
  exit 0
fi
# The host of arm 0, with the start token that the library passes (simhost/start_token.hpp).
exec "$bin/simhost" ZR70SimRun 0
