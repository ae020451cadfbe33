#!/usr/bin/env bash
# Makes the Debian package from a built tree (cpack; the programs must be built) and
# checks it: its file list, lintian (errors fail), the desktop entry and the metainfo,
# that apt can resolve its dependencies, the sample archive and the manual page that
# points to it, and the unpacked programs themselves: their versions, no RUNPATH and
# no debug information, the reports equal to the build tree's, the shell completion,
# and the window started with the sample archive on a virtual X server showing that
# archive's newest block.
#   tools/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
fail() {
  echo "check-package: $*" >&2
  exit 1
}
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

version=$(cache_value CMAKE_PROJECT_VERSION)
app_id=$(cache_value ORTIN_APP_ID)
deb="$build/ortin4doc_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "no package $deb"
echo "check-package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

work=$(mktemp -d)
finish() { rm -rf "$work"; }
trap finish EXIT

# The files of the package, exactly.
expected_files=(
  usr/bin/ortin4doc
  usr/bin/ortin4history
  usr/bin/ortin4report
  usr/bin/ortin4samplegen
  "usr/share/applications/$app_id.desktop"
  "usr/share/applications/$app_id.history.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/bash-completion/completions/ortin4history
  usr/share/bash-completion/completions/ortin4report
  usr/share/doc/ortin4doc/changelog.gz
  usr/share/doc/ortin4doc/copyright
  usr/share/icons/hicolor/scalable/apps/ortin4doc.svg
  usr/share/man/man1/ortin4doc.1.gz
  usr/share/man/man1/ortin4history.1.gz
  usr/share/man/man1/ortin4report.1.gz
  usr/share/man/man1/ortin4samplegen.1.gz
  usr/share/ortin4doc/samples/sample.dat
)
for size in 16 24 32 48 64 128 256; do
  expected_files+=("usr/share/icons/hicolor/${size}x${size}/apps/ortin4doc.png")
done
diff -u <(printf '%s\n' "${expected_files[@]}" | sort) \
  <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort) ||
  fail "the package's files differ from the expected list"

# Packaging rules; lintian's warnings and notes are shown, its errors fail.
lintian_status=0
lintian --display-info --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"
apt-get install --simulate "$deb" >/dev/null || fail "apt cannot resolve the package's dependencies"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
desktop-file-validate "$root/usr/share/applications/$app_id.history.desktop" || fail "the history window's desktop entry"
grep -q -x 'Exec=ortin4doc --history' "$root/usr/share/applications/$app_id.history.desktop" ||
  fail "the history window's desktop entry does not start ortin4doc --history"
grep -q -x 'Name=История объектов ОРТИН-4' "$root/usr/share/applications/$app_id.history.desktop" ||
  fail "the history window's desktop entry's name"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"

# The unpacked programs.
for program in ortin4doc ortin4report ortin4samplegen ortin4history; do
  binary="$root/usr/bin/$program"
  [ "$("$binary" --version)" = "$program $version" ] || fail "$program --version"
  ! readelf -d "$binary" | grep -q -E 'RPATH|RUNPATH' || fail "$program has a RUNPATH"
  ! readelf -S "$binary" | grep -q '\.debug_' || fail "$program is not stripped"
  zcat "$root/usr/share/man/man1/$program.1.gz" | grep -q -F "$program $version" || fail "$program's manual page"
done
"$root/usr/bin/ortin4doc" --help | grep -q '^Использование: ortin4doc' || fail "ortin4doc --help"
"$root/usr/bin/ortin4doc" --help | grep -q -e '--history' || fail "ortin4doc --help does not name --history"
# The sample archive the manual page points to, with the generator of others.
sample=usr/share/ortin4doc/samples/sample.dat
cmp "$root/$sample" samples/sample.dat || fail "the packaged sample archive differs from samples/sample.dat"
[ "$(stat -c %a "$root/$sample")" = 644 ] || fail "the packaged sample archive's mode is not 644"
manual=$(zcat "$root/usr/share/man/man1/ortin4doc.1.gz")
grep -q -F "/$sample" <<<"$manual" || fail "ortin4doc's manual page does not name the sample archive"
grep -q -F 'ortin4samplegen' <<<"$manual" || fail "ortin4doc's manual page does not name ortin4samplegen"
cmp <("$root/usr/bin/ortin4report" samples/sample.dat) <("$build/src/programs/ortin4report/ortin4report" samples/sample.dat) ||
  fail "ortin4report's report differs from the build tree's"
"$root/usr/bin/ortin4samplegen" -o "$work/sample.dat"
cmp "$work/sample.dat" samples/sample.dat || fail "ortin4samplegen no longer writes samples/sample.dat"

# ortin4history keeps a readout and reports it as the build tree's program does.
"$root/usr/bin/ortin4history" --store "$work/history.sqlite" add --site "Объект" samples/sample.dat >/dev/null ||
  fail "ortin4history add"
cmp <("$root/usr/bin/ortin4history" --store "$work/history.sqlite" report --site "Объект") \
  <("$build/src/programs/ortin4history/ortin4history" --store "$work/history.sqlite" report --site "Объект") ||
  fail "ortin4history's report differs from the build tree's"

# The completion offers every option that --help lists, and the values of --format.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _ortin4report ortin4report "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
           printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$root/usr/share/bash-completion/completions/ortin4report" ortin4report "$@"
}
offered=$(complete_words -)
for option in $("$root/usr/bin/ortin4report" --help | grep -o -E '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
  grep -q -x -e "$option" <<<"$offered" || fail "the completion does not offer $option"
done
[ "$(complete_words --format '' | sort | tr '\n' ' ')" = "csv json text " ] || fail "the completion of --format"
history_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _ortin4history ortin4history "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
           printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$root/usr/share/bash-completion/completions/ortin4history" ortin4history "$@"
}
[ "$(history_words '' | sort | tr '\n' ' ')" = "add copy-store export init readouts report sites verify " ] ||
  fail "the completion of ortin4history's commands"
offered=$(history_words report -)
for option in --site --from --to --entry --kind --format --encoding --output; do
  grep -q -x -e "$option" <<<"$offered" || fail "the completion of ortin4history report does not offer $option"
done

# ortin4doc with the packaged sample archive, driven on a private X server with a
# window manager.
tests/app/with_x_server.sh tools/check-package-window.sh "$root" "$build" >"$work/window.log" 2>&1 ||
  { cat "$work/window.log" >&2; fail "the unpacked window did not show the archive's newest block"; }

echo "check-package: all checks passed"
