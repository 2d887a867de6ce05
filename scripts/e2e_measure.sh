#!/usr/bin/env bash
# Measures the interactive program under a private Xvfb: CPU use of the whole process while the
# demo game plays at the given window scale (default 2), for the OpenGL and the software
# renderer, optionally with run-ahead (0-2 frames). Prints one line per renderer.
# Usage: bash scripts/e2e_measure.sh [BUILD_DIR] [SECONDS] [SCALE] [RUN_AHEAD]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
SECONDS_TO_MEASURE="${2:-10}"
SCALE="${3:-2}"
RUN_AHEAD="${4:-0}"
# shellcheck source=lib/measure_x.sh
source scripts/lib/measure_x.sh

for renderer in 1 0; do
  rm -rf "$WORK/run" && mkdir -p "$WORK/run/roms"
  cp "$BUILD/vtrn" "$WORK/run/vtrn"
  cp "$BUILD/roms/vtrndk.zip" "$WORK/run/roms/"
  printf '[Display]\r\nRenderer=%s\r\nScale=%s\r\n[States]\r\nRunAhead=%s\r\n' "$renderer" "$SCALE" "$RUN_AHEAD" \
    > "$WORK/run/vtrnk.ini"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/run/audio.raw" \
    "$WORK/run/vtrn" "$WORK/run/roms" > "$WORK/run/out.txt" 2> "$WORK/run/err.txt" &
  GAME_PID=$!
  timeout 20 xdotool search --sync --name '^Veltrona Korean' > /dev/null
  sleep 2
  start_ticks="$(cpu_ticks "$GAME_PID")"
  start_ns="$(date +%s%N)"
  sleep "$SECONDS_TO_MEASURE"
  end_ticks="$(cpu_ticks "$GAME_PID")"
  end_ns="$(date +%s%N)"
  name=$([ "$renderer" = 1 ] && echo OpenGL || echo software)
  awk -v t=$((end_ticks - start_ticks)) -v hz="$TICKS" -v ns=$((end_ns - start_ns)) -v r="$name" \
    -v s="$SCALE" -v a="$RUN_AHEAD" \
    'BEGIN { printf "%s renderer x%s, run-ahead %s: CPU %.1f %% of one core over %.1f s\n", r, s, a, 100 * t / hz / (ns / 1e9), ns / 1e9 }'
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=""
done
