#!/usr/bin/env bash
# The web part of ./test: builds the web version (its libraries once), runs the game's unit tests
# that need no window under node (and the golden runs, recorded by the desktop build, replayed in the
# web build), the browser test in headless Chromium, and replays the run the browser test recorded
# in the page ("save a recording") in the desktop build with --verify: both directions. Exit code 1
# on any failure. The desktop build is build/release/bin/tovren (./test builds it first), or
# $TOVREN_NATIVE.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/web/setup.sh
tovren_web_build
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
echo "== web: the browser's recording replayed by the desktop build" >&2
native=${TOVREN_NATIVE:-build/release/bin/tovren}
recording=build/web/test-shots/browser-run.rec
if [ ! -x "$native" ]; then
  echo "tovren: no desktop build at $native to replay the browser's recording; build it first (cmake --build --preset release)" >&2
  status=1
elif [ ! -f "$recording" ]; then
  echo "tovren: the browser test saved no recording ($recording)" >&2
  status=1
else
  home=$(mktemp -d)
  if HOME="$home" XDG_DATA_HOME="$home/data" "$native" --headless --replay "$recording" --verify; then
    echo "tovren: the recording made in the browser replays in the desktop build as recorded" >&2
  else
    echo "tovren: the recording made in the browser does not replay in the desktop build (kept in $recording)" >&2
    status=1
  fi
  rm -rf "$home"
fi
exit $status
