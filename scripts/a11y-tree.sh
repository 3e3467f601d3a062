#!/usr/bin/env bash
# Lists the editor's accessibility tree as a screen reader reads it over
# AT-SPI: role and name per line, indented. Starts the editor under Xvfb with
# its own D-Bus session and accessibility bus, on a copy of the ROM given (or
# of a fresh sample ROM), prints both panels of the main window, the About box
# and the relocation dialogs, and exits non-zero if a promised name is missing.
#   scripts/a11y-tree.sh [ROM] [--all]     --all also lists hidden objects
# BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build/default}

if [ "${A11Y_TREE_INSIDE:-}" != 1 ]; then
  cmake -S . -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$bin" --target tolvane tolvane-cli >/dev/null
  export A11Y_TREE_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$@"
fi

rom="" options=()
for arg in "$@"; do
  case "$arg" in
    --*) options+=("$arg") ;;
    *) rom=$arg ;;
  esac
done
work=$(mktemp -d)
editor=""
cleanup() {
  if [ -n "$editor" ]; then
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# The editor works on a copy: the dialogs are only opened and cancelled, but
# the user's file is never at stake.
if [ -n "$rom" ]; then
  cp -- "$rom" "$work/rom.gba"
else
  "$bin/cli/tolvane-cli" sample-rom "$work/rom.gba" >/dev/null
fi

# Qt joins the accessibility bus without waiting for a desktop to ask for it.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$bin/ui/tolvane" "$work/rom.gba" \
  2>"$work/editor.log" &
editor=$!
status=0
/usr/bin/python3 scripts/a11y-tree.py "${options[@]}" || status=$?
exit "$status"
