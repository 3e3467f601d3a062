#!/usr/bin/env bash
# Builds the editor, writes a sample FireRed ROM and renders the main window
# with that ROM loaded, offscreen, into docs/screenshot.png at the size it
# opens at, grown to 1280x800 into docs/screenshot-1280x800.png, and at 200%
# (as on a high-density screen) into docs/screenshot-200-percent.png.
# BUILD_DIR picks another build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build/default}
cmake -S . -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$bin" --target tolvane tolvane-cli
rom=$bin/screenshot-BPRE.gba
"$bin/cli/tolvane-cli" sample-rom --force "$rom" >/dev/null
mkdir -p docs
# A settings folder of its own: the screenshots leave no recent ROM behind.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
# The window fits the screen it opens on: the offscreen screen is made as
# large as a desktop's (2560x1600), so the pictures show the sizes asked for.
cat > "$settings/screens.json" <<'JSON'
{"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 2560, "height": 1600,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
JSON
export XDG_CONFIG_HOME=$settings QT_QPA_PLATFORM="offscreen:configfile=$settings/screens.json"
"$bin/ui/tolvane" --screenshot docs/screenshot.png "$rom"
"$bin/ui/tolvane" --screenshot docs/screenshot-1280x800.png --size 1280x800 "$rom"
QT_SCALE_FACTOR=2 "$bin/ui/tolvane" --screenshot docs/screenshot-200-percent.png "$rom"
echo "docs/screenshot.png docs/screenshot-1280x800.png docs/screenshot-200-percent.png"
