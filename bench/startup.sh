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
#     memory, against a start that previews a 32 x 32 one (goal: at most 10 MB).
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
make_config large 6000 4000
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

declare -A times rss
measure() { # label config title program
  local line
  line=$(run_probe "$2" "$3" "$4") || { echo "startup.sh: $4 failed:" >&2; cat "$work/programs.log" >&2; exit 1; }
  times[$1]+="${line#shown_ms=}"$'\n'
  rss[$1]+="$(sed 's/.*rss_kib=\([0-9]*\).*/\1/' <<<"$line")"$'\n'
}

labels=(minimal wallturn wallturn-large)
titles=("Minimal Qt window" Wallturn Wallturn)
programs=("$minimal" "$wallturn" "$wallturn")
configs=(small small large)
for i in 0 1 2; do
  run_probe "${configs[$i]}" "${titles[$i]}" "${programs[$i]}" >/dev/null ||
    { echo "startup.sh: ${programs[$i]} failed:" >&2; cat "$work/programs.log" >&2; exit 1; }
done
for _ in $(seq "$rounds"); do
  for i in 0 1 2; do measure "${labels[$i]}" "${configs[$i]}" "${titles[$i]}" "${programs[$i]}"; done
done

median() { sed 's/ .*//' | sort -n | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
t_minimal=$(median <<<"${times[minimal]%$'\n'}")
t_wallturn=$(median <<<"${times[wallturn]%$'\n'}")
t_large=$(median <<<"${times[wallturn-large]%$'\n'}")
r_minimal=$(median <<<"${rss[minimal]%$'\n'}")
r_wallturn=$(median <<<"${rss[wallturn]%$'\n'}")
r_large=$(median <<<"${rss[wallturn-large]%$'\n'}")

echo "Start-up, process start to window shown (median of $rounds, Xvfb $display, no window manager):"
printf '  minimal Qt window                     %8.1f ms\n' "$t_minimal"
printf '  wallturn, 32 x 32 preview             %8.1f ms\n' "$t_wallturn"
printf '  wallturn, 6000 x 4000 preview         %8.1f ms\n' "$t_large"
awk -v w="$t_wallturn" -v m="$t_minimal" 'BEGIN {printf "  ratio wallturn / minimal              %8.2f   (goal: at most 1.30)\n", w / m}'
echo "Resident memory (VmRSS) 300 ms after the window is shown (median of $rounds):"
printf '  minimal Qt window                     %8.1f MB\n' "$(awk -v k="$r_minimal" 'BEGIN {print k / 1024}')"
printf '  wallturn, 32 x 32 preview             %8.1f MB\n' "$(awk -v k="$r_wallturn" 'BEGIN {print k / 1024}')"
printf '  wallturn, 6000 x 4000 preview         %8.1f MB\n' "$(awk -v k="$r_large" 'BEGIN {print k / 1024}')"
awk -v l="$r_large" -v s="$r_wallturn" \
  'BEGIN {printf "  added by the 6000 x 4000 preview      %8.1f MB   (goal: at most 10 MB)\n", (l - s) / 1024}'
