#!/usr/bin/env bash
# Renews docs/history-window.png: the window "История объектов ОРТИН-4" on a store made
# from the sample generator's series (twelve daily readouts with a gap), at its site,
# drawn on a virtual X server with a window manager (tests/app/with_x_server.sh).
#   tools/screenshot-history.sh [picture.png]
set -euo pipefail
cd "$(dirname "$0")/.."

picture=$(realpath -m "${1:-docs/history-window.png}")
build=${BUILD_DIR:-build}
cmake --build "$build" --target ortin4doc ortin4history ortin4samplegen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/samplegen/ortin4samplegen" --series 12 --every 24 -o "$work/series/"
"$build/src/programs/ortin4history/ortin4history" --store "$work/history.sqlite" add --site "Котельная-1" "$work"/series/*.dat >/dev/null

cat >"$work/shoot.sh" <<SHOOT
#!/usr/bin/env bash
set -euo pipefail
export XDG_CONFIG_HOME="$work/config"
"$build/src/programs/ortin4doc/ortin4doc" --history --site "Котельная-1" "$work/history.sqlite" &
app=\$!
window=\$(timeout 60 xdotool search --sync --onlyvisible --name 'История объектов ОРТИН-4' | head -1)
sleep 2
import -window "\$window" "$picture"
kill \$app
wait \$app || true
SHOOT
chmod +x "$work/shoot.sh"
tests/app/with_x_server.sh "$work/shoot.sh"
echo "Saved $picture"
