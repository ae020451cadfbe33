#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and UBSan on) in a build
# directory of its own and runs each in turn, sharing the given time between them.
# Any finding (a crash, a sanitizer report, a broken promise of the core, a leak, a
# hang) fails the run; the input that caused it is kept in the build directory's
# findings/, its name starting with the target's.
#
#   fuzz/run.sh                      about a minute, shared by all targets
#   fuzz/run.sh 3600                 an hour; the corpora grown so far are kept and reused
#   fuzz/run.sh 60 report_fuzzer     only the targets named
#
# FUZZ_BUILD_DIR overrides the build directory (default build-fuzz);
# ORTIN_WARNINGS_AS_ERRORS=ON (./test.sh sets it) makes the project's warnings errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Every target: its name, the folder of its committed seeds under fuzz/corpus/, and
# libFuzzer options of its own. A new target is a line here and an ortin_add_fuzzer
# line in fuzz/CMakeLists.txt.
fuzz_targets=(
  "view_fuzzer     archive  -max_len=8400"
  "report_fuzzer   archive  -max_len=8400"
  "document_fuzzer archive  -max_len=8400"
  "since_fuzzer    archive  -max_len=16000"
  "check_fuzzer    archive  -max_len=16000"
  "history_fuzzer  history  -max_len=24000"
)

seconds=${1:-60}
chosen=("${@:2}")
selected=()
for line in "${fuzz_targets[@]}"; do
  read -r name _ <<<"$line"
  if [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $name "* ]]; then
    selected+=("$line")
  fi
done
if [ ${#selected[@]} -eq 0 ] || { [ ${#chosen[@]} -gt 0 ] && [ ${#selected[@]} -ne ${#chosen[@]} ]; }; then
  echo "fuzz/run.sh: unknown fuzz target among: ${chosen[*]}" >&2
  exit 2
fi
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

names=()
for line in "${selected[@]}"; do
  read -r name _ <<<"$line"
  names+=("$name")
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORTIN_BUILD_FUZZ=ON -DORTIN_SANITIZE=ON \
  -DORTIN_BUILD_TESTS=OFF -DORTIN_BUILD_BENCH=OFF -DORTIN_WARNINGS_AS_ERRORS="${ORTIN_WARNINGS_AS_ERRORS:-OFF}" \
  >/dev/null
cmake --build "$build" --target "${names[@]}"

# An equal share of the time for each target, at least a second.
share=$(( seconds / ${#selected[@]} ))
[ "$share" -ge 1 ] || share=1

mkdir -p "$build/findings"
for line in "${selected[@]}"; do
  read -r name seeds options <<<"$line"
  # New inputs go to the build directory's corpus; the committed seeds are only read.
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  echo "== $name: $share s"
  # shellcheck disable=SC2086  # the options are words
  "$build/fuzz/$name" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    $options -artifact_prefix="$build/findings/$name-" "$corpus" "$root/fuzz/corpus/$seeds"
done
