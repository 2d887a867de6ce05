#!/usr/bin/env bash
# Installs what is needed, builds VTRN and starts it on the roms/ folder beside the program.
# Extra arguments are passed to the program (for example a path to your own ROM set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVTRN_TESTS=OFF -DVTRN_BENCH=OFF
cmake --build build -j"$(nproc)"
exec ./build/vtrn "$@"
