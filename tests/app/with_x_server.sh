#!/usr/bin/env bash
# Runs one command on a private X server with a window manager, as a desktop user
# meets the window: real activation, focus and window management.
#   with_x_server.sh COMMAND [ARGS...]
# Starts Xvfb on the first free display of ORTIN_X_DISPLAYS (a range "FIRST-LAST",
# 100-199 unless set), with its own authorization cookie, and openbox on it; waits
# until both are up; runs COMMAND there with QT_QPA_PLATFORM=xcb; stops both by
# process id, also when the command fails or the script is interrupted. Exits with
# the command's status, or 1 when the X server or the window manager did not start.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

range=${ORTIN_X_DISPLAYS:-100-199}
first=${range%-*}
last=${range#*-}
startup_wait=200  # tenths of a second each for the server and the window manager

work=$(mktemp -d)
server_pid=
wm_pid=
stop_all() {
  # The window manager first: it would complain about a vanished display.
  for pid in $wm_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

export XAUTHORITY=$work/Xauthority
: >"$XAUTHORITY"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')

# Xvfb claims a display with a lock file of its own, so parallel runs never share
# one: a display in use makes it exit at once, and the next is tried. It writes the
# display number to -displayfd once it accepts connections.
display=
for ((n = first; n <= last; n++)); do
  [ -e "/tmp/.X$n-lock" ] && continue
  : >"$work/ready"
  xauth -q -f "$XAUTHORITY" add ":$n" . "$cookie"
  Xvfb ":$n" -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x1024x24 -dpi 96 \
    -displayfd 3 3>"$work/ready" 2>"$work/xvfb.log" &
  server_pid=$!
  for ((tries = 0; tries < startup_wait; tries++)); do
    [ -s "$work/ready" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$work/ready" ] && kill -0 "$server_pid" 2>/dev/null; then
    display=:$n
    break
  fi
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  xauth -q -f "$XAUTHORITY" remove ":$n"
done
if [ -z "$display" ]; then
  echo "with_x_server.sh: no X server could start on displays $range" >&2
  tail -n 5 "$work/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY=$display

# openbox runs its --startup command once it manages the screen.
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm_pid=$!
for ((tries = 0; tries < startup_wait; tries++)); do
  [ -e "$work/wm-ready" ] && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$work/wm-ready" ]; then
  echo "with_x_server.sh: openbox did not start on $display" >&2
  cat "$work/openbox.log" >&2 || true
  exit 1
fi

echo "with_x_server.sh: X server and openbox on $display"
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
