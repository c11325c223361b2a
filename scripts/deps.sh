#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/deps.sh [build|test]
set -euo pipefail

build_packages=(g++ cmake make pkg-config qt6-base-dev libgl-dev libx11-dev libxext-dev libxrandr-dev fonts-dejavu-core)
test_packages=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-apps imagemagick
               libglib2.0-bin gsettings-desktop-schemas xfconf dbus dbus-x11 python3 python3-dbus feh
               clang libclang-rt-14-dev valgrind
               libxres-dev cinnamon-desktop-data mate-desktop-common python3-gi nodejs
               openbox desktop-file-utils
               g++-mingw-w64-i686 googletest wine wine32:i386 fonts-wine
               # The Windows installer (CPack's NSIS generator), and the
               # notification area of the Windows program's end-to-end test.
               nsis trayer)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then wanted+=("${test_packages[@]}"); fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "Please install these Debian packages and run again: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The 32-bit Wine (wine32:i386) needs the i386 architecture.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
