#!/usr/bin/env bash
# Measures what waiting costs under a private Xvfb with the software renderer: CPU use of the whole
# program while the demo game is paused, while paused with the file menu open, and while the error
# window of a missing ROM set waits for OK. Prints one line each.
# Usage: bash scripts/idle_measure.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
SECONDS_TO_MEASURE="${2:-10}"
# shellcheck source=lib/measure_x.sh
source scripts/lib/measure_x.sh

# Prints the CPU use of GAME_PID over the measuring time, labelled $1.
measure() {
  local start_ticks start_ns end_ticks end_ns
  start_ticks="$(cpu_ticks "$GAME_PID")"
  start_ns="$(date +%s%N)"
  sleep "$SECONDS_TO_MEASURE"
  end_ticks="$(cpu_ticks "$GAME_PID")"
  end_ns="$(date +%s%N)"
  awk -v t=$((end_ticks - start_ticks)) -v hz="$TICKS" -v ns=$((end_ns - start_ns)) -v what="$1" \
    'BEGIN { printf "%s: CPU %.1f %% of one core over %.1f s\n", what, 100 * t / hz / (ns / 1e9), ns / 1e9 }'
}

stop_game() {
  kill "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=""
}

mkdir -p "$WORK/run/roms" "$WORK/empty/roms"
cp "$BUILD/vtrn" "$WORK/run/vtrn"
cp "$BUILD/vtrn" "$WORK/empty/vtrn"
cp "$BUILD/roms/vtrndk.zip" "$WORK/run/roms/"
printf '[Display]\r\nRenderer=0\r\nScale=2\r\n' > "$WORK/run/vtrnk.ini"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/run/audio.raw" \
  "$WORK/run/vtrn" "$WORK/run/roms" > "$WORK/run/out.txt" 2> "$WORK/run/err.txt" &
GAME_PID=$!
window="$(timeout 20 xdotool search --sync --name '^Veltrona Korean' | head -n1)"
sleep 2
measure "playing (for comparison)"
xdotool key --window "$window" p
sleep 3  # the pause notice fades
measure "paused"
# The file menu, opened with a click on the menu bar's first item.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 20)) $((Y + 8)) click 1
sleep 1
measure "paused, file menu open"
stop_game

SDL_AUDIODRIVER=dummy "$WORK/empty/vtrn" "$WORK/empty/roms" > "$WORK/empty/out.txt" 2> "$WORK/empty/err.txt" &
GAME_PID=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Veltrona Korean$' > /dev/null
sleep 2
measure "error window waiting for OK"
stop_game
