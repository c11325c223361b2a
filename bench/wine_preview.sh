#!/usr/bin/env bash
# The 6000 x 4000 JPEG preview of the Windows program under Wine beside the
# Linux program's, on the same machine and file (bench_picture_kinds's
# photo.jpg): each picture_preview_time's median, and their ratio.
#   goal: Wine at most 1.5 times Linux.
# Usage: bench/wine_preview.sh LINUX_BUILD MINGW_BUILD   (both built with
#        -DWALLTURN_BUILD_BENCHMARKS=ON; LINUX_BUILD has run bench_picture_kinds)
set -euo pipefail
linux=$1/bench
windows=$2/bench
photo="$linux/bench-pictures/photo.jpg"
[ -f "$photo" ] || { echo "wine_preview: run $linux/bench_picture_kinds first (it writes $photo)" >&2; exit 1; }
prefix=$(mktemp -d "${TMPDIR:-/tmp}/wallturn-wine-bench.XXXXXX")
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot --init >/dev/null 2>&1
native=$("$linux/picture_preview_time" "$photo")
wine_ms=$(wine "$windows/picture_preview_time.exe" "Z:$(realpath "$photo")" | tr -d '\r')
echo "wine_preview: Linux $native ms, Windows under Wine $wine_ms ms, ratio $(awk -v w="$wine_ms" -v n="$native" 'BEGIN { printf "%.2f", w / n }') (goal <= 1.5)"
