#!/usr/bin/env bash
# Builds zlib for WebAssembly from Debian's source package (the version of the installed zlib1g,
# else the newest the lists name that the mirror has), once per machine: a static libz.a and its
# headers in DIR. When DIR's stamp names the same source version, nothing is done.
# Usage: bash scripts/build-zlib-wasm.sh [DIR]   (default $VTRN_ZLIB_WASM or /var/cache/vtrn/zlib-wasm)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEST=${1:-${VTRN_ZLIB_WASM:-/var/cache/vtrn/zlib-wasm}}

INSTALLED=$(dpkg-query -W -f='${source:Version}' zlib1g 2>/dev/null || true)
if [ -n "$INSTALLED" ] && [ -f "$DEST/stamp" ] && [ "$(cat "$DEST/stamp")" = "zlib $INSTALLED emcc" ]; then
  exit 0
fi
bash "$ROOT/scripts/enable-deb-src.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vtrn-zlib.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The newest version the lists name can be missing on the mirror (a security update whose files
# are elsewhere): every version is tried, the installed one first. apt-get checks the signed
# source description and the archives' checksums.
ALL=$(apt-cache showsrc zlib | awk '/^Version:/ { print $2 }' | sort -u -r -V)
VERSION=""
for v in $INSTALLED $ALL; do
  if (cd "$WORK" && apt-get source -qq "zlib=$v" >>"$WORK/source.log" 2>&1); then VERSION=$v; break; fi
done
if [ -z "$VERSION" ]; then
  tail -20 "$WORK/source.log" >&2
  echo "error: cannot fetch zlib's source package (deb-src enabled? see scripts/enable-deb-src.sh)" >&2
  exit 1
fi
SRC=$(find "$WORK" -maxdepth 1 -type d -name 'zlib-*' | head -1)
rm -rf "$DEST.new"
# zlib's configure takes CC, AR and RANLIB from emconfigure; it has no install-static target, and
# make install after --static installs only the static library.
(cd "$SRC" && emconfigure ./configure --static --prefix="$DEST.new" >"$WORK/configure.log" 2>&1 &&
  emmake make -j"${VTRN_JOBS:-4}" libz.a >"$WORK/make.log" 2>&1 && emmake make install >"$WORK/install.log" 2>&1) ||
  { tail -20 "$WORK"/*.log >&2; echo "error: zlib did not build with emcc" >&2; exit 1; }
# The stamp names the installed zlib1g (what the check above compares); the source used is beside it.
echo "zlib $INSTALLED emcc" >"$DEST.new/stamp"
echo "$VERSION" >"$DEST.new/source-version"
rm -rf "$DEST"
mv "$DEST.new" "$DEST"
echo "zlib $VERSION for WebAssembly in $DEST"
