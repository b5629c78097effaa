#!/usr/bin/env bash
# install_deps_test.sh SCRIPT
#
# tools/install-deps.sh against a fake package database: only a package whose status is
# "ok installed" counts as present; removed ones that left their configuration files, half-
# installed or unpacked ones and unknown ones are handed to apt-get; "game" asks for the game's
# packages only. dpkg, dpkg-query, apt-get and sudo are stand-ins that record what they are asked.
set -euo pipefail

script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Statuses by package; a package not listed is "install ok installed"; "absent" is unknown.
cat >"$work/bin/status-of" <<'FAKE'
#!/usr/bin/env bash
status=$(awk -v p="$1" '$1 == p { $1 = ""; sub(/^ /, ""); print; exit }' "$FAKE_STATUS")
echo "${status:-install ok installed}"
FAKE
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
package=${!#}
status=$(status-of "$package")
[ "$status" = absent ] && { echo "dpkg-query: no packages found matching $package" >&2; exit 1; }
echo "$status"
FAKE
cat >"$work/bin/dpkg" <<'FAKE'
#!/usr/bin/env bash
package=${!#}
status=$(status-of "$package")
[ "$status" = absent ] && exit 1
echo "Package: $package"
echo "Status: $status"
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
[ "$1" = update ] && exit 0
for argument in "$@"; do
  case $argument in -*|install) ;; *) echo "$argument" >>"$FAKE_INSTALLED" ;; esac
done
FAKE
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

failures=0
# expect NAME "EXPECTED PACKAGES" SCRIPT_ARGS...: what apt-get is asked to install.
expect() {
  local name=$1 expected=$2
  shift 2
  : >"$work/installed"
  PATH="$work/bin:$PATH" FAKE_STATUS="$work/status" FAKE_INSTALLED="$work/installed" \
    "$script" "$@" >"$work/out" 2>&1 || { echo "FAIL: $name: $(cat "$work/out")" >&2; failures=$((failures + 1)); return; }
  local got
  got=$(sort "$work/installed" | tr '\n' ' ' | sed 's/ $//')
  expected=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$expected" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: installs '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

: >"$work/status"
expect "everything installed" ""

cat >"$work/status" <<'STATUS'
libsdl2-dev deinstall ok config-files
cmake install ok half-configured
fonts-dejavu-core absent
g++ hold ok installed
libsdl2-ttf-dev install reinstreq half-installed
xdotool install ok unpacked
libgtest-dev absent
STATUS
expect "removed, half-installed and unknown packages" \
  "libsdl2-dev cmake fonts-dejavu-core libsdl2-ttf-dev xdotool libgtest-dev"
expect "the game's packages only" "libsdl2-dev cmake fonts-dejavu-core libsdl2-ttf-dev" game

# --list names the missing packages and installs nothing.
expect "listing only" "" --list game
if [ "$(sort "$work/out" | tr '\n' ' ')" != "cmake fonts-dejavu-core libsdl2-dev libsdl2-ttf-dev " ]; then
  echo "FAIL: --list game printed: $(cat "$work/out")" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
