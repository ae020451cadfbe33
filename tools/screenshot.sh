#!/usr/bin/env bash
# Renews docs/window.png: the window with the sample archive open at its newest
# block, drawn on a virtual X server; with --report as a third argument, also the report
# panel with the whole archive composed and a few lines selected.
#   tools/screenshot.sh [archive.dat] [picture.png] [--report]
set -euo pipefail
cd "$(dirname "$0")/.."

archive=$(realpath "${1:-samples/sample.dat}")
picture=$(realpath -m "${2:-docs/window.png}")
mkdir -p "$(dirname "$picture")"

tools/install-deps.sh tools/packages-build.txt tools/packages-screenshot.txt

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ortin4doc_screenshot

QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -dpi 96" \
  "$build/tools/screenshot/ortin4doc_screenshot" "$archive" "$picture" ${3:+"$3"}
echo "Saved $picture"
