#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build, then the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized.sh), then the Windows build under Wine
# (scripts/test-windows.sh). Fails when any fails; all always run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
status=0
(cd build-test && ctest --output-on-failure -j"$(nproc)" --timeout 600) || status=1
scripts/test-sanitized.sh || status=1
# The 32-bit Windows build under Wine; it skips, without failing, where Wine
# cannot start.
scripts/test-windows.sh || status=1
exit $status
