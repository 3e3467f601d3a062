#!/usr/bin/env bash
# Shows a ROM through tolvane-cli: the one given, or a freshly built sample FireRed ROM.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default
rom=${1:-}
if [ -z "$rom" ]; then
  rom=$bin/sample-BPRE.gba
  "$bin/cli/tolvane-cli" sample-rom "$rom"
fi
"$bin/cli/tolvane-cli" info "$rom"
"$bin/cli/tolvane-cli" list "$rom"
