#!/usr/bin/env bash
# The main road as a user walks it, in the real program's window under a virtual X display (see
# road.py). Usage: road.sh PROGRAM GAME_SHOTS [WALK], WALK another walk beside road.py (such as
# editor_windows.py). Exits 77 (skipped) only when Xvfb or xdotool is missing.
set -euo pipefail
program=$1 shots=$2 walk=${3:-road.py}
for tool in xvfb-run Xvfb xdotool python3; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIPPED: $tool is missing (scripts/deps.sh installs xvfb, xauth and xdotool)"
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zb_road.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0
# The game's own pictures of the main menu, the New Level dialog and the editor, to know the
# window's state by; taken while the program starts.
mkdir -p "$work/refs"
("$shots" "$work/refs" > "$work/shots.log" 2>&1 && touch "$work/refs/done" || touch "$work/refs/failed") &
shots_pid=$!
mkdir -p "$work/data"
# A 1024 x 768 display: the game opens its window at twice the 384 x 216 view. No key repeats: a
# busy machine may hold a key longer than the repeat delay.
status=0
XDG_DATA_HOME="$work/data" xvfb-run -a -s "-screen 0 1024x768x24 -ardelay 100000" \
  python3 "$(dirname "$0")/$walk" "$program" "$work/refs" "$work/data" || status=$?
wait "$shots_pid" || true
[ -e "$work/refs/failed" ] && cat "$work/shots.log"
exit "$status"
