#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh tools/packages-build.txt tools/packages-test.txt

# Repeated runs reuse compiled objects where ccache is installed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Every option set here, whatever an earlier configure left in the folder's cache. A
# warning of the project's own code fails every build of this script (the fuzz and the
# Windows builds read ORTIN_WARNINGS_AS_ERRORS too).
export ORTIN_WARNINGS_AS_ERRORS=ON
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTIN_BUILD_WINDOW=ON -DORTIN_BUILD_TESTS=ON \
  -DORTIN_BUILD_BENCH=ON -DORTIN_SANITIZE=OFF -DORTIN_BUILD_FUZZ=OFF -DORTIN_WARNINGS_AS_ERRORS=ON "${launcher[@]}"
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
# A folder without tests fails (--no-tests=error) instead of passing with none run.
ctest --test-dir "$build" --no-tests=error --output-on-failure --parallel "$(nproc)" | tee -a "$summary"

# The Debian package of that build: its files, lintian, the desktop files, apt, and the
# unpacked programs (the window on a virtual X server).
tools/check-package.sh "$build"

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer; any
# report fails the test that made it. Leak detection is off here: Qt keeps
# allocations of its own alive to the end of the process, and Qt is built without
# frame pointers, so its leak reports cannot be told from ours. Leaks of the core
# are caught by the fuzz run below, which keeps leak detection on.
sanitize_build=${SANITIZE_BUILD_DIR:-build-asan}
cmake -S . -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTIN_BUILD_WINDOW=ON \
  -DORTIN_BUILD_TESTS=ON -DORTIN_BUILD_BENCH=OFF -DORTIN_SANITIZE=ON -DORTIN_BUILD_FUZZ=OFF \
  -DORTIN_WARNINGS_AS_ERRORS=ON "${launcher[@]}"
cmake --build "$sanitize_build" --parallel "$(nproc)"
ASAN_OPTIONS=detect_leaks=0 \
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$sanitize_build" --no-tests=error --output-on-failure --parallel "$(nproc)" | tee -a "$summary"

# About a minute of fuzzing the core (clang, in a build directory of its own).
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz} fuzz/run.sh 60

# The core and ortin4report cross-built for Windows and tested under Wine, against
# the Linux build above.
tools/windows/test-wine.sh "$build" | tee -a "$summary"

# One closing line for both test runs (a failure has stopped the script before this).
passed=0
for count in $(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$summary"); do
  passed=$((passed + count))
done
echo "all runs: $passed passed, 0 failed"
