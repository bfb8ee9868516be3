#!/usr/bin/env bash
# The browser build in headless Chromium. Usage:
#   run-browser-tests.sh build OUTPUT_DIR        builds the browser build (make web, incremental)
#   run-browser-tests.sh run OUTPUT_DIR [GROUP]  serves it on a free port of 127.0.0.1 and runs the
#                                                browser test's GROUP (all groups without one)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:?build or run}
out=${2:-$root/build/web-test}
group=${3:-}
web_dir=${TB_WEB_DIR:-$root/build-web}
deps=${TB_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tank-battle-web}
mkdir -p "$out"

if [ "$what" = build ]; then
  start=$(date +%s)
  make -C "$root" --no-print-directory web WEB_DIR="$web_dir" JOBS="${JOBS:-$(nproc)}" > "$out/make-web.log" 2>&1 \
    || { tail -n 40 "$out/make-web.log"; echo "make web failed (log: $out/make-web.log)"; exit 1; }
  echo "make web: $(( $(date +%s) - start )) s"
  exit 0
fi

log="$out/server${group:+-$group}.log"
python3 "$root/scripts/serve-web.py" --dir "$web_dir" --port 0 --quiet > "$log" 2>&1 &
server=$!
trap 'kill $server 2> /dev/null || true' EXIT
url=
for _ in $(seq 50); do
  url=$(sed -n 's/^serving .* at \(http:[^ ]*\) .*/\1/p' "$log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$log"; echo "the web server did not start"; exit 1; }

NODE_PATH="$deps/node/node_modules" node "$root/tests/web/browser_test.cjs" --url "$url" --out "$out" \
  --chromium "${CHROMIUM:-$(command -v chromium)}" ${group:+--group "$group"}
