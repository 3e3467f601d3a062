#!/usr/bin/env bash
# Starts the editor on the ROM given, or on a fresh copy of a sample FireRed
# ROM written to build/default/sample-BPRE.gba.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default
rom=${1:-}
if [ -z "$rom" ]; then
  rom=$bin/sample-BPRE.gba
  "$bin/cli/tolvane-cli" sample-rom "$rom"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to show the editor on: set DISPLAY, or run it under xvfb-run." >&2
  exit 1
fi
exec "$bin/ui/tolvane" "$rom"
