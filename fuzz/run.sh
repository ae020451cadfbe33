#!/usr/bin/env bash
# Builds the fuzz target with clang (AddressSanitizer and UBSan on) in a build
# directory of its own and runs it for a bounded time. Any finding (a crash, a
# sanitizer report, a broken promise of the core, a leak, a hang) fails the run;
# the input that caused it is kept in the build directory's findings/.
#
#   fuzz/run.sh            about a minute
#   fuzz/run.sh 3600       an hour; the corpus grown so far is kept and reused
#
# FUZZ_BUILD_DIR overrides the build directory (default build-fuzz).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORTIN_BUILD_FUZZ=ON -DORTIN_SANITIZE=ON \
  -DORTIN_BUILD_TESTS=OFF -DORTIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target archive_fuzzer

# New inputs go to the build directory's corpus; the committed seeds are only read.
mkdir -p "$build/fuzz-corpus" "$build/findings"
"$build/fuzz/archive_fuzzer" -max_total_time="$seconds" -max_len=8400 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/" \
  "$build/fuzz-corpus" "$root/fuzz/corpus"
