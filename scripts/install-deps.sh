#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test VTRN. Safe to run again:
# it only calls apt-get when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  zlib1g-dev libsdl2-dev libimgui-dev libstb-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  sdcc zip unzip python3 python3-pil pngcheck
  xvfb xauth xdotool x11-utils imagemagick fonts-nanum
  desktop-file-utils man-db
  retroarch ffmpeg dbus
  emscripten binaryen node-acorn chromium dpkg-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
