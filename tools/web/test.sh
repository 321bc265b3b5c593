#!/usr/bin/env bash
# The web part of ./test: builds the web game and its unit tests (their libraries once), runs the unit tests
# that need no window under node, and the browser test in headless Chromium. Exit code 1 on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/web/setup.sh
tovren_web_build --target tovren_web_suite
export NODE_PATH
NODE_PATH="$(tovren_web_node_modules):/usr/share/nodejs"
status=0
echo "== web: unit tests under node" >&2
ctest --test-dir build/web -j "$(tovren_web_jobs)" --output-on-failure || status=1
echo "== web: browser test" >&2
# One more run when the first fails, said loudly: a software-rendered browser on a loaded machine
# can miss a frame deadline; a second failure is a failure.
if ! node tools/web/browser_test.js build/web; then
  echo "tovren: the browser test failed; running it once more to tell a fault from a stall" >&2
  node tools/web/browser_test.js build/web || status=1
fi
exit $status
