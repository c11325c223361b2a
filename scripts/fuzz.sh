#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz and runs each of them, all at
# once, then prints the executions and findings of each.
#
#   scripts/fuzz.sh <seconds> [target...]     run each target that long
#   scripts/fuzz.sh -runs <count> [target...] run each target that many inputs
#
# New inputs that reach new code go to build-fuzz/corpus/<target>, findings
# (crash-*, leak-*, timeout-*, oom-*) to build-fuzz/findings/<target>. Every
# finding is to become a regression test. Exit status 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 <seconds> | -runs <count>  [target...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
if [ "$1" = -runs ]; then
  [ $# -ge 2 ] || usage
  limit=(-runs="$2"); shift 2
else
  limit=(-max_total_time="$1"); shift
fi
[[ "${limit[0]#*=}" =~ ^[0-9]+$ ]] || usage

all_targets=(fuzz_profile_file fuzz_int_text fuzz_path_split fuzz_picture fuzz_jpeg fuzz_png fuzz_webp)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

scripts/deps.sh test
compiler=$(command -v clang++-14 || command -v clang++)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" \
  -DWALLTURN_BUILD_FUZZERS=ON -DWALLTURN_SANITIZE=ON -DWALLTURN_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

shared="${WALLTURN_SHARED_DIR:-$PWD/../shared}"
# The JPEG, PNG and WebP decoders start from the picture tests' corpus, made
# here as the tests make it (without the one file a program of theirs
# writes); its files of up to 64 KB, so that each input stays quick.
kinds=build-fuzz/kinds_corpus
pillow_python=/usr/bin/python3
[ -x "$pillow_python" ] || pillow_python=python3
"$pillow_python" tests/picture/make_kinds_corpus.py "$kinds" >/dev/null
for kind in jpeg:jpg png:png webp:webp; do
  seeds_of=build-fuzz/seeds/fuzz_${kind%%:*}
  rm -rf "$seeds_of" && mkdir -p "$seeds_of"
  find "$kinds" -name "*.${kind#*:}" -size -64k -exec cp {} "$seeds_of/" \;
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

marker=build-fuzz/.run-started
touch "$marker"
pids=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  mkdir -p "$work" "$findings"
  seeds=()
  [ -d fuzz/corpus/"$t" ] && seeds+=(fuzz/corpus/"$t")
  [ -d build-fuzz/seeds/"$t" ] && seeds+=(build-fuzz/seeds/"$t")
  if [ "$t" = fuzz_picture ] && [ -d "$shared/testdata/bmpsuite" ]; then
    seeds+=("$shared/testdata/bmpsuite")
  fi
  # A single decode that needs more than 1 GB, or an input that takes more
  # than 10 s, is a finding as much as a crash is.
  build-fuzz/fuzz/"$t" "${limit[@]}" -print_final_stats=1 -timeout=10 -rss_limit_mb=2560 \
    -malloc_limit_mb=1024 -artifact_prefix="$findings/" "$work" "${seeds[@]}" \
    >"build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
printf '%-20s %14s %10s %8s  %s\n' target executions seconds corpus findings
for t in "${targets[@]}"; do
  log=build-fuzz/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(find "build-fuzz/corpus/$t" -type f | wc -l)
  mapfile -t found < <(find "build-fuzz/findings/$t" -type f -newer "$marker" \( -name 'crash-*' \
                        -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  detail=${#found[@]}
  if [ ${#found[@]} -gt 0 ]; then
    status=1
    detail="${#found[@]}: ${found[*]}"
  fi
  # A run that stopped at a finding prints no "Done" line.
  printf '%-20s %14s %10s %8s  %s\n' "$t" "${runs:-?}" "${secs:-stopped}" "$corpus" "$detail"
done
exit $status
