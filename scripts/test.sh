#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build, then the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized.sh). Fails when either fails; both always run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
status=0
(cd build-test && ctest --output-on-failure -j"$(nproc)" --timeout 600) || status=1
scripts/test-sanitized.sh || status=1
exit $status
