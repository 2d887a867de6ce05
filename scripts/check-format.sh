#!/usr/bin/env bash
# Checks that the C and C++ sources are laid out as .clang-format says: lists every file
# clang-format would change and exits 1 when there is one. Apply the layout with
# `clang-format -i FILE...` (or `scripts/check-format.sh --fix`, which rewrites every such file).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ "${#bad[@]}" -gt 0 ]; then
  printf 'not laid out as .clang-format says: %s\n' "${bad[@]}" >&2
  echo "check-format: ${#bad[@]} of ${#files[@]} files differ (clang-format -i FILE to fix)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
