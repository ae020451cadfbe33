#!/usr/bin/env bash
# Renews docs/window.png: the window with the sample archive open at its newest
# block, drawn on a virtual X server; with --report as a third argument, also the report
# panel with the whole archive composed and a few lines selected; with --printed, the
# first page of the whole archive printed to a PDF. SCREENSHOT_DISPLAY=N uses display
# number N for the virtual X server instead of the first free one.
#   tools/screenshot.sh [archive.dat] [picture.png] [--report | --printed]
set -euo pipefail
cd "$(dirname "$0")/.."

archive=$(realpath "${1:-samples/sample.dat}")
picture=$(realpath -m "${2:-docs/window.png}")
mkdir -p "$(dirname "$picture")"

tools/install-deps.sh tools/packages-build.txt tools/packages-screenshot.txt

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ortin4doc_screenshot

servernum=(--auto-servernum)
[ -n "${SCREENSHOT_DISPLAY:-}" ] && servernum=(--server-num="$SCREENSHOT_DISPLAY")
QT_QPA_PLATFORM=xcb xvfb-run "${servernum[@]}" --server-args="-screen 0 1024x768x24 -dpi 96" \
  "$build/tools/screenshot/ortin4doc_screenshot" "$archive" "$picture" ${3:+"$3"}
echo "Saved $picture"
