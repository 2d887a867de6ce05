#!/usr/bin/env bash
# Builds the ZIP reader and save state reader fuzzers with clang, AddressSanitizer and UBSan, and
# runs each for about the given number of seconds (default 60) on a scratch copy of its seed
# corpus. Exits non-zero on any crash, leak or timeout; the failing input is kept in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
JOBS="$(nproc)"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVTRN_FUZZ=ON -DVTRN_SANITIZE=ON -DVTRN_TESTS=OFF -DVTRN_BENCH=OFF -DVTRN_FRONTEND=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS" --target vtrn_zip_fuzzer vtrn_state_fuzzer

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/* "$work/"
mkdir -p build-fuzz/artifacts
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./build-fuzz/fuzz/vtrn_zip_fuzzer -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -dict=fuzz/zip.dict -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$work"

state_work="$(mktemp -d)"
trap 'rm -rf "$work" "$state_work"' EXIT
cp fuzz/state_corpus/* "$state_work/"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./build-fuzz/fuzz/vtrn_state_fuzzer -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -max_len=32768 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$state_work"
echo "fuzzing passed (${SECONDS_TO_RUN} s each)"
