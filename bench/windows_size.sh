#!/usr/bin/env bash
# What the JPEG, PNG and WebP libraries add to wallturn.exe as released
# (stripped): the program built as scripts/package-windows.sh builds it,
# against the same program built without them (WALLTURN_BITMAPS_ONLY), the
# floor. Goal: at most 1 MB (1048576 bytes) more.
# Usage: bench/windows_size.sh
set -euo pipefail
cd "$(dirname "$0")/.."
libraries=$(scripts/win32-libs.sh | tail -n 1)
size_of() { # build folder, extra cmake arguments...
  local build=$1
  shift
  cmake --preset mingw-release -B "$build" -DWALLTURN_WIN32_LIBS="$libraries" "$@" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target wallturn >/dev/null
  stat -c %s "$build/src/ui/win32/wallturn.exe"
}
with=$(size_of build-mingw-release -DWALLTURN_BITMAPS_ONLY=OFF)
without=$(size_of build-mingw-bitmaps-only -DWALLTURN_BITMAPS_ONLY=ON)
growth=$((with - without))
echo "windows_size: wallturn.exe $with bytes, without the picture libraries $without bytes (the floor)"
echo "windows_size: growth $growth bytes ($(awk -v g="$growth" 'BEGIN { printf "%.0f", g / 1024 }') KB), ratio $(awk -v w="$with" -v o="$without" 'BEGIN { printf "%.2f", w / o }') (goal: growth <= 1048576 bytes)"
