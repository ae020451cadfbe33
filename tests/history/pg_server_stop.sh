#!/usr/bin/env bash
# Stops the PostgreSQL server that pg_server_start.sh started in STATE_DIR, by its
# process id, and removes its temporary directory. With --keep the server stops (a
# fast shutdown: its connections are cut) and its data stay, for pg_server_start.sh to
# start it again.
#
# usage: pg_server_stop.sh STATE_DIR [--keep]
set -uo pipefail

state_dir=${1:?usage: pg_server_stop.sh STATE_DIR [--keep]}
keep=${2:-}

root_dir=""
[ -s "$state_dir/root_dir" ] && root_dir=$(cat "$state_dir/root_dir")

# Only the server started for this state directory: a process id left over from an
# earlier run may since belong to another program.
ours() {
  [ -n "$root_dir" ] && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -q -- "postgres -D $root_dir/data"
}

if [ -s "$state_dir/postgres.pid" ]; then
  pid=$(cat "$state_dir/postgres.pid")
  if ours "$pid"; then
    # SIGINT: a fast shutdown, every connection cut, the data written out.
    kill -INT "$pid" 2>/dev/null
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  fi
fi
rm -f "$state_dir/postgres.pid"
if [ "$keep" = "--keep" ]; then
  [ -s "$state_dir/env" ] && mv "$state_dir/env" "$state_dir/env.kept"
  exit 0
fi
if [ -n "$root_dir" ]; then
  case "$root_dir" in
    */ortin-pg.*) rm -rf "$root_dir" ;;
  esac
fi
rm -f "$state_dir/root_dir" "$state_dir/env" "$state_dir/env.kept"
exit 0
