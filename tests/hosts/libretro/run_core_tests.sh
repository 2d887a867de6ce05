#!/usr/bin/env bash
# The libretro core driven by our test host: per-frame picture and sound hashes of 600 frames with
# scripted pads equal to the program's headless run replaying the same inputs, then the state,
# option and cheat checks.
# Usage: bash tests/hosts/libretro/run_core_tests.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
HOST=$BUILD/retro_host
CORE=$BUILD/libretro/vtrn_libretro.so
ROMS=$BUILD/roms
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fails=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }

"$HOST" record "$ROMS/vtrndk.zip" 600 "$OUT/script.vrp" || bad "recording the scripted inputs"
"$BUILD/vtrn" "$ROMS/vtrndk.zip" --replay "$OUT/script.vrp" --headless 600 --hashes >"$OUT/headless.txt" ||
  bad "headless replay"
grep '^  hash ' "$OUT/headless.txt" >"$OUT/headless.hashes"
"$HOST" hashes "$CORE" "$ROMS/vtrndk.zip" 600 >"$OUT/core.hashes" || bad "core run (or its channels differ)"
frames=$(wc -l <"$OUT/core.hashes")
distinct=$(cut -d' ' -f5 "$OUT/core.hashes" | sort -u | wc -l)
if [ "$frames" = 600 ] && cmp -s "$OUT/headless.hashes" "$OUT/core.hashes"; then
  ok "600 frames: the core's picture and sound hashes equal the headless run's ($distinct different pictures)"
else
  bad "600 frames: the core's hashes differ from the headless run's"
  diff "$OUT/headless.hashes" "$OUT/core.hashes" | head -5
fi
[ "$distinct" -gt 20 ] && ok "the scripted run shows $distinct different pictures" || bad "the picture hardly changes ($distinct)"

"$HOST" checks "$CORE" "$ROMS/vtrndk.zip" "$ROMS/vtrnkod.zip" || fails=$((fails + 1))
[ "$fails" = 0 ] && echo "libretro core: every check passed" || echo "libretro core: $fails failure(s)"
[ "$fails" = 0 ]
