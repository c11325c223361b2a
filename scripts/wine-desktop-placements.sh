#!/usr/bin/env bash
# What Wine's own desktop (explorer /desktop) does with each placement the
# Windows program stores: the user's desktop settings are given a picture
# smaller than the desktop with each pair of TileWallpaper and
# WallpaperStyle values as Control Panel stores them, Wine's desktop is
# started on a private Xvfb, and its screen is taken. The screenshots are
# left in the folder given (build-mingw/wine-desktop-placements by default)
# and each placement's screen is compared with the centred one's and the
# tiled one's.
#
# The desktop reads the settings when it starts, so each placement gets a
# desktop of its own; a console program that ends when its input does keeps
# it open long enough to be seen.
#
# Usage: scripts/wine-desktop-placements.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build-mingw/wine-desktop-placements}
for tool in wine wineboot wineserver Xvfb import python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "wine-desktop-placements: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/wallturn-wine-desktop.XXXXXX")
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all HOME="$work/home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
xvfb=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

timeout 300 wineboot --init >"$work/wineboot.log" 2>&1

# A 200 x 100 bitmap with a red left, blue right, green top and yellow
# bottom edge on white: where it lands and at what size shows on the screen.
python3 - "$WINEPREFIX/drive_c/windows/edges.bmp" <<'EOF'
import struct, sys
width, height = 200, 100
rows = []
for y in range(height - 1, -1, -1):
    row = bytearray()
    for x in range(width):
        if x < 10: colour = (255, 0, 0)
        elif x >= width - 10: colour = (0, 0, 255)
        elif y < 10: colour = (0, 255, 0)
        elif y >= height - 10: colour = (255, 255, 0)
        else: colour = (255, 255, 255)
        row += bytes(reversed(colour))
    rows.append(bytes(row))
pixels = b"".join(rows)
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + pixels)
EOF

set_value() {
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v "$1" /d "$2" /f >/dev/null 2>&1
}

# True once the screen shows more than black: the desktop has painted.
painted() {
  python3 -c 'import sys; data = open(sys.argv[1], "rb").read(); sys.exit(0 if any(data[-640 * 480 * 3:]) else 1)' "$1"
}

shoot() { # name tile style
  set_value Wallpaper 'C:\windows\edges.bmp'
  set_value TileWallpaper "$2"
  set_value WallpaperStyle "$3"
  (sleep 10 | wine explorer /desktop=placements,640x480 cmd.exe >/dev/null 2>&1 &)
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q 'placements - Wine desktop' && break
    sleep 0.2
  done
  for _ in $(seq 20); do
    sleep 0.5
    import -window root -crop 640x480+0+0 "$work/$1.ppm"
    painted "$work/$1.ppm" && break
  done
  sleep 1
  import -window root -crop 640x480+0+0 "$work/$1.ppm"
  import -window root -crop 640x480+0+0 "$out/wine-desktop-$1.png"
  timeout 60 wineserver -w || true
}

placements=("tiled 1 0" "centred 0 0" "stretched 0 2" "fit 0 6" "fill 0 10" "span 0 22")
for placement in "${placements[@]}"; do
  # shellcheck disable=SC2086
  shoot $placement
done

echo "Wine $(wine --version): the desktop given each placement (screenshots in $out)"
if cmp -s "$work/tiled.ppm" "$work/centred.ppm"; then
  echo "wine-desktop-placements: the tiled and the centred desktop look alike: the desktop did not show the picture" >&2
  exit 1
fi
for placement in "${placements[@]}"; do
  read -r name tile style <<<"$placement"
  case $name in
    tiled|centred) shown="(the reference)" ;;
    *) if cmp -s "$work/$name.ppm" "$work/centred.ppm"; then shown="shown as centred"
       elif cmp -s "$work/$name.ppm" "$work/tiled.ppm"; then shown="shown as tiled"
       else shown="shown some other way"; fi ;;
  esac
  echo "  $name (TileWallpaper $tile, WallpaperStyle $style): $shown"
done
