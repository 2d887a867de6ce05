#!/usr/bin/env bash
# Builds the web page and checks it in Debian's headless Chromium against the native program of
# BUILD_DIR (default build): frame 300 of every demo set, keys, touches, files, states across a
# reload, settings, recordings replayed natively, and AUDIO_SECONDS of play with sound. The
# screenshots and files of the checks are kept in build-web/results.
# Usage: bash scripts/test-web.sh [BUILD_DIR] [AUDIO_SECONDS]   (defaults: build, 30)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SECONDS_OF_SOUND=${2:-30}
[ -x "$BUILD/vtrn" ] || { echo "no program at $BUILD/vtrn (build it first)" >&2; exit 1; }
bash "$ROOT/scripts/build-web.sh" "$BUILD"
rm -rf "$ROOT/build-web/results"
node "$ROOT/tests/web/web_check.mjs" "$ROOT/build-web/site" "$BUILD/vtrn" "$BUILD/roms" "$ROOT/build-web/results" \
  "$SECONDS_OF_SOUND"
