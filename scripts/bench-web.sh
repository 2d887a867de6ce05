#!/usr/bin/env bash
# Measures the page beside the native program on this machine (figures, not a test): the native
# busy-board frame (Google Benchmark, bench/board_bench), the busy set's frame in the page (headless
# Chromium), the load time to the first picture, and the module's size gzipped.
# Usage: bash scripts/bench-web.sh [BUILD_DIR] [RUNS]   (defaults: build, 5; the page must be built)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
RUNS=${2:-5}
SITE=$ROOT/build-web/site
BUSY=$BUILD/tests/board/programs/busy/vtrndk.zip
[ -f "$SITE/vtrn.wasm" ] || { echo "no page in $SITE: run scripts/build-web.sh first" >&2; exit 1; }
[ -x "$BUILD/bench/board_bench" ] && [ -f "$BUSY" ] || { echo "build $BUILD with its benchmarks first" >&2; exit 1; }
"$BUILD/bench/board_bench" --benchmark_filter=BM_RunFrameBusyBoard --benchmark_repetitions="$RUNS" \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'median|mean'
node "$ROOT/tests/web/web_bench.mjs" "$SITE" "$BUSY" "$RUNS" 3000
wasm=$(gzip -9 -c "$SITE/vtrn.wasm" | wc -c)
js=$(gzip -9 -c "$SITE/vtrn.js" | wc -c)
echo "size: vtrn.wasm $(stat -c %s "$SITE/vtrn.wasm") bytes ($wasm gzipped), vtrn.js $(stat -c %s "$SITE/vtrn.js") bytes ($js gzipped); together $((wasm + js)) gzipped"
