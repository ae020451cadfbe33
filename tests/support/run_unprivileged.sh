#!/usr/bin/env bash
# Runs a test program as an unprivileged user.
#   run_unprivileged.sh [--via WRAPPER] PROGRAM [ARGS...]
# As root, a copy of the program runs as nobody (65534) from a temporary folder that
# nobody can reach, since root would open a write-protected file anyway; otherwise the
# program runs as it is. With --via, a copy of the script WRAPPER runs the program as
# the same user (for example with_x_server.sh, for a private X server of nobody's own).
set -euo pipefail
wrapper=
if [ "${1:-}" = --via ]; then
  wrapper=$2
  shift 2
fi
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  exec ${wrapper:+"$wrapper"} "$program" "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
cp "$program" "$dir/"
run=("$dir/$(basename "$program")")
if [ -n "$wrapper" ]; then
  # An X server of nobody's own puts its socket in the shared folder of X sockets:
  # made here as root makes it (sticky, writable by all) when no X server ran yet.
  [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
  cp "$wrapper" "$dir/"
  run=("$dir/$(basename "$wrapper")" "${run[@]}")
fi
mkdir "$dir/tmp"
chown 65534:65534 "$dir/tmp"
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env HOME="$dir/tmp" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/tmp" \
  "${run[@]}" "$@"
