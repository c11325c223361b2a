#!/usr/bin/env bash
# Builds Wallturn and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
# The preset "run" of CMakePresets.json, into build-run.
cmake --preset run >/dev/null
cmake --build --preset run -j"$(nproc)"
exec build-run/src/ui/qt/wallturn
