#!/usr/bin/env bash
# Cross-builds SDL2 for 64-bit Windows (static library, SDL2main, CMake package files) from
# Debian's source package into a folder kept outside the checkout, once per machine: when the
# folder's stamp names the same SDL2 version and toolchain file, nothing is done.
# Usage: bash scripts/build-win-deps.sh [DEPS_DIR]   (default $VTRN_WIN_DEPS or /var/cache/vtrn/win-deps)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEPS=${1:-${VTRN_WIN_DEPS:-/var/cache/vtrn/win-deps}}
SDL_VERSION=2.26.5+dfsg-1
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
STAMP="sdl2 $SDL_VERSION static; toolchain $(sha256sum "$TOOLCHAIN" | cut -c1-16)"

if [ -f "$DEPS/stamp" ] && [ "$(cat "$DEPS/stamp")" = "$STAMP" ]; then
  exit 0
fi
echo "building SDL2 $SDL_VERSION for Windows into $DEPS (a few minutes, once per machine)"
start=$(date +%s)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vtrn-sdl2.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && apt-get source -qq "libsdl2=$SDL_VERSION" >"$WORK/source.log" 2>&1) ||
  { cat "$WORK/source.log"; echo "error: cannot fetch the source of libsdl2 $SDL_VERSION (deb-src enabled? see scripts/install-windows-deps.sh)" >&2; exit 1; }
SRC=$(find "$WORK" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
rm -rf "$DEPS.new"
nice -n 10 cmake -S "$SRC" -B "$WORK/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DVTRN_WIN_DEPS="$DEPS.new" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS.new" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >"$WORK/configure.log" 2>&1 ||
  { tail -30 "$WORK/configure.log"; exit 1; }
nice -n 10 cmake --build "$WORK/build" -j"$(nproc)" >"$WORK/build.log" 2>&1 || { tail -30 "$WORK/build.log"; exit 1; }
cmake --install "$WORK/build" >"$WORK/install.log" 2>&1 || { tail -30 "$WORK/install.log"; exit 1; }
echo "$STAMP" >"$DEPS.new/stamp"
# Swap in the finished folder only now, so an interrupted build never leaves a stamped half.
rm -rf "$DEPS"
mkdir -p "$(dirname "$DEPS")"
mv "$DEPS.new" "$DEPS"
echo "SDL2 for Windows ready in $(( $(date +%s) - start )) s: $DEPS"
