#!/usr/bin/env bash
# Configures, builds and runs every benchmark the README lists, in one Release
# build folder (build-bench). Each prints its figures beside a floor or a
# reference measured in the same run.
# Usage: scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=build-bench
# Tests stay on: the X11 root benchmark shares the tests' private X server.
cmake --preset bench >/dev/null
benchmarks=(bench_fill_image_list bench_preview bench_picture_kinds bench_x11_root)
cmake --build --preset bench -j"$(nproc)" --target "${benchmarks[@]}" wallturn minimal_qt_window window_shown_probe
for b in "${benchmarks[@]}"; do
  echo "== $b"
  "$build/bench/$b"
done
echo "== bench/startup.sh"
bench/startup.sh "$build"
echo "== bench/startup_large.py"
bench/startup_large.py --build "$build"
echo "== bench/picture_bomb_start.py"
/usr/bin/python3 bench/picture_bomb_start.py --build "$build"
