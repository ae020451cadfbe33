#!/usr/bin/env bash
# Starts a private print server for the printing tests: cupsd in the foreground with its
# own configuration in a temporary directory, listening on a free port of 127.0.0.1 only,
# with one virtual PDF printer (cups-pdf) as its default and a second printer that is not
# the default (the same printer description, printing into /dev/null; the server keeps its documents, so
# a test can tell which printer a job went to and read what it printed). Writes what the tests need into
# STATE_DIR/env (read by with_print_server.sh) and the server's process id into
# STATE_DIR/cupsd.pid for print_server_stop.sh.
#
# Where the server cannot run here (no cupsd, no cups-pdf, not root: cups-pdf runs only as
# root), STATE_DIR/env says so in ORTIN_PRINT_SERVER_UNAVAILABLE and the printing tests
# skip themselves; this script still succeeds.
#
# usage: print_server_start.sh STATE_DIR
set -euo pipefail

state_dir=${1:?usage: print_server_start.sh STATE_DIR}
here=$(cd "$(dirname "$0")" && pwd)

# Leftovers of an earlier run that was not stopped.
"$here/print_server_stop.sh" "$state_dir" >/dev/null 2>&1 || true
mkdir -p "$state_dir"
rm -f "$state_dir/env" "$state_dir/cupsd.pid" "$state_dir/root_dir" "$state_dir/pdf_conf"

unavailable() {
  printf 'ORTIN_PRINT_SERVER_UNAVAILABLE=%q\nexport ORTIN_PRINT_SERVER_UNAVAILABLE\n' "$1" \
    >"$state_dir/env"
  echo "print server unavailable: $1"
  exit 0
}

# A missing package is a broken set-up (test.sh installs them), never a reason to skip.
missing() {
  echo "print server cannot start: $1" >&2
  exit 1
}

cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd_bin" ] || missing "cupsd is not installed (package cups)"
command -v lpadmin >/dev/null || [ -x /usr/sbin/lpadmin ] || missing "lpadmin is not installed"
lpadmin_bin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
[ -e /usr/lib/cups/backend/cups-pdf ] || missing "cups-pdf is not installed (package printer-driver-cups-pdf)"
# The description without options, so that the settings file below decides.
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -r "$ppd" ] || missing "the cups-pdf printer description is missing"
[ "$(id -u)" -eq 0 ] || unavailable "the virtual PDF printer needs root (cups-pdf runs only as root)"
# cups-pdf reads its settings only from /etc/cups: one file per queue, named after the
# queue, written here and removed by print_server_stop.sh.
[ -w /etc/cups ] || unavailable "/etc/cups is not writable"

# cupsd runs the filters as user lp, who must reach the spool and the temporary files:
# the server's directory lives under the system's temporary directory, open to traverse.
root_dir=$(mktemp -d "${TMPDIR:-/tmp}/ortin-print.XXXXXX")
chmod 0755 "$root_dir"
echo "$root_dir" >"$state_dir/root_dir"
mkdir -p "$root_dir"/{spool,tmp,cache,state,log,ppd,pdf,pdf-spool}
chmod 0755 "$root_dir/pdf"
chmod 1777 "$root_dir/tmp"

queue="ortin-pdf-$$"
pdf_conf="/etc/cups/cups-pdf-$queue.conf"
echo "$pdf_conf" >"$state_dir/pdf_conf"
cat >"$pdf_conf" <<CONF
# Virtual printer of the printing tests (removed when the test server stops).
Out $root_dir/pdf
AnonDirName $root_dir/pdf
Spool $root_dir/pdf-spool
Log $root_dir/log
GSTmp $root_dir/tmp
LogType 3
# Files named job_<job id>-<job title>.pdf, the title as the job carried it.
Label 1
TitlePref 1
Grp root
UserUMask 0022
CONF

cat >"$root_dir/cups-files.conf" <<CONF
ServerRoot $root_dir
RequestRoot $root_dir/spool
TempDir $root_dir/tmp
CacheDir $root_dir/cache
StateDir $root_dir/state
ErrorLog $root_dir/log/error_log
AccessLog $root_dir/log/access_log
PageLog $root_dir/log/page_log
Printcap $root_dir/printcap
SystemGroup root
LogFileGroup root
User lp
Group lp
# The second printer's device is a file (/dev/null).
FileDevice Yes
CONF

start_server() {
  local port=$1
  cat >"$root_dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
IdleExitTimeout 0
LogLevel warn
MaxLogSize 0
DefaultAuthType None
PreserveJobHistory Yes
# The documents of finished jobs stay in the spool for the tests to read.
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  # Started in its own session so that it does not take signals meant for the tests.
  setsid "$cupsd_bin" -f -c "$root_dir/cupsd.conf" -s "$root_dir/cups-files.conf" \
    </dev/null >>"$root_dir/log/cupsd.out" 2>&1 &
  echo $! >"$state_dir/cupsd.pid"
}

server_answers() {
  CUPS_SERVER="127.0.0.1:$1" lpstat -r 2>/dev/null | grep -q "is running"
}

# A free port: try a few at random, keep the first one where the server answers.
port=""
for _ in 1 2 3 4 5 6 7 8; do
  candidate=$((20000 + RANDOM % 30000))
  start_server "$candidate"
  pid=$(cat "$state_dir/cupsd.pid")
  for _ in $(seq 1 100); do
    if server_answers "$candidate"; then port=$candidate; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] && break
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$state_dir/cupsd.pid"
done
if [ -z "$port" ]; then
  cat "$root_dir/log/error_log" "$root_dir/log/cupsd.out" 2>/dev/null | tail -20 >&2 || true
  echo "the test print server did not start" >&2
  exit 1
fi

export CUPS_SERVER="127.0.0.1:$port"
# pdftocairo keeps the text of the pages readable (as Unicode) through the
# printer's conversion to PostScript and back to PDF.
"$lpadmin_bin" -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" -o printer-is-shared=false \
  -o pdftops-renderer-default=pdftocairo
"$lpadmin_bin" -d "$queue"
other_queue="$queue-other"
"$lpadmin_bin" -p "$other_queue" -E -v file:///dev/null -P "$ppd" -o printer-is-shared=false

cat >"$state_dir/env" <<ENV
CUPS_SERVER=127.0.0.1:$port
ORTIN_PRINT_QUEUE=$queue
ORTIN_PRINT_OTHER_QUEUE=$other_queue
ORTIN_PRINT_PDF_DIR=$root_dir/pdf
ORTIN_PRINT_SPOOL_DIR=$root_dir/spool
ORTIN_PRINT_SERVER_LOG=$root_dir/log/error_log
export CUPS_SERVER ORTIN_PRINT_QUEUE ORTIN_PRINT_OTHER_QUEUE ORTIN_PRINT_PDF_DIR ORTIN_PRINT_SPOOL_DIR ORTIN_PRINT_SERVER_LOG
ENV
echo "print server on 127.0.0.1:$port, default printer $queue (and $other_queue), files in $root_dir/pdf"
