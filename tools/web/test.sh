#!/usr/bin/env bash
# The web part of ./test: builds the web game and its unit tests (their libraries once), runs the unit
# tests that need no window under node (and the golden runs, recorded by the desktop build, replayed
# in the web build), the browser test in headless Chromium, and replays the run the browser test
# recorded in the page ("save a recording") in the desktop build with --verify: both directions.
# Exit code 1 on any failure. The desktop build is build/release/bin/tovren (./test builds it first),
# or $TOVREN_NATIVE; with TOVREN_WEB_NATIVE_REPLAY=later that last step is left to the caller
# (tools/web/replay_browser_run.sh), for a ./test whose desktop build is still being made beside it.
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
if [ "${TOVREN_WEB_NATIVE_REPLAY:-now}" != later ]; then
  tools/web/replay_browser_run.sh || status=1
fi
exit $status
