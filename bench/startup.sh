#!/usr/bin/env bash
# Start-up time and resident memory of wallturn, beside its floor and a blank
# Qt window, in one run on one private Xvfb server.
#
#   bench/startup.sh [BUILD_DIR] [ROUNDS] [OTHER_WALLTURN]
#
# OTHER_WALLTURN, another build of the program (an earlier one, to compare a
# change with), is then started in the same rounds with the 32 x 32 preview.
#
# Builds wallturn, same_controls_window, minimal_qt_window and
# window_shown_probe into BUILD_DIR (build-bench by default, a Release build),
# then starts each program ROUNDS times (20 by default), interleaved, after
# one unmeasured warm-up start each. Time is measured from the spawn to the
# first complete drawing of the window (X Damage covering the whole window,
# its pixels not all alike; for the blank window, the damage alone), memory is
# VmRSS 300 ms later. The floor is same_controls_window: the options window's
# controls, menu bar and tray icon on Qt alone, drawn as the program draws
# them, with nothing of the program behind them. Printed: the median of each, and
#   - the start-up ratio wallturn / its floor (goal: at most 1.03), and the
#     blank Qt window's start for scale,
#   - what previewing a 6000 x 4000 bitmap at start adds to the resident
#     memory, against a start that previews a 32 x 32 one (goal: at most 10 MB),
#   - the start with a 6000 x 4000 current picture against one with a
#     640 x 480 picture (goal: at most 1.10),
#   - the start with a 10000 x 10000 run-length bitmap of a few hundred bytes
#     as the current picture: its time beside the 640 x 480 start and the
#     program's peak memory (VmHWM, goal: at most 64 MB).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rounds=${2:-20}
other=${3:-}
[ -z "$other" ] || [ -x "$other" ] || { echo "startup.sh: $other is no program" >&2; exit 1; }

for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is needed (scripts/deps.sh test installs it)" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWALLTURN_BUILD_TESTS=OFF -DWALLTURN_BUILD_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" -j6 --target wallturn same_controls_window minimal_qt_window window_shown_probe >/dev/null
wallturn=$build/src/ui/qt/wallturn
minimal=$build/bench/minimal_qt_window
floor=$build/bench/same_controls_window
probe=$build/bench/window_shown_probe

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private server without a window manager (the probe watches the root's
# creation and map events); -displayfd picks a free display and says which once it is ready.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 500); do [ -s "$work/display" ] && break; sleep 0.01; done
[ -s "$work/display" ] || { echo "startup.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=:$(head -n1 "$work/display")

# Two settings folders, one previewing a small bitmap and one a large one.
make_config() { # name width height
  local images=$work/$1-images config=$work/$1-config
  mkdir -p "$images" "$config/wallturn"
  python3 tests/e2e/bitmap.py "$2" "$3" "$images/picture.bmp"
  printf '[Desktop]\nTileWallpaper=0\nwallpaper=%s/picture.bmp\n' "$images" >"$config/wallturn/WIN.INI"
}
make_config small 32 32
make_config medium 640 480
make_config large 6000 4000
make_config bomb 1 1
# 10000 x 10000, 8 bits a pixel, run lengths: 100 rows of one white run.
python3 - "$work/bomb-images/picture.bmp" <<'PY'
import struct, sys
runs = b"\xff\x01\x00\x00" * 100 + b"\x00\x01"
head = 14 + 40 + 8
with open(sys.argv[1], "wb") as out:
    out.write(b"BM" + struct.pack("<IHHI", head + len(runs), 0, 0, head))
    out.write(struct.pack("<IiiHHIIiiII", 40, 10000, 10000, 1, 8, 1, len(runs), 0, 0, 2, 0))
    out.write(struct.pack("<II", 0, 0xFFFFFF) + runs)
PY
mkdir -p "$work/home" "$work/tmp" "$work/run"
chmod 700 "$work/run"

# Every program sees the same clean environment: this server, no desktop, no
# session bus (an address that leads nowhere, so nothing is started for one).
run_probe() { # config title program [probe flags...]
  local config=$1 title=$2 program=$3
  shift 3
  env -i PATH="$PATH" DISPLAY="$display" LANG=C.UTF-8 HOME="$work/home" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/$config-config" QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    "$probe" --settle-ms 300 "$@" "$title" "$program" ${program_args[$program]:-} 2>>"$work/programs.log"
}

# The floor shows in its path box what the program shows there.
declare -A program_args=([$floor]="$work/small-images/")

declare -A times rss hwm
# A start the probe fell behind on (exit code 75) is not timed and is made
# again, at most 5 times.
retried=0
measure() { # label config title program [probe flags...]
  local label=$1 line status attempt
  shift
  for attempt in 1 2 3 4 5; do
    status=0
    line=$(run_probe "$@") || status=$?
    [ "$status" -eq 75 ] || break
    retried=$((retried + 1))
  done
  [ "$status" -eq 0 ] || { echo "startup.sh: $3 failed:" >&2; cat "$work/programs.log" >&2; exit 1; }
  times[$label]+="$(sed 's/.*shown_ms=\([0-9.]*\).*/\1/' <<<"$line")"$'\n'
  rss[$label]+="$(sed 's/.*rss_kib=\([0-9]*\).*/\1/' <<<"$line")"$'\n'
  hwm[$label]+="$(sed 's/.*hwm_kib=\([0-9]*\).*/\1/' <<<"$line")"$'\n'
}

labels=(blank floor wallturn wallturn-medium wallturn-large wallturn-bomb)
titles=("Minimal Qt window" "Same controls window" Wallturn Wallturn Wallturn Wallturn)
programs=("$minimal" "$floor" "$wallturn" "$wallturn" "$wallturn" "$wallturn")
configs=(small small small medium large bomb)
flags=(--blank "" "" "" "" "")
if [ -n "$other" ]; then
  labels+=(other)
  titles+=(Wallturn)
  programs+=("$other")
  configs+=(small)
  flags+=("")
fi
for i in "${!labels[@]}"; do
  measure warm-up "${configs[$i]}" "${titles[$i]}" "${programs[$i]}" ${flags[$i]}
done
retried=0
for _ in $(seq "$rounds"); do
  for i in "${!labels[@]}"; do
    measure "${labels[$i]}" "${configs[$i]}" "${titles[$i]}" "${programs[$i]}" ${flags[$i]}
  done
done

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
of() { # array label
  local -n values=$1
  median <<<"${values[$2]%$'\n'}"
}
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
t_blank=$(of times blank)
t_floor=$(of times floor)
t_wallturn=$(of times wallturn)
t_medium=$(of times wallturn-medium)
t_large=$(of times wallturn-large)
t_bomb=$(of times wallturn-bomb)

echo "Start-up, process start to the window's first complete drawing (median of $rounds, Xvfb $display, no window manager):"
[ "$retried" -eq 0 ] || echo "  ($retried starts made again: the probe fell behind on them)"
printf '  blank Qt window                       %8.1f ms\n' "$t_blank"
printf '  same controls, menu bar and tray icon %8.1f ms   (the floor)\n' "$t_floor"
printf '  wallturn, 32 x 32 preview             %8.1f ms\n' "$t_wallturn"
printf '  wallturn, 640 x 480 preview           %8.1f ms\n' "$t_medium"
printf '  wallturn, 6000 x 4000 preview         %8.1f ms\n' "$t_large"
printf '  wallturn, 10000 x 10000 run lengths   %8.1f ms\n' "$t_bomb"
awk -v w="$t_wallturn" -v f="$t_floor" 'BEGIN {printf "  ratio wallturn / floor                %8.2f   (goal: at most 1.03)\n", w / f}'
awk -v w="$t_wallturn" -v b="$t_blank" 'BEGIN {printf "  ratio wallturn / blank Qt window      %8.2f\n", w / b}'
if [ -n "$other" ]; then
  t_other=$(of times other)
  printf '  %s, 32 x 32 preview: %.1f ms, / floor %.2f\n' "$other" "$t_other" "$(awk -v o="$t_other" -v f="$t_floor" 'BEGIN {print o / f}')"
fi
awk -v l="$t_large" -v m="$t_medium" 'BEGIN {printf "  ratio 6000 x 4000 / 640 x 480         %8.2f   (goal: at most 1.10)\n", l / m}'
awk -v b="$t_bomb" -v m="$t_medium" 'BEGIN {printf "  run lengths beside 640 x 480          %+8.1f ms\n", b - m}'
echo "Resident memory (VmRSS) 300 ms after the first complete drawing, and its peak (VmHWM), medians of $rounds:"
for i in "${!labels[@]}"; do
  case ${labels[$i]} in
    blank) what="blank Qt window" ;;
    floor) what="same controls (the floor)" ;;
    wallturn) what="wallturn, 32 x 32 preview" ;;
    wallturn-medium) what="wallturn, 640 x 480 preview" ;;
    wallturn-large) what="wallturn, 6000 x 4000 preview" ;;
    wallturn-bomb) what="wallturn, 10000 x 10000 run lengths" ;;
    other) what="the other wallturn, 32 x 32 preview" ;;
  esac
  printf '  %-37s %8s MB   peak %6s MB\n' "$what" "$(mb "$(of rss "${labels[$i]}")")" "$(mb "$(of hwm "${labels[$i]}")")"
done
awk -v l="$(of rss wallturn-large)" -v s="$(of rss wallturn)" \
  'BEGIN {printf "  added by the 6000 x 4000 preview      %8.1f MB   (goal: at most 10 MB)\n", (l - s) / 1024}'
awk -v w="$(of rss wallturn)" -v f="$(of rss floor)" \
  'BEGIN {printf "  wallturn beside its floor             %+8.1f MB\n", (w - f) / 1024}'
printf '  peak (VmHWM), 10000 x 10000 run lengths %6.1f MB   (goal: at most 64 MB)\n' "$(mb "$(of hwm wallturn-bomb)")"
