#!/usr/bin/env bash
# The Windows part of the test command: installs the cross compiler and Wine, builds SDL2 for
# Windows once per machine (kept outside the checkout), cross-builds vtrn.exe into build-win/
# (a test build: it also reads the OpenGL frame back after each screenshot) and runs its tests
# under Wine on a private X display. Needs the native build in build/ (its
# ROM sets and its headless reports are the reference).
# Env: VTRN_WIN_DEPS (default /var/cache/vtrn/win-deps), VTRN_WINE_DISPLAY (default :161).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${VTRN_JOBS:-$(nproc)}"
start=$SECONDS

bash scripts/install-windows-deps.sh
bash scripts/build-win-deps.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p build-win
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVTRN_TESTS=OFF -DVTRN_BENCH=OFF -DVTRN_GL_READBACK=ON "${launcher[@]}" >build-win/configure-output.log 2>&1 ||
  { cat build-win/configure-output.log; exit 1; }
cmake --build build-win -j"$JOBS"
echo "Windows build: $((SECONDS - start)) s"

bash tests/windows/run_tests.sh build-win build
echo "Windows part: $((SECONDS - start)) s"
