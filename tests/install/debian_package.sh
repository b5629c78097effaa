#!/usr/bin/env bash
# debian_package.sh BUILD_DIR
#
# The Debian package of BUILD_DIR, made by CPack into a temporary folder: its files lie under
# /usr as an installed copy's do, it depends on the libraries and the font the game loads, and
# its launcher, unpacked anywhere, finds the program beside it.
set -euo pipefail

build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$work" && cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
packages=("$work"/out/skarrow_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no single package: ${packages[*]}"
package=${packages[0]}

dpkg-deb --contents "$package" | awk '{ print $NF }' >"$work/contents"
for file in ./usr/bin/skarrow ./usr/lib/skarrow/Skarrow ./usr/lib/skarrow/libGame.so \
  ./usr/lib/skarrow/black.bmp ./usr/share/applications/skarrow.desktop \
  ./usr/share/icons/hicolor/scalable/apps/skarrow.svg; do
  grep -qx "$file" "$work/contents" || fail "not in the package: $file"
done
depends=$(dpkg-deb --field "$package" Depends)
for needed in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libpng16-16 fonts-dejavu-core; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

dpkg-deb --extract "$package" "$work/root"
[ "$("$work/root/usr/bin/skarrow" --version)" = "Skarrow $(dpkg-deb --field "$package" Version)" ] ||
  fail "the unpacked launcher: $("$work/root/usr/bin/skarrow" --version 2>&1)"
echo "ok: $(basename "$package")"
