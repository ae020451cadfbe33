#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh tools/packages-build.txt

# A build folder of its own, without tests and benchmarks: ./test.sh builds and tests
# in build/, which this would otherwise leave configured without them.
build=${RUN_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTIN_BUILD_TESTS=OFF -DORTIN_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target ortin4doc
exec "$build/src/programs/ortin4doc/ortin4doc" "$@"
