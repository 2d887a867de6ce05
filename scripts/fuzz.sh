#!/usr/bin/env bash
# Builds the ZIP reader, save state reader and netplay packet fuzzers with clang, AddressSanitizer and UBSan, and
# runs them at once for about the given number of seconds (default 60) on scratch copies of their seed
# corpora. Exits non-zero on any crash, leak or timeout; the failing input is kept in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
JOBS="${VTRN_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVTRN_FUZZ=ON -DVTRN_SANITIZE=ON -DVTRN_TESTS=OFF -DVTRN_BENCH=OFF -DVTRN_FRONTEND=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS" --target vtrn_zip_fuzzer vtrn_state_fuzzer vtrn_packet_fuzzer

work="$(mktemp -d)"
state_work="$(mktemp -d)"
packet_work="$(mktemp -d)"
trap 'rm -rf "$work" "$state_work" "$packet_work"' EXIT
cp fuzz/corpus/* "$work/"
cp fuzz/state_corpus/* "$state_work/"
cp fuzz/packet_corpus/* "$packet_work/"
mkdir -p build-fuzz/artifacts

# Both fuzzers run at the same time (one processor each); each one's output is kept in its own
# log and shown whole when it fails, its final figures otherwise.
run_fuzzer() { # name, log, fuzzer arguments...
  local name="$1" log="$2"
  shift 2
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "./build-fuzz/fuzz/$name" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$@" >"$log" 2>&1
}
run_fuzzer vtrn_zip_fuzzer build-fuzz/zip-fuzzer.log -max_len=4096 -dict=fuzz/zip.dict "$work" &
zip_pid=$!
run_fuzzer vtrn_state_fuzzer build-fuzz/state-fuzzer.log -max_len=32768 "$state_work" &
state_pid=$!
run_fuzzer vtrn_packet_fuzzer build-fuzz/packet-fuzzer.log -max_len=8192 "$packet_work" &
packet_pid=$!
failed=0
for job in "zip:$zip_pid" "state:$state_pid" "packet:$packet_pid"; do
  name="${job%%:*}"
  if wait "${job#*:}"; then
    echo "$name fuzzer:"
    grep -E '^(stat::|Done )' "build-fuzz/$name-fuzzer.log" | sed 's/^/  /'
  else
    echo "$name fuzzer FAILED; its output:"
    cat "build-fuzz/$name-fuzzer.log"
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "fuzzing passed (${SECONDS_TO_RUN} s each)"
