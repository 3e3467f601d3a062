#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and inspects it with dpkg-deb:
# its fields, that dpkg-shlibdeps filled in the dependencies, that it holds
# exactly what `cmake --install` installs under /usr, stripped programs, no
# maintainer scripts (so removing it leaves nothing behind), and that the
# programs it holds run. BUILD_DIR picks the build folder (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BUILD_DIR:-build/default}
fail() {
  echo "package-check: $*" >&2
  exit 1
}
deb=$(bash scripts/package.sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== dpkg-deb --info $deb"
dpkg-deb --info "$deb" | tee "$work/info"
echo "== dpkg-deb --contents $deb"
dpkg-deb --contents "$deb" | tee "$work/contents"

field() { dpkg-deb --field "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$bin/CMakeCache.txt")
[ "$(field Package)" = tolvane ] || fail "the package is not called tolvane"
[ "$(field Version)" = "$version" ] || fail "the package's version is not the project's ($version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "the package is not for $(dpkg --print-architecture)"
depends=$(field Depends)
# Read from the libraries both programs link, by dpkg-shlibdeps, with versions.
for library in libc6 libstdc++6 zlib1g libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ ", $depends," == *", $library ("* ]] || fail "Depends lacks $library with a version: $depends"
done
[[ ", $depends," == *", qt6-qpa-plugins,"* ]] || fail "Depends lacks qt6-qpa-plugins: $depends"

# No maintainer scripts: the package is files only.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | sed '/^$/d' | sort >"$work/control"
[ "$(cat "$work/control")" = "$(printf '%s\n' control md5sums)" ] ||
  fail "the package has more than control and md5sums: $(tr '\n' ' ' <"$work/control")"

# Exactly what `cmake --install` puts under /usr, owned by root.
DESTDIR=$work/installed cmake --install "$bin" --prefix /usr >/dev/null
(cd "$work/installed" && find . ! -type d | sort) >"$work/expected"
awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort >"$work/packaged"
diff -u "$work/expected" "$work/packaged" || fail "the package holds other files than the install"
awk '$2 != "root/root" { bad = 1 } END { exit bad }' "$work/contents" || fail "files not owned by root"

dpkg-deb -x "$deb" "$work/unpacked"
for program in tolvane tolvane-cli; do
  file -b "$work/unpacked/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/unpacked/usr/bin/$program" --version)" = "$program $version" ] ||
    fail "the packaged $program does not print '$program $version'"
done
echo "package-check: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) is sound"
