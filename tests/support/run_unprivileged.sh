#!/usr/bin/env bash
# Runs a test program as an unprivileged user. As root, a copy of the program runs
# as nobody (65534) from a temporary folder that nobody can reach, since root would
# open a write-protected file anyway; otherwise the program runs as it is.
set -euo pipefail
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  exec "$program" "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
cp "$program" "$dir/"
mkdir "$dir/tmp"
chown 65534:65534 "$dir/tmp"
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env HOME="$dir/tmp" TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/tmp" \
  "$dir/$(basename "$program")" "$@"
