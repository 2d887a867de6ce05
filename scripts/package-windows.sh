#!/usr/bin/env bash
# Makes vtrn-win64.zip: vtrn.exe (without debugging data), roms/ with our demo sets and the board
# test set, libretro/ with the libretro core (vtrn_libretro.dll) and its info file, and the
# read-me (Korean then English), in one folder "vtrn-win64". The same inputs give the same bytes
# (fixed time stamps and attributes, members in a fixed order).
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
bash scripts/windows-readme.sh "$stage/README.txt"
python3 tools/mkzip.py "$OUT" \
  vtrn-win64/vtrn.exe="$EXE" \
  vtrn-win64/README.txt="$stage/README.txt" \
  vtrn-win64/roms/vtrndk.zip=build/roms/vtrndk.zip \
  vtrn-win64/roms/vtrnkod.zip=build/roms/vtrnkod.zip \
  vtrn-win64/roms/vtrntest.zip=build/roms/vtrntest.zip \
  vtrn-win64/libretro/vtrn_libretro.dll=build-win-release/libretro/vtrn_libretro.dll \
  vtrn-win64/libretro/vtrn_libretro.info=dist/libretro/vtrn_libretro.info
echo "$OUT: $(stat -c %s "$OUT") bytes, sha256 $(sha256sum "$OUT" | cut -c1-16)"
