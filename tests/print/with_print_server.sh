#!/usr/bin/env bash
# Runs a command with the environment of the test print server started in STATE_DIR
# (CUPS_SERVER and where the virtual printer writes its files).
#
# usage: with_print_server.sh STATE_DIR COMMAND [ARGUMENTS...]
set -euo pipefail

state_dir=${1:?usage: with_print_server.sh STATE_DIR COMMAND...}
shift
if [ -r "$state_dir/env" ]; then
  # shellcheck disable=SC1091
  . "$state_dir/env"
else
  export ORTIN_PRINT_SERVER_UNAVAILABLE="the test print server was not started"
fi
exec "$@"
