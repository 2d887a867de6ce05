#!/usr/bin/env bash
# Serves the built page (build-web/site) on 127.0.0.1 only and prints its address.
# Usage: bash scripts/serve-web.sh [PORT]   (default 8360)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SITE=$ROOT/build-web/site
PORT=${1:-8360}
[ -f "$SITE/index.html" ] || { echo "no page in $SITE: run scripts/build-web.sh first" >&2; exit 1; }
echo "VTRN: http://127.0.0.1:$PORT/  (Ctrl+C stops)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$SITE"
