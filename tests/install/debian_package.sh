#!/usr/bin/env bash
# debian_package.sh BUILD_DIR
#
# The Debian package of BUILD_DIR, made by CPack into a temporary folder: its files lie under
# /usr as an installed copy's do, it depends on the font the game loads and on the package of
# every library its programs link, and its launcher, unpacked anywhere, finds the program beside
# it.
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
dpkg-deb --extract "$package" "$work/root"

# The packages named in Depends, alternatives included, without their versions.
depends=$(dpkg-deb --field "$package" Depends)
tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g; /^$/d' | sort -u >"$work/depends"
depends_on() { grep -qx "$1" "$work/depends"; }
# The font, which the game opens at run time, and the package of every library that a program
# or a library of the package links directly.
depends_on fonts-dejavu-core || fail "the package does not depend on fonts-dejavu-core: $depends"
for elf in "$work"/root/usr/lib/skarrow/Skarrow "$work"/root/usr/lib/skarrow/libGame.so; do
  for library in $(objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }'); do
    # "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6", or several packages before one colon.
    owners=$(dpkg -S "*/$library" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' |
      sed 's/:.*//; s/[[:space:]]//g' | sort -u) ||
      fail "no installed package has $library, which $(basename "$elf") links"
    found=false
    for owner in $owners; do depends_on "$owner" && found=true; done
    $found || fail "$(basename "$elf") links $library of $owners, which Depends lacks: $depends"
  done
done

[ "$("$work/root/usr/bin/skarrow" --version)" = "Skarrow $(dpkg-deb --field "$package" Version)" ] ||
  fail "the unpacked launcher: $("$work/root/usr/bin/skarrow" --version 2>&1)"
echo "ok: $(basename "$package")"
