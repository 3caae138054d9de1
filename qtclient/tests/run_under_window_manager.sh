#!/usr/bin/env bash
# Runs a Qt test program on X11 under a window manager: a virtual X server
# (Xvfb) on a free display and openbox on it, both ended by their pids when
# the program ends. When either is not installed it exits 77 (skipped), but
# in CI (CI=true) 1: the test command installs both. The program's tests that
# need the window manager fail rather than skip when it is not up.
#   run_under_window_manager.sh PROGRAM [ARGS...]
set -u
missing=77
[ "${CI:-}" = true ] && missing=1
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit "$missing"; }
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed"; exit "$missing"; }

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
finish() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# Xvfb writes the display number it took to the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 500); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; exit 1; }
  sleep 0.02
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export ZR70_UNDER_WINDOW_MANAGER=1

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is up once it has claimed the screen's selection.
for _ in $(seq 1 500); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.02
done

"$@"
status=$?
# A failure under the window manager says what became of it.
if [ "$status" -ne 0 ]; then
  kill -0 "$wm_pid" 2>/dev/null && echo "openbox (pid $wm_pid) still runs" || echo "openbox (pid $wm_pid) has ended"
  cat "$work/openbox.log"
fi
exit "$status"
