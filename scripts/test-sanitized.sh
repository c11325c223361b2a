#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan and runs every test there. Any memory error, undefined behaviour
# or leak in our code fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWALLTURN_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"

# Leaks that Qt and the libraries under it keep on purpose are listed in
# tests/lsan.supp by their own frames only; our code is never suppressed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
cd build-asan
ctest --output-on-failure -j"$(nproc)" --timeout 900
