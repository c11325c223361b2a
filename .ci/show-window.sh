#!/usr/bin/env bash
# Runs the README's run command (scripts/run.sh) on a private Xvfb display,
# waits for the options window, ends the program through its own Exit button
# and fails unless the program ended with exit code 0.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "show-window: $tool is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/wallturn-show.XXXXXX")
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A settings folder of its own with one 2 x 2 picture, so that the window
# shows a list and a preview as a user's would.
mkdir -p "$work/config/wallturn" "$work/home" "$work/pictures" "$work/run"
chmod 700 "$work/run"
printf 'BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$work/pictures/a.bmp"
printf '\x00\x00\xff\x00\xff\x00\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00' >>"$work/pictures/a.bmp"
printf '[Settings]\nScrollTime=15\nRandom=0\nImageDirectory=%s/\n' "$work/pictures" >"$work/config/wallturn/wallturn.ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "show-window: Xvfb did not start: $(tail -n 3 "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

started=$(date +%s)
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" QT_QPA_PLATFORM=xcb \
  scripts/run.sh >"$work/run.log" 2>&1 &
program=$!

# run.sh builds first; the window comes once the build is done.
window=""
while [ -z "$window" ]; do
  if ! kill -0 "$program" 2>/dev/null; then
    echo "show-window: scripts/run.sh ended before the window showed:" >&2
    tail -n 30 "$work/run.log" >&2
    exit 1
  fi
  if [ $(($(date +%s) - started)) -gt 1800 ]; then
    echo "show-window: no options window within 30 minutes" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --name '^Wallturn$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || sleep 0.5
done
echo "show-window: the options window showed $(($(date +%s) - started)) s after scripts/run.sh started (build included)"

# The client area is 500 x 297 below the menu bar; Exit is the right-hand
# button of the bottom row.
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 297))
[ "$WIDTH" -eq 500 ] && [ "$menu" -gt 0 ] || { echo "show-window: unexpected window size ${WIDTH}x${HEIGHT}" >&2; exit 1; }
sleep 0.5
xdotool mousemove --window "$window" 448 $((276 + menu)) click 1

for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "show-window: the program did not end within 10 s of a click on Exit" >&2
  exit 1
fi
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || { echo "show-window: the program ended with exit code $status" >&2; tail -n 20 "$work/run.log" >&2; exit 1; }
echo "show-window: Exit ended the program with exit code 0"
