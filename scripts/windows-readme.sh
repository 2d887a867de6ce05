#!/usr/bin/env bash
# Writes the Windows package's README.txt to OUT: dist/windows/README.txt in UTF-8 with a
# byte-order mark and Windows line endings, so that every version of Notepad shows the Korean.
# Usage: bash scripts/windows-readme.sh OUT
set -euo pipefail
out=${1:?output file}
src="$(dirname "$0")/../dist/windows/README.txt"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$src"; } >"$out"
