#!/usr/bin/env bash
# Start-up time and resident memory of wallturn, beside a minimal Qt Widgets
# program that shows one window, in one run on one private Xvfb server.
#
#   bench/startup.sh [BUILD_DIR] [ROUNDS]
#
# Builds wallturn, minimal_qt_window and window_shown_probe into BUILD_DIR
# (build-bench by default, a Release build), then starts each program ROUNDS
# times (10 by default), interleaved, after one unmeasured warm-up start each.
# Time is measured from the spawn to the map of the window, memory is VmRSS
# 300 ms later, once the window has been painted. Printed: the median of each, and
#   - the start-up ratio wallturn / minimal Qt window (goal: at most 1.3),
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
rounds=${2:-10}

for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is needed (scripts/deps.sh test installs it)" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWALLTURN_BUILD_TESTS=OFF -DWALLTURN_BUILD_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target wallturn minimal_qt_window window_shown_probe >/dev/null
wallturn=$build/src/ui/qt/wallturn
minimal=$build/bench/minimal_qt_window
probe=$build/bench/window_shown_probe

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A private server without a window manager (the probe watches the root's map
# events); -displayfd picks a free display and says which once it is ready.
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
run_probe() { # config title program
  env -i PATH="$PATH" DISPLAY="$display" LANG=C.UTF-8 HOME="$work/home" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/$1-config" QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    "$probe" --settle-ms 300 "$2" "$3" 2>>"$work/programs.log"
}

declare -A times rss hwm
measure() { # label config title program
  local line
  line=$(run_probe "$2" "$3" "$4") || { echo "startup.sh: $4 failed:" >&2; cat "$work/programs.log" >&2; exit 1; }
  times[$1]+="${line#shown_ms=}"$'\n'
  rss[$1]+="$(sed 's/.*rss_kib=\([0-9]*\).*/\1/' <<<"$line")"$'\n'
  hwm[$1]+="$(sed 's/.*hwm_kib=\([0-9]*\).*/\1/' <<<"$line")"$'\n'
}

labels=(minimal wallturn wallturn-medium wallturn-large wallturn-bomb)
titles=("Minimal Qt window" Wallturn Wallturn Wallturn Wallturn)
programs=("$minimal" "$wallturn" "$wallturn" "$wallturn" "$wallturn")
configs=(small small medium large bomb)
for i in 0 1 2 3 4; do
  run_probe "${configs[$i]}" "${titles[$i]}" "${programs[$i]}" >/dev/null ||
    { echo "startup.sh: ${programs[$i]} failed:" >&2; cat "$work/programs.log" >&2; exit 1; }
done
for _ in $(seq "$rounds"); do
  for i in 0 1 2 3 4; do measure "${labels[$i]}" "${configs[$i]}" "${titles[$i]}" "${programs[$i]}"; done
done

median() { sed 's/ .*//' | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
t_minimal=$(median <<<"${times[minimal]%$'\n'}")
t_wallturn=$(median <<<"${times[wallturn]%$'\n'}")
t_large=$(median <<<"${times[wallturn-large]%$'\n'}")
t_medium=$(median <<<"${times[wallturn-medium]%$'\n'}")
t_bomb=$(median <<<"${times[wallturn-bomb]%$'\n'}")
h_bomb=$(median <<<"${hwm[wallturn-bomb]%$'\n'}")
r_minimal=$(median <<<"${rss[minimal]%$'\n'}")
r_wallturn=$(median <<<"${rss[wallturn]%$'\n'}")
r_large=$(median <<<"${rss[wallturn-large]%$'\n'}")

echo "Start-up, process start to window shown (median of $rounds, Xvfb $display, no window manager):"
printf '  minimal Qt window                     %8.1f ms\n' "$t_minimal"
printf '  wallturn, 32 x 32 preview             %8.1f ms\n' "$t_wallturn"
printf '  wallturn, 640 x 480 preview           %8.1f ms\n' "$t_medium"
printf '  wallturn, 6000 x 4000 preview         %8.1f ms\n' "$t_large"
printf '  wallturn, 10000 x 10000 run lengths   %8.1f ms\n' "$t_bomb"
awk -v w="$t_wallturn" -v m="$t_minimal" 'BEGIN {printf "  ratio wallturn / minimal              %8.2f   (goal: at most 1.30)\n", w / m}'
awk -v l="$t_large" -v m="$t_medium" 'BEGIN {printf "  ratio 6000 x 4000 / 640 x 480         %8.2f   (goal: at most 1.10)\n", l / m}'
awk -v b="$t_bomb" -v m="$t_medium" 'BEGIN {printf "  run lengths beside 640 x 480          %+8.1f ms\n", b - m}'
echo "Resident memory (VmRSS) 300 ms after the window is shown (median of $rounds):"
printf '  minimal Qt window                     %8.1f MB\n' "$(awk -v k="$r_minimal" 'BEGIN {print k / 1024}')"
printf '  wallturn, 32 x 32 preview             %8.1f MB\n' "$(awk -v k="$r_wallturn" 'BEGIN {print k / 1024}')"
printf '  wallturn, 6000 x 4000 preview         %8.1f MB\n' "$(awk -v k="$r_large" 'BEGIN {print k / 1024}')"
awk -v l="$r_large" -v s="$r_wallturn" \
  'BEGIN {printf "  added by the 6000 x 4000 preview      %8.1f MB   (goal: at most 10 MB)\n", (l - s) / 1024}'
printf '  peak (VmHWM), 10000 x 10000 run lengths %6.1f MB   (goal: at most 64 MB)\n' "$(awk -v k="$h_bomb" 'BEGIN {print k / 1024}')"
