#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Wallturn
# need, when missing, and the locales the tests use.
# Usage: scripts/deps.sh [build|test]
#
# The lists were found by running scripts/run.sh and scripts/test.sh on a
# fresh `debootstrap --variant=minbase bookworm` system (which .ci/run does at
# every landing), not by reading the code. Packages are installed without
# their recommendations, so a library that a tool needs only through
# "Recommends" is named here itself.
set -euo pipefail

# Building and running the program.
build_packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev                 # Qt 6 Widgets; Qt's CMake files ask for OpenGL's
  libx11-dev libxext-dev libxrandr-dev   # the X11 root wallpaper and the screen's outputs
  libxinerama-dev                        # the X11 root's monitors where RandR does not tell them
  libfontconfig-dev                      # the fonts are warmed up through fontconfig at start
  fonts-dejavu-core                      # the windows' font
  qt6-wayland                            # Qt's Wayland platform: the program on a Wayland desktop
  libglib2.0-dev                         # GIO: GSettings and D-Bus, through which the desktops are reached
  libjpeg62-turbo-dev libspng-dev libwebp-dev   # the picture reader's JPEG, PNG and WebP
)

# Every program outside the project that a test runs, with the package that
# has it: the desktops' own tools the desktop tests compare against and talk
# through, the X tools that drive the real program, Wine for the Windows build.
declare -A test_programs=(
  [Xvfb]=xvfb                 # private X servers
  [Xephyr]=xserver-xephyr     # an X server with two monitors side by side, the X11 root's monitors
  [openbox]=openbox           # a real window manager
  [xdotool]=xdotool           # real key and mouse events
  [xprop]=x11-utils [xwininfo]=x11-utils
  [convert]=imagemagick       # and a writer and reference decoder of the picture corpus
  [cjpeg]=libjpeg-turbo-progs [cwebp]=webp [webpmux]=webp   # the picture corpus's other writers
  [gsettings]=libglib2.0-bin [gdbus]=libglib2.0-bin   # GNOME, Cinnamon, MATE, KDE
  [xfconf-query]=xfconf                               # XFCE (and its daemon, xfconfd)
  [dbus-run-session]=dbus [dbus-launch]=dbus-x11      # private session buses
  [dbus-send]=dbus-bin [dbus-monitor]=dbus-bin   # calls on the bus with arguments of any type, the wrong ones too
  [feh]=feh                   # the X11 root wallpaper's reference
  [node]=nodejs               # runs the scripts sent to KDE's shell
  [plasmashell]=plasma-workspace [kded5]=kded5        # a real KDE Plasma shell, headless on Xvfb
  [python3]=python3
  [sway]=sway                 # a real compositor, headless
  [swaybg]=swaybg             # sway's wallpaper, which the Wayland end-to-end test looks at
  [waybar]=waybar             # a StatusNotifierItem panel started after the program
  [grim]=grim                 # screenshots on sway
  [wtype]=wtype               # keys on sway
  [trayer]=trayer             # an XEmbed tray started after the program, on Linux and under Wine
  [setpriv]=util-linux        # runs sway as "nobody" when the tests run as root
  [strace]=strace             # which programs a start of the program runs (none)
  [desktop-file-validate]=desktop-file-utils
  [clang++]=clang             # the fuzz targets
  [valgrind]=valgrind         # the soak
  [i686-w64-mingw32-g++-posix]=g++-mingw-w64-i686
  [nasm]=nasm                 # libjpeg-turbo's SIMD code, built for the Windows program
  [dpkg-source]=dpkg-dev      # unpacks the picture libraries' Debian sources for the Windows program
  [wine]=wine [wineserver]=wine
  [makensis]=nsis             # the Windows installer (CPack's NSIS generator)
  [localedef]=libc-bin
)
test_packages=(
  libgtest-dev libbenchmark-dev
  googletest                   # GoogleTest's sources, built for the Windows tests
  libxres-dev
  libxdamage-dev libxfixes-dev # the start-up benchmark watches the window's first complete drawing
  "${test_programs[@]}"
  libxfconf-0-3                # xfconf-query's library, only recommended by xfconf
  gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common   # the desktops' schemas
  python3-dbus python3-gi      # the stand-in of KDE's shell on a private bus, the tests' xfconf client
  plasma-desktop               # Plasma's desktop and panel layout, which plasmashell loads
  dconf-gsettings-backend      # GNOME's settings store, checked without a bus
  libclang-rt-14-dev           # clang's sanitizer and fuzzer run-times
  wine32:i386 fonts-wine       # 32-bit Wine for the 32-bit program
  locales                      # the locale sources, for the locales below
  libfaketime                  # bench/startup_large.py speeds up the program's clock to time its tick
  python3-pil                  # Pillow: a writer and reference decoder of the picture corpus
  gir1.2-gdkpixbuf-2.0         # GdkPixbuf, the desktops' own decoder, reads the bitmaps written for them
)
# Locales the tests sort and read numbers in, generated when missing.
test_locales=(en_US.UTF-8 de_DE.UTF-8)

mode=${1:-build}
wanted=("${build_packages[@]}")
if [ "$mode" = test ]; then wanted+=("${test_packages[@]}"); fi

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

missing_locales=()
if [ "$mode" = test ]; then
  available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-\?8/utf8/')
  for l in "${test_locales[@]}"; do
    grep -qx "$(echo "$l" | tr '[:upper:]' '[:lower:]' | sed 's/utf-\?8/utf8/')" <<<"$available" || missing_locales+=("$l")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  [ ${#missing[@]} -eq 0 ] || echo "Please install these Debian packages and run again: ${missing[*]}" >&2
  for l in "${missing_locales[@]}"; do
    echo "Please generate the locale $l and run again: localedef -i ${l%%.*} -c -f UTF-8 $l" >&2
  done
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The 32-bit Wine (wine32:i386) needs the i386 architecture.
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for l in "${missing_locales[@]}"; do
  echo "Generating the locale $l"
  "${sudo_cmd[@]}" localedef -i "${l%%.*}" -c -f UTF-8 "$l"
done

if [ "$mode" = test ]; then
  for program in "${!test_programs[@]}"; do
    command -v "$program" >/dev/null 2>&1 ||
      { echo "deps: $program is still missing after installing ${test_programs[$program]}" >&2; exit 1; }
  done
fi
