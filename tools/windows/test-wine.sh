#!/usr/bin/env bash
# The Windows build, tested here: cross-builds the core and ortin4report with
# mingw-w64 (the windows-cross preset), runs their GoogleTest suites under Wine, and
# compares ortin4report.exe's outputs with the Linux build's byte for byte, for
# archives under plain and Cyrillic paths.
#
# Usage: tools/windows/test-wine.sh [LINUX_BUILD_DIR]   (default: build)
# Wine runs headless in a prefix of its own in a temporary folder, which goes at the
# end, with the wine server of that prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$SECONDS
linux_build=${1:-build}
linux_cli=$linux_build/src/programs/ortin4report/ortin4report
linux_samplegen=$linux_build/tools/samplegen/ortin4samplegen
[ -x "$linux_cli" ] || { echo "test-wine.sh: no Linux build at $linux_build" >&2; exit 1; }

# Cross build (ccache when there is one).
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# ORTIN_WARNINGS_AS_ERRORS=ON (./test.sh sets it) makes the project's warnings errors.
cmake --preset windows-cross -DORTIN_WARNINGS_AS_ERRORS="${ORTIN_WARNINGS_AS_ERRORS:-OFF}" "${launcher[@]}" >/dev/null
cmake --build --preset windows-cross --parallel "$(nproc)"
exe=build-windows/src/programs/ortin4report/ortin4report.exe
built=$SECONDS

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8  # Wine turns the command line into UTF-16 by the locale's charset
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# One wine server for the whole run: each program then starts in a fraction of a second.
mkdir -p "$WINEPREFIX"
wineserver -p
wine wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }

echo "== GoogleTest suites of the core and ortin4report under Wine"
ctest --preset windows-cross --no-tests=error --parallel "$(nproc)"

echo "== ortin4report.exe under Wine against the Linux build"
# The Windows name of a path on this machine (Wine's drive Z: is /).
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }

archives=("$work/sample.dat")
cp samples/sample.dat "$work/sample.dat"
if [ -x "$linux_samplegen" ]; then
  "$linux_samplegen" -o "$work/young.dat" -n 40 >/dev/null
  "$linux_samplegen" -o "$work/worn.dat" -n 5000 --blank 7 --incorrect 5 -s 7 >/dev/null
  archives+=("$work/young.dat" "$work/worn.dat")
fi
mkdir -p "$work/архивы"
cp samples/sample.dat "$work/архивы/объект 1.dat"
archives+=("$work/архивы/объект 1.dat")

cases=(
  "text|"
  "text-cp1251|--encoding cp1251"
  "csv-bom|--format csv --bom"
  "csv-cp1251|--format csv --encoding cp1251"
  "json|--format json"
  "check|--check"
  "check-cp1251|--check --encoding cp1251"
  "block|--block 2"
  "entry|--entry 5"
)

# The archive's path in an output, as each build writes it, becomes @ARCHIVE@.
placeholder() {  # file, path as written (UTF-8), encoding of the file
  local file=$1 shown=$2
  [ "$3" = cp1251 ] && shown=$(printf '%s' "$shown" | iconv -f UTF-8 -t CP1251)
  FROM=$shown perl -0777 -pi -e 's/\Q$ENV{FROM}\E/\@ARCHIVE\@/g' "$file"
}

failures=0
compared=0
for archive in "${archives[@]}"; do
  win_archive=$(windows_path "$archive")
  for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a options <<<"${entry#*|}"
    encoding=utf-8
    [[ " ${options[*]} " == *" cp1251 "* ]] && encoding=cp1251
    out=$work/out
    linux_status=0
    "$linux_cli" "${options[@]}" "$archive" >"$out.linux" 2>"$out.linux.err" || linux_status=$?
    wine_status=0
    wine "$exe" "${options[@]}" "$win_archive" >"$out.wine" 2>"$out.wine.err" || wine_status=$?

    placeholder "$out.linux" "$archive" "$encoding"
    placeholder "$out.linux.err" "$archive" utf-8
    json_path=$win_archive
    [ "$name" = json ] && json_path=${win_archive//\\/\\\\}
    placeholder "$out.wine" "$json_path" "$encoding"
    placeholder "$out.wine.err" "$win_archive" utf-8
    # cp1251 text gets CR LF on Windows; csv has it on both.
    if [ "$encoding" = cp1251 ] && [[ $name != csv* ]]; then
      perl -pi -e 's/\n/\r\n/' "$out.linux"
    fi

    label="$(basename "$archive") $name"
    compared=$((compared + 1))
    if [ "$linux_status" != "$wine_status" ] || ! cmp -s "$out.linux" "$out.wine" ||
       ! cmp -s "$out.linux.err" "$out.wine.err"; then
      echo "DIFFERENT: $label (exit $linux_status on Linux, $wine_status under Wine)"
      diff <(od -c "$out.linux") <(od -c "$out.wine") | head -20 || true
      diff "$out.linux.err" "$out.wine.err" | head -5 || true
      failures=$((failures + 1))
    fi
  done
  # --check gives the SHA-256 of the file's bytes.
  wine "$exe" --check "$win_archive" >"$work/check" 2>/dev/null || true
  expected="SHA-256: $(sha256sum "$archive" | cut -d' ' -f1)"
  compared=$((compared + 1))
  if ! grep -qxF "$expected" "$work/check"; then
    echo "DIFFERENT: $(basename "$archive") SHA-256 (expected $expected)"
    failures=$((failures + 1))
  fi
done

# Documents written to a Cyrillic output file and into a Cyrillic folder, named after
# the Cyrillic archive.
cyrillic="$work/архивы/объект 1.dat"
"$linux_cli" "$cyrillic" >"$work/report.linux"
placeholder "$work/report.linux" "$cyrillic" utf-8
wine "$exe" -o "$(windows_path "$work/отчет за май.txt")" "$(windows_path "$cyrillic")"
wine "$exe" -o "$(windows_path "$work/отчеты")\\" "$(windows_path "$cyrillic")"
for written in "$work/отчет за май.txt" "$work/отчеты/объект 1.txt"; do
  compared=$((compared + 1))
  if [ ! -f "$written" ]; then
    echo "MISSING: $written"
    failures=$((failures + 1))
    continue
  fi
  placeholder "$written" "$(windows_path "$cyrillic")" utf-8
  if ! cmp -s "$work/report.linux" "$written"; then
    echo "DIFFERENT: $written"
    failures=$((failures + 1))
  fi
done

echo "ortin4report.exe under Wine: $((compared - failures)) of $compared outputs equal to the Linux build's"

echo "== The Windows zip"
# Its files exactly, the program in it answering under Wine, and its texts with Windows
# line ends.
cmake --build --preset windows-cross --target package >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
zip=build-windows/ortin4report-$version-win64.zip
top=ortin4report-$version-win64
expected_files=(
  "$top/ortin4report.exe"
  "$top/README.txt"
  "$top/licenses/CLI11.txt"
  "$top/licenses/gcc-runtime-libgcc-libstdc++.txt"
  "$top/licenses/mingw-w64-runtime-winpthreads.txt"
  "$top/licenses/nlohmann-json.txt"
  "$top/licenses/ortin4report.txt"
)
zip_failures=0
zip_fail() { echo "ZIP: $1"; zip_failures=$((zip_failures + 1)); }
[ -f "$zip" ] || zip_fail "no $zip"
if [ -f "$zip" ]; then
  diff -u <(printf '%s\n' "${expected_files[@]}" | sort) <(zipinfo -1 "$zip" | grep -v '/$' | sort) ||
    zip_fail "the files differ from the expected list"
  unzip -q "$zip" -d "$work/zip"
  [ "$(wine "$work/zip/$top/ortin4report.exe" --version | tr -d '\r')" = "ortin4report $version" ] ||
    zip_fail "the zip's ortin4report.exe does not answer --version"
  for text in README.txt licenses/ortin4report.txt; do
    grep -q $'\r$' "$work/zip/$top/$text" || zip_fail "$text has no Windows line ends"
    grep -q 'ortin4report' "$work/zip/$top/$text" || zip_fail "$text does not name the program"
  done
  grep -q 'Условия' "$work/zip/$top/licenses/ortin4report.txt" || zip_fail "the program's terms are not the Russian text"
fi
echo "Windows zip: $((${#expected_files[@]})) files expected, $zip_failures faults"
failures=$((failures + zip_failures))

echo "Windows part: $((SECONDS - started)) s (cross build $((built - started)) s)"
[ "$failures" -eq 0 ]
