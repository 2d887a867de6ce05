#!/usr/bin/env bash
# Makes vtrn-win64.zip: vtrn.exe, roms/ with our demo sets and the board test set, libretro/ with
# the libretro core (vtrn_libretro.dll) and its info file, and a short read-me, in one folder
# "vtrn-win64". The same inputs give the same bytes (fixed time stamps and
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
cmake --build build-win-release -j"$(nproc)" --target vtrn vtrn_libretro >build-win-release/build-output.log 2>&1 ||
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

Keys: 5 coin, 1/2 start, arrows move, Z fire, X bomb; P pause, F2 reset, F12 screenshot,
M sound, F11 or Alt+Enter fullscreen, Esc leaves fullscreen or quits. The menu bar holds the
same commands, the DIP switches, cheats and the key configuration window.

Settings are kept in vtrnk.ini and screenshots in the screenshots folder beside vtrn.exe.
Command line (for a console window: add --console):
  vtrn.exe [ROMS_FOLDER|ROM_ZIP] [--new|--old] [--mute] [--console]
  vtrn.exe [ROMS_FOLDER|ROM_ZIP] [--new|--old] --headless FRAMES

RetroArch (or another libretro front end): libretro\vtrn_libretro.dll is the same board as a
core. Put it into RetroArch's cores folder and vtrn_libretro.info into its info folder, then load
roms\vtrndk.zip with it. DIP switches, the ROM mode and cheats are under the core options.
TEXT
python3 tools/mkzip.py "$OUT" \
  vtrn-win64/vtrn.exe="$EXE" \
  vtrn-win64/README.txt="$stage/README.txt" \
  vtrn-win64/roms/vtrndk.zip=build/roms/vtrndk.zip \
  vtrn-win64/roms/vtrnkod.zip=build/roms/vtrnkod.zip \
  vtrn-win64/roms/vtrntest.zip=build/roms/vtrntest.zip \
  vtrn-win64/libretro/vtrn_libretro.dll=build-win-release/libretro/vtrn_libretro.dll \
  vtrn-win64/libretro/vtrn_libretro.info=dist/libretro/vtrn_libretro.info
echo "$OUT: $(stat -c %s "$OUT") bytes, sha256 $(sha256sum "$OUT" | cut -c1-16)"
