#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program and its tests with MinGW-w64 into
# build-mingw and runs the tests under Wine, in a Wine prefix of this run's
# own (removed afterwards), so the Windows directory, WIN.INI and the
# desktop settings the tests change are scratch.
#
# Exit status: 0 when every test passed, or when the Windows tests cannot be
# run here at all (no cross compiler, no Wine, or Wine does not start), which
# is printed as "skipped: ..."; 1 when the build or a test fails, and under
# CI=true also when the tests cannot be run.
#
# Usage: scripts/test-windows.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  # Under CI=true Wine and the cross compiler are installed: not being able
  # to run the Windows tests is a failure there.
  if [ "${CI:-}" = true ]; then
    echo "test-windows: FAILED: the Windows tests cannot run: $*" >&2
    exit 1
  fi
  echo "test-windows: skipped: $*"
  exit 0
}

for tool in i686-w64-mingw32-g++-posix wine wineboot wineserver; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/deps.sh test installs it)"
done
[ -f /usr/src/googletest/CMakeLists.txt ] || skip "the GoogleTest sources are not installed (Debian package googletest)"

started=$(date +%s)
# The picture libraries, built once per machine and toolchain and cached.
libraries=$(scripts/win32-libs.sh | tail -n 1)
libraries_made=$(date +%s)
# The preset "mingw" of CMakePresets.json.
build=build-mingw
cmake --preset mingw -DWALLTURN_WIN32_LIBS="$libraries" >/dev/null
cmake --build --preset mingw -j"$(nproc)"
built=$(date +%s)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/wallturn-wine.XXXXXX")
export WINEPREFIX="$prefix/prefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer dialogs in a fresh prefix, and no menu entries
# or file types of the prefix in the user's desktop; the prefix's user
# folders link to a home of its own.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$prefix/home"
export HOME="$prefix/home"
# The tests need no display; without one Wine cannot touch the user's desktop.
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

if ! timeout 300 wineboot --init >"$prefix/wineboot.log" 2>&1; then
  skip "wine does not start a prefix here ($(tail -n 1 "$prefix/wineboot.log" 2>/dev/null))"
fi
# The front end's tests make real windows without a display: Wine's
# display-less driver, taken up by a fresh server.
timeout 120 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >"$prefix/reg.log" 2>&1 ||
  skip "wine cannot change its registry here ($(tail -n 1 "$prefix/reg.log" 2>/dev/null))"
timeout 60 wineserver -k >/dev/null 2>&1 || true
timeout 120 wineserver -w || true
# One server for the whole run: each test program then starts in a fraction
# of a second instead of bringing up a server of its own.
wineserver -p 600
probe="$build/tests/core/test_int_text.exe"
if ! timeout 120 wine "$probe" --gtest_list_tests >"$prefix/probe.log" 2>&1; then
  skip "wine cannot run a Windows program here ($(tail -n 1 "$prefix/probe.log" 2>/dev/null))"
fi
booted=$(date +%s)

status=0
ctest --preset mingw -j"$(nproc)" "$@" || status=1
finished=$(date +%s)
echo "test-windows: picture libraries $((libraries_made - started)) s, build $((built - libraries_made)) s," \
     "fresh Wine prefix $((booted - built)) s," \
     "tests $((finished - booted)) s, total $((finished - started)) s"
exit $status
