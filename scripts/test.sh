#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: a normal build with GCC, then the
# same tests built with Clang under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows
# build under Wine, then the fuzzers. VTRN_JOBS caps the parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${VTRN_JOBS:-$(nproc)}"
# Each stage says when it ended, counted from the start, and the processor time (user, system) its
# finished children have used so far, so a slow stage shows in the log and what the stages would
# take on a machine of fewer cores can be worked out.
TIMES_FILE="$(mktemp)"
trap 'rm -f "$TIMES_FILE"' EXIT
stage_done() {
  times >"$TIMES_FILE"  # the builtin, in this shell: its second line is the children's user and system time
  echo "== $1 done at $SECONDS s (processor time so far: $(tail -1 "$TIMES_FILE"))"
}

bash scripts/install-deps.sh
# The public Z80 test vectors, from Debian's source package, kept outside the checkout.
Z80_TESTS="${VTRN_Z80_TESTS:-/var/cache/vtrn/z80-tests}"
bash scripts/fetch-z80-tests.sh "$Z80_TESTS"
stage_done "installing"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVTRN_WERROR=ON -DVTRN_Z80_TESTS_DIR="$Z80_TESTS"
cmake --build build -j"$JOBS"
stage_done "the build"
# The sound end-to-end checks bring their own busy process; they run alone after the rest.
# Their whole output is shown: the "[audio]" lines say what the machine gave the program and which
# timing checks were judged.
(cd build && ctest --output-on-failure -j"$JOBS" -E '^AudioUnderLoad\.' && ctest --output-on-failure -V -R '^AudioUnderLoad\.')
stage_done "the tests"

# The web page, built with Emscripten and checked in headless Chromium against build/vtrn.
bash scripts/test-web.sh build
stage_done "the web page"

# The second build uses the other compiler, Clang, with AddressSanitizer and UndefinedBehaviorSanitizer:
# C++ leaves some orders open (the arguments of one call) and the two compilers choose differently,
# so the same tests pass under both, and this build's headless runs of our ROM sets must give the
# first build's reports and hashes (the same_as_reference_build test). -O1 without debug
# information keeps it quick; reports still name functions.
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1 \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVTRN_WERROR=ON -DVTRN_SANITIZE=ON -DVTRN_BENCH=OFF \
  -DVTRN_Z80_TESTS_DIR="$Z80_TESTS" -DVTRN_REFERENCE_BUILD="$PWD/build"
cmake --build build-clang -j"$JOBS"
stage_done "the sanitizer build (Clang)"
# The sound checks run alone here too: they judge timing against what the machine gave the program,
# and a parallel run of everything else would take the processors they measure.
# Under the sanitizers: every test but the walks (they run the program in a window and take most
# of a small machine's time there; the GCC stage runs them all), and the comparison of this build's
# headless runs with the GCC build's.
(cd build-clang && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 &&
  ctest --output-on-failure -j"$JOBS" -LE walk && ctest --output-on-failure -R '^same_as_reference_build$')
stage_done "the sanitizer tests"

# The state after 3,000 frames of each demo set, from the Clang build, is the golden one.
bash tests/demo/same_state.sh build/roms build-clang/vtrn

# The Windows program, cross-built and tested under Wine (uses build/ as the reference).
bash scripts/test-windows.sh
stage_done "the Windows part"

if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh 60
  stage_done "fuzzing"
fi
echo "all tests passed"
