#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan and runs every test there. Any memory error, undefined behaviour
# or leak in our code fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
# The preset "asan" of CMakePresets.json, into build-asan. Its test preset
# sets the sanitizers' options: leaks that Qt and the libraries under it keep
# on purpose are listed in tests/lsan.supp by their own frames only; our code
# is never suppressed. The preset builds with -O1 -g1: line tables and
# function names are all the sanitizers' reports need, and the build takes
# about two thirds of the time -O2 -g takes.
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)" "$@"
