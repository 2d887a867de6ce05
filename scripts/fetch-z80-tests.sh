#!/usr/bin/env bash
# Fetches the public Z80 single-instruction test vectors (z80/tests/tests.in and tests.expected of
# Debian's fuse-emulator source package) into a folder kept outside the checkout, once per
# machine: when the folder's stamp names the same source version, nothing is done. Only those two
# data files are kept.
# Usage: bash scripts/fetch-z80-tests.sh [DIR]   (default $VTRN_Z80_TESTS or /var/cache/vtrn/z80-tests)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEST=${1:-${VTRN_Z80_TESTS:-/var/cache/vtrn/z80-tests}}
VERSION=1.6.0+dfsg1-2
STAMP="fuse-emulator $VERSION z80/tests"

if [ -f "$DEST/stamp" ] && [ "$(cat "$DEST/stamp")" = "$STAMP" ]; then
  exit 0
fi
bash "$ROOT/scripts/enable-deb-src.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vtrn-z80.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# Only the upstream archive is needed (the vectors are upstream's); a missing Debian packaging
# archive on the mirror does not matter, so the result is judged by the archive and its checksum.
(cd "$WORK" && apt-get source --download-only -qq "fuse-emulator=$VERSION" >"$WORK/source.log" 2>&1) || true
DSC="$WORK/fuse-emulator_$VERSION.dsc"
ORIG=$(find "$WORK" -maxdepth 1 -name 'fuse-emulator_*.orig.tar.*' | head -1)
if [ ! -f "$DSC" ] || [ -z "$ORIG" ]; then
  cat "$WORK/source.log"
  echo "error: cannot fetch the source of fuse-emulator $VERSION (deb-src enabled? see scripts/enable-deb-src.sh)" >&2
  exit 1
fi
# The archive's SHA-256 as the source package's description lists it.
WANT=$(awk -v f="$(basename "$ORIG")" '/^Checksums-Sha256:/ { s = 1; next } /^[^ ]/ { s = 0 } s && $3 == f { print $1 }' "$DSC")
GOT=$(sha256sum "$ORIG" | cut -d' ' -f1)
if [ -z "$WANT" ] || [ "$WANT" != "$GOT" ]; then
  echo "error: $(basename "$ORIG") does not match the checksum in $(basename "$DSC")" >&2
  exit 1
fi
tar -xf "$ORIG" -C "$WORK" --wildcards '*/z80/tests/tests.in' '*/z80/tests/tests.expected'
rm -rf "$DEST.new"
mkdir -p "$DEST.new"
cp "$(find "$WORK" -path '*/z80/tests/tests.in' | head -1)" "$DEST.new/tests.in"
cp "$(find "$WORK" -path '*/z80/tests/tests.expected' | head -1)" "$DEST.new/tests.expected"
echo "$STAMP" >"$DEST.new/stamp"
rm -rf "$DEST"
mv "$DEST.new" "$DEST"
echo "Z80 test vectors from fuse-emulator $VERSION in $DEST"
