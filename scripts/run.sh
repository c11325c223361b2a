#!/usr/bin/env bash
# Builds Wallturn and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DWALLTURN_BUILD_TESTS=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target wallturn
exec build-run/src/ui/qt/wallturn
