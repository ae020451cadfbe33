#!/usr/bin/env bash
# Stops the print server that print_server_start.sh started in STATE_DIR, by its process
# id, and removes its temporary directory and the virtual printer's settings file.
#
# usage: print_server_stop.sh STATE_DIR
set -uo pipefail

state_dir=${1:?usage: print_server_stop.sh STATE_DIR}

root_dir=""
[ -s "$state_dir/root_dir" ] && root_dir=$(cat "$state_dir/root_dir")

# Only the server started for this state directory: a process id left over from an
# earlier run may since belong to another program.
ours() {
  [ -n "$root_dir" ] && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -q -- "cupsd .*$root_dir/cupsd.conf"
}

if [ -s "$state_dir/cupsd.pid" ]; then
  pid=$(cat "$state_dir/cupsd.pid")
  if ours "$pid"; then
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  fi
fi
if [ -s "$state_dir/pdf_conf" ]; then
  conf=$(cat "$state_dir/pdf_conf")
  case "$conf" in
    /etc/cups/cups-pdf-ortin-pdf-*.conf) rm -f "$conf" ;;
  esac
fi
if [ -n "$root_dir" ]; then
  case "$root_dir" in
    */ortin-print.*) rm -rf "$root_dir" ;;
  esac
fi
rm -f "$state_dir/cupsd.pid" "$state_dir/pdf_conf" "$state_dir/root_dir" "$state_dir/env"
exit 0
