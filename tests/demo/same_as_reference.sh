#!/usr/bin/env bash
# This build against another build of the same sources (made with the other compiler): the headless
# report and every frame's picture and sound hashes of our three ROM sets must be the same. Both
# programs run the reference build's archives, so only the programs differ.
#   same_as_reference.sh THIS_BUILD REFERENCE_BUILD [FRAMES]
set -euo pipefail
build="$1"
reference="$2"
frames="${3:-600}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for program in "$build/vtrn" "$reference/vtrn"; do
  if [ ! -x "$program" ]; then
    echo "no program at $program" >&2
    exit 1
  fi
done
failed=0
for set in vtrndk vtrnkod vtrntest; do
  archive="$reference/roms/$set.zip"
  if [ ! -f "$archive" ]; then
    echo "no ROM set at $archive" >&2
    exit 1
  fi
  "$build/vtrn" "$archive" --headless "$frames" --hashes >"$work/this.txt"
  "$reference/vtrn" "$archive" --headless "$frames" --hashes >"$work/reference.txt"
  lines=$(grep -c '^  hash ' "$work/this.txt" || true)
  if [ "$lines" -ne "$frames" ]; then
    echo "$set: $lines hash lines for $frames frames" >&2
    failed=1
  elif ! diff -u "$work/reference.txt" "$work/this.txt" | head -40; then
    echo "$set: differs from $reference (first differences above)" >&2
    failed=1
  else
    echo "$set: $frames frames, the same report and hashes"
  fi
done
exit "$failed"
