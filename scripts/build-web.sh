#!/usr/bin/env bash
# Builds the web page into build-web/site/: the module (vtrn.js, vtrn.wasm) made with Debian's
# Emscripten against zlib from Debian's source package, the page's own files, our demo ROM sets
# (from the native build), the app manifest, the icons and the offline service worker.
# Installs what it needs (once). Serve the folder with scripts/serve-web.sh or any static host.
# Usage: bash scripts/build-web.sh [NATIVE_BUILD_DIR]   (default build; its ROM sets are bundled)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
NATIVE=${1:-$ROOT/build}
OUT=$ROOT/build-web
SITE=$OUT/site
JOBS=${VTRN_JOBS:-$(nproc)}

bash "$ROOT/scripts/install-deps.sh"
# Emscripten's JS optimiser needs Debian's node-acorn, which a Node.js from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
ZLIB=${VTRN_ZLIB_WASM:-/var/cache/vtrn/zlib-wasm}
bash "$ROOT/scripts/build-zlib-wasm.sh" "$ZLIB"

# The demo sets come from the native build (they are built with SDCC there).
if [ ! -f "$NATIVE/roms/vtrndk.zip" ]; then
  [ -f "$NATIVE/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$NATIVE" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$NATIVE" -j"$JOBS" --target vtrn_roms
fi

# The log below goes into the output folder, which a fresh checkout does not have yet.
mkdir -p "$OUT"
emcmake cmake -S "$ROOT" -B "$OUT/cmake" -DCMAKE_BUILD_TYPE=Release -DZLIB_LIBRARY="$ZLIB/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$ZLIB/include" -DVTRN_TESTS=OFF -DVTRN_BENCH=OFF -DVTRN_FRONTEND=OFF >"$OUT/cmake.log" 2>&1 ||
  { cat "$OUT/cmake.log"; exit 1; }
cmake --build "$OUT/cmake" -j"$JOBS" --target vtrn_web

rm -rf "$SITE.new"
mkdir -p "$SITE.new/sets" "$SITE.new/icons"
PAGE=$ROOT/src/hosts/web/page
cp -r "$PAGE/index.html" "$PAGE/vtrn.css" "$PAGE/audio-worklet.js" "$PAGE/manifest.webmanifest" "$PAGE/js" "$SITE.new/"
cp "$OUT/cmake/module/vtrn.js" "$OUT/cmake/module/vtrn.wasm" "$SITE.new/"
cp "$NATIVE"/roms/vtrndk.zip "$NATIVE"/roms/vtrnkod.zip "$NATIVE"/roms/vtrntest.zip "$SITE.new/sets/"
python3 "$ROOT/tools/icon.py" "$SITE.new/icons" 32 192 512 >/dev/null
# The service worker keeps every file of the site; its cache is named after their contents.
FILES=$(cd "$SITE.new" && find . -type f ! -name sw.js | sed 's|^\./||' | sort)
VERSION=$(cd "$SITE.new" && echo "$FILES" | xargs sha256sum | sha256sum | cut -c1-16)
LIST=$(echo "$FILES" | sed 's/.*/"&"/' | paste -sd, -)
sed -e "s|@VERSION@|$VERSION|" -e "s|@FILES@|\"./\",$LIST|" "$PAGE/sw.js" >"$SITE.new/sw.js"
rm -rf "$SITE"
mv "$SITE.new" "$SITE"
wasm=$(gzip -9 -c "$SITE/vtrn.wasm" | wc -c)
js=$(gzip -9 -c "$SITE/vtrn.js" | wc -c)
echo "web page in $SITE (vtrn.wasm + vtrn.js: $((wasm + js)) bytes gzipped)"
