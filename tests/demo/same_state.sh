#!/usr/bin/env bash
# The state after 3,000 frames of each demo set, from a given program, against the golden lines:
# another compiler's build (or the Windows program under a runner such as wine) must compute the
# same frames to the same bytes.
# Usage: bash tests/demo/same_state.sh ROMS_DIR PROGRAM [RUNNER...]
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ROMS=$(cd "${1:?roms folder}" && pwd)
PROGRAM=$(cd "$(dirname "${2:?program}")" && pwd)/$(basename "$2")
shift 2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fails=0
for set in vtrndk vtrnkod; do
  (cd "$OUT" && "$@" "$PROGRAM" "$ROMS/$set.zip" --headless 3000 --save-state "$set.vst" >"$set.txt" 2>"$set.err")
  got=$(grep -a '^  state: ' "$OUT/$set.txt" | tr -d '\r')
  want=$(cat "$ROOT/tests/demo/golden/${set}_state_3000.txt")
  if [ "$got" = "$want" ]; then
    echo "ok   $set: state after 3000 frames:$want"
  else
    echo "FAIL $set: state after 3000 frames: got '$got', want '$want'"; cat "$OUT/$set.err"
    fails=$((fails + 1))
  fi
done
exit $fails
