#!/usr/bin/env bash
# install-deps.sh [--list] [game|all]
#
# Installs the Debian packages that are missing, with apt-get, as root or through sudo.
#   game  what building and playing the game need: a compiler, CMake, SDL2, SDL2_ttf, fontconfig,
#         libpng, a font, zlib and xxHash (replays)
#   all   (the default) also what the tests, the sanitizer build, the benchmarks, the
#         real-window tests and the Debian package need
#   --list  prints the missing packages, one a line, and installs nothing
#
# A package counts as present only when dpkg has it installed without error; one that was
# removed but left its configuration files, or whose installation stopped half-way, is missing.
set -euo pipefail

game_packages=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libpng-dev fonts-dejavu-core
  zlib1g-dev libxxhash-dev
)
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils matchbox-window-manager imagemagick
  desktop-file-utils dpkg-dev
)

list_only=false
set_name=all
for argument in "$@"; do
  case $argument in
    --list) list_only=true ;;
    game | all) set_name=$argument ;;
    *)
      echo "usage: install-deps.sh [--list] [game|all]" >&2
      exit 2
      ;;
  esac
done

packages=("${game_packages[@]}")
[ "$set_name" = all ] && packages+=("${test_packages[@]}")

# True when the package is installed and not marked for removal (held packages count).
installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -Eqx '(install|hold) ok installed'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if $list_only; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
