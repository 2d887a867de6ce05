#!/usr/bin/env bash
# Makes vtrn-win64.zip: vtrn.exe, roms/ with our demo sets and the board test set, and a short
# read-me, in one folder "vtrn-win64". The same inputs give the same bytes (fixed time stamps and
# attributes, members in a fixed order).
# Usage: bash scripts/package-windows.sh [OUT.zip]   (default build-win-release/vtrn-win64.zip)
# Builds the release vtrn.exe into build-win-release/ (SDL2 for Windows from
# scripts/build-win-deps.sh) and takes the ROM sets from the native build in build/roms.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-build-win-release/vtrn-win64.zip}
EXE=build-win-release/vtrn.exe
for f in build/roms/vtrndk.zip build/roms/vtrnkod.zip build/roms/vtrntest.zip; do
  [ -f "$f" ] || { echo "error: $f is missing (build the native program first: bash scripts/test.sh or cmake)" >&2; exit 1; }
done
bash scripts/build-win-deps.sh
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p build-win-release
cmake -S . -B build-win-release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVTRN_TESTS=OFF -DVTRN_BENCH=OFF "${launcher[@]}" >build-win-release/configure-output.log 2>&1 ||
  { cat build-win-release/configure-output.log >&2; exit 1; }
cmake --build build-win-release -j"$(nproc)" --target vtrn >build-win-release/build-output.log 2>&1 ||
  { tail -30 build-win-release/build-output.log >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The read-me in Windows line endings, so that every editor shows it right.
sed 's/$/\r/' >"$stage/README.txt" <<'TEXT'
VTRN - Veltrona Korean (Orvane System 2), Windows 64-bit

vtrn.exe 를 실행하면 roms 폴더의 vtrndk.zip (신버전) 또는 vtrnkod.zip (구버전)으로 시작합니다.
Start vtrn.exe: it plays the ROM set in the roms folder beside it (vtrndk.zip, else vtrnkod.zip).

The roms folder holds our own programs for this board, not the original game:
  vtrndk.zip, vtrnkod.zip   "Sky Patrol", a small game, in the two ROM set layouts
  vtrntest.zip              a board test (drag it onto vtrn.exe, or: vtrn.exe roms\vtrntest.zip)
To play your own set, put your vtrndk.zip or vtrnkod.zip into the roms folder.

Keys: 5 coin, 1/2 start, arrows move, Z fire, X bomb (player 2: W A S D, F, G; 9 service);
P pause, F2 reset, F12 screenshot, M sound, F11 or Alt+Enter fullscreen, Esc leaves fullscreen
or quits; F5 save state, F6 next slot, F7 load state, F8 frame advance, Tab (held) fast-forward,
Backspace (held) rewind. The menu bar holds the same commands, the DIP switches, cheats and the
key configuration window; Help > Keys (키 안내) lists every key.

Settings are kept in vtrnk.ini and screenshots in the screenshots folder beside vtrn.exe.
Command line (for a console window: add --console):
  vtrn.exe [ROMS_FOLDER|ROM_ZIP] [--new|--old] [--mute] [--console]
  vtrn.exe [ROMS_FOLDER|ROM_ZIP] [--new|--old] --headless FRAMES
TEXT
python3 tools/mkzip.py "$OUT" \
  vtrn-win64/vtrn.exe="$EXE" \
  vtrn-win64/README.txt="$stage/README.txt" \
  vtrn-win64/roms/vtrndk.zip=build/roms/vtrndk.zip \
  vtrn-win64/roms/vtrnkod.zip=build/roms/vtrnkod.zip \
  vtrn-win64/roms/vtrntest.zip=build/roms/vtrntest.zip
echo "$OUT: $(stat -c %s "$OUT") bytes, sha256 $(sha256sum "$OUT" | cut -c1-16)"
