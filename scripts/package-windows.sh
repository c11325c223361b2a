#!/usr/bin/env bash
# Builds the Windows program as released (stripped, without tests) into
# build-mingw-release and packs it: the installer
# wallturn-VERSION-win32.exe and the zip wallturn-VERSION-win32.zip, both in
# that folder. Checks the program against the oldest Windows it is made for
# first, and prints the sizes.
#
# Usage: scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in i686-w64-mingw32-g++-posix makensis python3; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "package-windows: $tool is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
done

build=build-mingw-release
libraries=$(scripts/win32-libs.sh | tail -n 1)
cmake --preset mingw-release -DWALLTURN_WIN32_LIBS="$libraries" >/dev/null
cmake --build --preset mingw-release -j"$(nproc)"
exe="$build/src/ui/win32/wallturn.exe"
python3 tests/ui/win32/check_imports.py --objdump i686-w64-mingw32-objdump --exe "$exe" \
        --allowed tests/ui/win32/vista_imports.txt --stripped
(cd "$build" && cpack -G "NSIS;ZIP" >/dev/null)
for file in "$exe" "$build"/wallturn-*-win32.exe "$build"/wallturn-*-win32.zip; do
  printf 'package-windows: %-45s %9d bytes\n' "$file" "$(stat -c %s "$file")"
done
