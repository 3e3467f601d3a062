#!/usr/bin/env bash
# Builds the Debian package of a finished build with CPack, into
# BUILD/package/, and prints the package's path. The build folder is
# BUILD_DIR (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build/default}
out=$bin/package
rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$bin/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  exit 1
fi
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || {
  echo "package.sh: cpack made no single .deb in $out" >&2
  exit 1
}
echo "${debs[0]}"
