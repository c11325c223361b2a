#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build, then the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized.sh), then the Windows build under Wine
# (scripts/test-windows.sh). Fails when any fails; all always run. Prints how
# long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
step_started=$started
steps=()
step_done() {
  local now
  now=$(date +%s)
  steps+=("$1 $((now - step_started)) s")
  step_started=$now
}
scripts/deps.sh test
step_done "packages"
# Configured, built and tested through CMakePresets.json (preset "default",
# into build-test). Its debug information is line tables and function names
# (-g1): enough for a failing test's backtrace, and quicker to build.
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
step_done "build"
status=0
ctest --preset default -j"$(nproc)" || status=1
step_done "tests"
scripts/test-sanitized.sh || status=1
step_done "sanitized build and tests"
# The 32-bit Windows build under Wine; it skips, without failing, where Wine
# cannot start (and fails under CI=true).
scripts/test-windows.sh || status=1
step_done "Windows build and tests"
echo "test.sh: $(IFS=,; echo "${steps[*]}" | sed 's/,/, /g'); total $(($(date +%s) - started)) s"
exit $status
