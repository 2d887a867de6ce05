#!/usr/bin/env bash
# Installs the Debian packages for the Windows cross build (mingw-w64 with POSIX threads, zlib for
# mingw) and for testing it under Wine (wine, Xvfb, xdotool, a Korean font), and enables Debian's
# source packages so that SDL2 can be cross-built from `apt-get source libsdl2`. Safe to run again.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev dpkg-dev
  wine wine64
  xvfb xauth xdotool x11-apps x11-utils imagemagick fonts-nanum zip unzip
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# SDL2's source comes from Debian's source package: enable deb-src once (same mirrors as deb).
bash "$(dirname "$0")/enable-deb-src.sh"

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  echo "installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
