#!/usr/bin/env bash
# Starts a private PostgreSQL server for the store's tests: a cluster made by initdb in
# a temporary directory, listening on a Unix socket in that directory (for the user
# who runs the tests alone) and on a free port of 127.0.0.1 only (TLS with a self-signed certificate made here, passwords by
# SCRAM), run as `nobody` when the tests run as root (the server refuses root). Its
# roles: the superuser the tests connect as over the socket (no password there), a
# role that the tests allow only to read, and a role with a password made here for
# the connections over 127.0.0.1. Writes what the tests need into STATE_DIR/env (one
# NAME=value a line) and the server's process id into STATE_DIR/postgres.pid for
# pg_server_stop.sh.
#
# With ORTIN_PG_DURABLE set (the benchmark's server), the server keeps its usual
# durability (fsync, full-page writes, synchronous commits); the tests' server does
# without, since what it holds goes with it.
#
# A STATE_DIR whose server was stopped with pg_server_stop.sh --keep is started again
# with the same data, socket, port and roles.
#
# usage: pg_server_start.sh STATE_DIR
set -euo pipefail

state_dir=${1:?usage: pg_server_start.sh STATE_DIR}
here=$(cd "$(dirname "$0")" && pwd)

missing() {
  echo "PostgreSQL test server cannot start: $1" >&2
  exit 1
}

bin_dir=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bin_dir=$candidate
done
[ -n "$bin_dir" ] || missing "initdb is not installed (package postgresql)"
command -v openssl >/dev/null || missing "openssl is not installed"

mkdir -p "$state_dir"
if [ "$(id -u)" -eq 0 ]; then
  server_user=nobody
  run_as=(setpriv --reuid="$server_user" --regid="$(id -g "$server_user")" --clear-groups --)
else
  server_user=$(id -un)
  run_as=()
fi

root_dir=""
[ -s "$state_dir/root_dir" ] && root_dir=$(cat "$state_dir/root_dir")
if [ -n "$root_dir" ] && [ -s "$root_dir/data/PG_VERSION" ] && [ -s "$state_dir/env.kept" ]; then
  # Started again after pg_server_stop.sh --keep.
  port=$(sed -n 's/^ORTIN_PG_PORT=//p' "$state_dir/env.kept")
  setsid "${run_as[@]}" "$bin_dir/postgres" -D "$root_dir/data" </dev/null >>"$root_dir/server.log" 2>&1 &
  echo $! >"$state_dir/postgres.pid"
  for _ in $(seq 1 300); do
    "$bin_dir/pg_isready" -q -h "$root_dir/socket" -p "$port" && break
    sleep 0.1
  done
  "$bin_dir/pg_isready" -q -h "$root_dir/socket" -p "$port" || {
    tail -20 "$root_dir/server.log" >&2
    missing "the server did not start again"
  }
  mv "$state_dir/env.kept" "$state_dir/env"
  exit 0
fi

# Leftovers of an earlier run that was not stopped.
"$here/pg_server_stop.sh" "$state_dir" >/dev/null 2>&1 || true
rm -f "$state_dir/env" "$state_dir/env.kept" "$state_dir/postgres.pid" "$state_dir/root_dir"

root_dir=$(mktemp -d "${TMPDIR:-/tmp}/ortin-pg.XXXXXX")
echo "$root_dir" >"$state_dir/root_dir"
mkdir -p "$root_dir/socket"
chmod 0700 "$root_dir/socket"
superuser=ortin_test
reader=ortin_reader
password_user=ortin_password
password=$(openssl rand -hex 16)

# A certificate of its own for 127.0.0.1 and localhost, valid for a few days: the
# tests trust it as their root certificate.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 \
  -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$root_dir/server.key" -out "$root_dir/server.crt" 2>/dev/null
chmod 0600 "$root_dir/server.key"
chmod 0755 "$root_dir"
chmod 0644 "$root_dir/server.crt"
[ ${#run_as[@]} -gt 0 ] && chown -R "$server_user:$(id -g "$server_user")" "$root_dir"

"${run_as[@]}" "$bin_dir/initdb" -D "$root_dir/data" -U "$superuser" -E UTF8 --no-locale --no-sync \
  --auth-local=trust --auth-host=scram-sha-256 >"$root_dir/initdb.log" 2>&1 || {
  tail -20 "$root_dir/initdb.log" >&2
  missing "initdb failed"
}

start_server() {
  local port=$1
  cat >"$root_dir/data/postgresql.auto.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$root_dir/socket'
unix_socket_permissions = 0700
max_connections = 120
ssl = on
ssl_cert_file = '$root_dir/server.crt'
ssl_key_file = '$root_dir/server.key'
logging_collector = off
CONF
  if [ -z "${ORTIN_PG_DURABLE:-}" ]; then
    cat >>"$root_dir/data/postgresql.auto.conf" <<CONF
# A server for tests: what it holds is thrown away with it.
fsync = off
full_page_writes = off
synchronous_commit = off
CONF
  fi
  setsid "${run_as[@]}" "$bin_dir/postgres" -D "$root_dir/data" </dev/null >>"$root_dir/server.log" 2>&1 &
  echo $! >"$state_dir/postgres.pid"
}

# A free port: try a few at random, keep the first one where the server answers.
port=""
for _ in 1 2 3 4 5 6 7 8; do
  candidate=$((20000 + RANDOM % 30000))
  start_server "$candidate"
  pid=$(cat "$state_dir/postgres.pid")
  for _ in $(seq 1 300); do
    if "$bin_dir/pg_isready" -q -h 127.0.0.1 -p "$candidate"; then port=$candidate; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] && break
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$state_dir/postgres.pid"
done
if [ -z "$port" ]; then
  tail -20 "$root_dir/server.log" >&2 || true
  missing "the server did not start"
fi

# The password goes to the server on standard input, never on a command line.
"$bin_dir/psql" -X -q -v ON_ERROR_STOP=1 -h "$root_dir/socket" -p "$port" -U "$superuser" -d postgres \
  >/dev/null <<SQL
CREATE ROLE $reader LOGIN;
CREATE ROLE $password_user LOGIN PASSWORD '$password';
SQL

cat >"$state_dir/env" <<ENV
ORTIN_PG_BIN=$bin_dir
ORTIN_PG_ROOT=$root_dir
ORTIN_PG_SOCKET=$root_dir/socket
ORTIN_PG_PORT=$port
ORTIN_PG_USER=$superuser
ORTIN_PG_READER=$reader
ORTIN_PG_PASSWORD_USER=$password_user
ORTIN_PG_PASSWORD=$password
ORTIN_PG_CERT=$root_dir/server.crt
ENV
echo "PostgreSQL test server on $root_dir/socket and 127.0.0.1:$port"
