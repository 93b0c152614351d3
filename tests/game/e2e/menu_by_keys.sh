#!/usr/bin/env bash
# Runs the program in a window on the current X display and presses Enter through the logo and the
# title into the main menu with xdotool, the pointer resting low in the window; the program writes
# its last frame to SHOT when its frames run out. Usage: menu_by_keys.sh PROGRAM SHOT FRAMES
set -euo pipefail
program=$1 shot=$2 frames=$3
"$program" -testframes "$frames" -testshot "$shot" &
pid=$!
# Up to 60 s for the window, as the main road waits: a loaded machine can take long to show it.
window=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  if kill -0 "$pid" 2>/dev/null; then
    echo "no window appeared in 60 s" >&2
  else
    echo "the program ended before its window showed" >&2
  fi
  kill "$pid" 2>/dev/null || true
  exit 1
fi
# Enter skips both logo panels and leaves the title; the main menu takes no Enter.
while kill -0 "$pid" 2>/dev/null; do
  read -r _ _ width height < <(xdotool getwindowgeometry --shell "$window" 2>/dev/null |
    awk -F= '/WIDTH|HEIGHT/ {v[$1]=$2} END {print 0, 0, v["WIDTH"], v["HEIGHT"]}') || true
  [ -n "${width:-}" ] && xdotool mousemove --window "$window" $((width / 2)) $((height * 200 / 216)) 2>/dev/null || true
  xdotool key --window "$window" Return 2>/dev/null || true
  sleep 0.3
done
wait "$pid"
