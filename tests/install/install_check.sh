#!/usr/bin/env bash
# Installs the build with DESTDIR into a scratch folder and checks it:
#   install_check.sh BUILD_DIR PREFIX APP_ID VERSION
# - exactly the expected files are installed, nothing missing, nothing more;
# - both programs run from there and print the project version, with no
#   display; tolvane-cli writes and reads a sample ROM, and the editor renders
#   its window on it offscreen;
# - the desktop entry and the AppStream metadata pass their validators and
#   name what is installed; the shared MIME database maps .gba and .agb to a
#   type the entry opens;
# - every icon has its folder's size; the manual pages render without warnings
#   and carry the version and every command;
# - bash completion offers the commands and options the tool's --help lists,
#   and ROM images where a ROM is asked for.
set -euo pipefail
build=$1 prefix=$2 app_id=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install_check: $*" >&2
  exit 1
}

DESTDIR=$work/root cmake --install "$build" >/dev/null
[ "$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p')" = "$prefix" ] ||
  fail "the build's install prefix is not $prefix"
root=$work/root$prefix
bin=$root/bin share=$root/share

# --- the files ---------------------------------------------------------------
sizes=(16 22 24 32 48 64 128 256)
expected=(bin/tolvane bin/tolvane-cli
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml
  share/icons/hicolor/scalable/apps/tolvane.svg
  share/man/man1/tolvane.1.gz share/man/man1/tolvane-cli.1.gz
  share/bash-completion/completions/tolvane-cli)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/tolvane.png")
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
(cd "$work/root$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/installed"
[ "$(cd "$work/root" && find . ! -type d | wc -l)" -eq "${#expected[@]}" ] ||
  fail "files installed outside $prefix"
diff -u "$work/expected" "$work/installed" || fail "the installed files differ from the expected ones"
for program in tolvane tolvane-cli; do
  [ -x "$bin/$program" ] || fail "$program is not executable"
  if readelf -d "$bin/$program" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
    fail "$program still looks for libraries in the build folder"
  fi
done

# --- the programs ------------------------------------------------------------
# No display and no platform chosen: --help and --version must not need one.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[ "$("${nodisplay[@]}" "$bin/tolvane" --version)" = "tolvane $version" ] ||
  fail "tolvane --version does not print 'tolvane $version'"
[ "$("${nodisplay[@]}" "$bin/tolvane-cli" --version)" = "tolvane-cli $version" ] ||
  fail "tolvane-cli --version does not print 'tolvane-cli $version'"
"${nodisplay[@]}" "$bin/tolvane" --help | grep -q '^Usage: tolvane ' || fail "tolvane --help prints no usage"
"$bin/tolvane-cli" sample-rom "$work/rom.gba" >/dev/null
"$bin/tolvane-cli" info "$work/rom.gba" >/dev/null || fail "the installed tolvane-cli cannot read a sample ROM"
QT_QPA_PLATFORM=offscreen "$bin/tolvane" --screenshot "$work/window.png" "$work/rom.gba" 2>/dev/null
file -b "$work/window.png" | grep -q '^PNG image data' || fail "the installed editor shows no window"

# --- desktop entry -------------------------------------------------------------
desktop=$share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec | cut -d' ' -f1)" = tolvane ] || fail "the desktop entry does not start tolvane"
[ "$(entry Icon)" = tolvane ] || fail "the desktop entry's icon is not the installed one"
mime_types=$(entry MimeType)
globs=/usr/share/mime/globs2
if [ -f "$globs" ]; then
  for extension in gba agb; do
    type=$(awk -F: -v glob="*.$extension" '$3 == glob { print $2; exit }' "$globs")
    [ -n "$type" ] || fail "the shared MIME database has no type for .$extension"
    [[ ";$mime_types" == *";$type;"* ]] || fail "the desktop entry does not open $type (.$extension)"
  done
fi

# --- AppStream metadata ------------------------------------------------------------
metainfo=$share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream" ||
  { cat "$work/appstream"; fail "appstreamcli rejects the metadata"; }
grep -qF "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the installed desktop entry"
grep -qE '<image[^>]*>https?://[^<]*screenshot\.png</image>' "$metainfo" || fail "the metadata has no screenshot"
grep -q '<description>' "$metainfo" || fail "the metadata has no description"
for binary in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
  [ -x "$bin/$binary" ] || fail "the metadata names $binary, which is not installed"
done

# --- icons -------------------------------------------------------------------------
for size in "${sizes[@]}"; do
  icon=$share/icons/hicolor/${size}x${size}/apps/tolvane.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon is not a $size x $size PNG"
done
file -b "$share/icons/hicolor/scalable/apps/tolvane.svg" | grep -q '^SVG' || fail "the scalable icon is no SVG"

# --- manual pages --------------------------------------------------------------------
for program in tolvane tolvane-cli; do
  page=$share/man/man1/$program.1.gz
  gzip -t "$page" || fail "$page is no gzip file"
  zcat "$page" | grep -q "^\.TH .*\"$program $version\"" || fail "$program.1 does not carry version $version"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program.1 renders with warnings: $warnings"
done
commands=$("$bin/tolvane-cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort)
[ -n "$commands" ] || fail "tolvane-cli --help lists no commands"
for command in $commands; do
  zcat "$share/man/man1/tolvane-cli.1.gz" | grep -qx "\.SS $command" ||
    fail "tolvane-cli.1 does not describe the command $command"
done

# --- bash completion -------------------------------------------------------------------
# Prints what completion offers for the words given, the cursor at the end of
# the last one, one per line, sorted. bash-completion loads the script as a
# shell does, from the installed data folder.
complete_words() {
  (cd "$work/files" && PATH=$bin:$PATH XDG_DATA_DIRS=$share BASH_COMPLETION_USER_DIR=$work/none bash -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion tolvane-cli && complete -p tolvane-cli >/dev/null || exit 1
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _tolvane_cli tolvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$@" | sed '/^$/d' | sort)
}
options_of() { # the long options a --help lists, one per line, sorted
  sed -n '/^Options:/,/^$/p' | grep -oE '^ +(-[a-zA-Z],)?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort
}
mkdir -p "$work/files/folder"
touch "$work/files/a.gba" "$work/files/b.AGB" "$work/files/c.bin" "$work/files/d.txt" "$work/files/e.json"
cp "$work/rom.gba" "$work/files/rom.gba"

[ "$(complete_words tolvane-cli '')" = "$commands" ] ||
  fail "completion does not offer exactly the commands tolvane-cli --help lists"
[ "$(complete_words tolvane-cli --)" = "$("$bin/tolvane-cli" --help | options_of)" ] ||
  fail "completion does not offer exactly the options tolvane-cli --help lists"
for command in $commands; do
  [ "$(complete_words tolvane-cli "$command" --)" = "$("$bin/tolvane-cli" "$command" --help | options_of)" ] ||
    fail "completion does not offer exactly the options tolvane-cli $command --help lists"
done
roms=$(printf '%s\n' a.gba b.AGB c.bin folder rom.gba | sort)
[ "$(complete_words tolvane-cli info '')" = "$roms" ] || fail "completion does not offer the ROM images for info"
[ "$(complete_words tolvane-cli apply --dry-run rom.gba '')" = "$(printf '%s\n' e.json folder)" ] ||
  fail "completion does not offer JSON files for apply's FILE"
[ "$(complete_words tolvane-cli show rom.gba 00)" = "$("$bin/tolvane-cli" list "$work/rom.gba" | cut -f1 | grep '^00' | sort)" ] ||
  fail "completion does not offer the ROM's trainer indexes"

echo "install_check: $((${#expected[@]})) files under $prefix, validators and programs agree"
