#!/usr/bin/env bash
# The soak: simulated ticks over a few hundred bitmaps with previews in
# between, printing the resident memory every 10,000 ticks.
#
#   scripts/soak.sh [ticks]               native build (build-soak)
#   scripts/soak.sh --valgrind [ticks]    the same build under valgrind --leak-check=full
#   scripts/soak.sh --asan [ticks]        the sanitized build (build-asan), LeakSanitizer
#                                         reporting any leak at the end
# 100000 ticks unless told (about a minute even under valgrind).
# Exit status 1 on a leak or any failure of the run.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=native
case "${1:-}" in
  --valgrind) mode=valgrind; shift ;;
  --asan) mode=asan; shift ;;
esac
ticks=${1:-100000}
[[ "$ticks" =~ ^[0-9]+$ ]] || { echo "usage: $0 [--valgrind|--asan] [ticks]" >&2; exit 2; }

scripts/deps.sh test
if [ "$mode" = asan ]; then
  build=build-asan
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWALLTURN_SANITIZE=ON >/dev/null
else
  build=build-soak
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target soak

# The profile files are replaced (and flushed to disk) at every tick; on a
# memory-backed folder the run measures the program, not the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export QT_QPA_PLATFORM=offscreen
soak=("$build/tests/reliability/soak" --ticks "$ticks")

case "$mode" in
  native)
    "${soak[@]}" ;;
  asan)
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" "${soak[@]}"
    echo "LeakSanitizer: no leak reported" ;;
  valgrind)
    log=$build/soak-valgrind.log
    status=0
    valgrind --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect \
      --error-exitcode=1 --log-file="$log" "${soak[@]}" || status=$?
    sed -n '/HEAP SUMMARY/,$p' "$log"
    exit $status ;;
esac
