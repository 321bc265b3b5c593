#!/usr/bin/env bash
# The web build's figures, each as a ratio to its goal (at most 1 is within it):
#   the game's .wasm against 4 MB and its data against 3 MB;
#   the autopilot's drive of level 1, headless, in the web build under node against the native
#   build, time per frame, alternating in the same run (goal: at most 2x);
#   the menu's first frame in headless Chromium against 5 s after the page's navigation starts.
# Builds what it measures first (release and web). Usage: tools/web/bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-3}
source tools/setup.sh
source tools/web/setup.sh
tovren_install_dependencies >&2
tovren_build release --target autopilot_drive >&2
tovren_web_build --target tovren_web autopilot_drive >&2
export NODE_PATH
NODE_PATH="$(tovren_web_node_modules):/usr/share/nodejs"

mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }
wasm=$(stat -c %s build/web/tovren.wasm)
data=$(stat -c %s build/web/tovren.data)
wasmgz=$(gzip -9 -c build/web/tovren.wasm | wc -c)
echo "wasm: $(mb "$wasm") ($(mb "$wasmgz") gzipped), $(awk -v a="$wasm" 'BEGIN { printf "%.2f", a / 4194304 }')x of 4 MB"
echo "data: $(mb "$data"), $(awk -v a="$data" 'BEGIN { printf "%.2f", a / 3145728 }')x of 3 MB"

per_frame() { sed -n 's/.* \([0-9.]*\) us per frame.*/\1/p'; }
ratios=()
for r in $(seq "$rounds"); do
  native=$(build/release/bench/autopilot_drive 3 | per_frame)
  web=$(node --no-experimental-fetch build/web/node/autopilot_drive.js 3 | per_frame)
  ratio=$(awk -v w="$web" -v n="$native" 'BEGIN { printf "%.2f", w / n }')
  ratios+=("$ratio")
  echo "drive round $r: native $native us per frame, web (node) $web us per frame: ${ratio}x"
done
page=$(node tools/web/bench_page.js build/web "$rounds" | tee /dev/stderr | sed -n 's/^first_frame_ms //p')
lo=$(printf '%s\n' "${ratios[@]}" | sort -n | head -1)
hi=$(printf '%s\n' "${ratios[@]}" | sort -n | tail -1)
read -r first_lo first_hi <<<"$page"
echo "web: wasm $(awk -v a="$wasm" 'BEGIN { printf "%.2f", a / 4194304 }')x of 4 MB, data $(awk -v a="$data" 'BEGIN { printf "%.2f", a / 3145728 }')x of 3 MB, drive ${lo}-${hi}x native (goal 2x), first frame $(awk -v a="$first_lo" 'BEGIN { printf "%.2f", a / 5000 }')-$(awk -v a="$first_hi" 'BEGIN { printf "%.2f", a / 5000 }')x of 5 s"
