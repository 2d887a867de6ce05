#!/usr/bin/env bash
# Loads the machine the way a busy desktop does, for trying the program's timing under load: one
# endless busy loop per processor and the demo game drawing with the OpenGL renderer (Mesa's
# CPU rasteriser) on a private Xvfb, with the disk sound driver. Runs until stopped (or SECONDS).
# Usage: bash scripts/busy_load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
LIMIT="${2:-0}"
[ -x "$BUILD/vtrn" ] || { echo "no program at $BUILD/vtrn" >&2; exit 1; }

WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

for _ in $(seq 1 "$(nproc)"); do
  sh -c 'while :; do :; done' &
  PIDS+=($!)
done

exec 3> "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 1 150); do [ -s "$WORK/displayfd" ] && break; sleep 0.1; done
mkdir -p "$WORK/run/roms"
cp "$BUILD/vtrn" "$WORK/run/vtrn"
cp "$BUILD/roms/vtrndk.zip" "$WORK/run/roms/"
printf '[Display]\r\nRenderer=1\r\nScale=2\r\n' > "$WORK/run/vtrnk.ini"
DISPLAY=":$(head -n1 "$WORK/displayfd")" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  "$WORK/run/vtrn" "$WORK/run/roms" > "$WORK/run/out.txt" 2> "$WORK/run/err.txt" &
PIDS+=($!)
echo "busy load running: $(nproc) busy loop(s) and the demo game with OpenGL under Xvfb"
if [ "$LIMIT" -gt 0 ]; then
  sleep "$LIMIT"
else
  wait
fi
