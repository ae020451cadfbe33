#!/usr/bin/env bash
# The unpacked window started with the packaged sample archive: "Последняя запись"
# shows its newest block, and the report of that block, copied from the report box,
# equals ortin4report's report of block 1. Runs on an X server with a window manager
# (tests/app/with_x_server.sh); a step of check-package.sh.
#   tools/check-package-window.sh ROOT BUILD_DIR
# ROOT: where the package is unpacked; BUILD_DIR: the build tree whose ortin4report
# gives the expected report.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$1
build=$2
fail() {
  echo "check-package-window: $*" >&2
  exit 1
}
wait_for() { # seconds command...: runs the command until it succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

work=$(mktemp -d)
app_pid=
finish() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

archive=$root/usr/share/ortin4doc/samples/sample.dat
"$root/usr/bin/ortin4doc" "$archive" >"$work/ortin4doc.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Документирование архива ОРТИН-4' | head -1) || true
[ -n "$window" ] || fail "the window did not appear"
# Controls lie at fixed places below the menu bar; the client area is 611 pixels high.
menu=$(($(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p') - 611))
click() { xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1; }
click 580 116                    # Button8, "Последняя запись"
xdotool key --window "$window" F4  # the report panel
click 600 324                    # But1, "Просмотр блока архива из таблицы"
click 236 540                    # RichEdit1
xdotool key --window "$window" ctrl+a ctrl+c
"$build/src/programs/ortin4report/ortin4report" --block 1 "$archive" >"$work/expected.txt"
copied_report_matches() {
  xclip -selection clipboard -o >"$work/copied.txt" 2>/dev/null &&
    cmp -s <(cat "$work/copied.txt"; echo) "$work/expected.txt"
}
wait_for 30 copied_report_matches ||
  { diff "$work/copied.txt" "$work/expected.txt" | head; fail "the window did not show the archive's newest block"; }
