#!/usr/bin/env bash
# The run the browser test recorded in the page ("save a recording"), replayed in the desktop build
# with --verify: a phone's recording must replay on the desktop to the same state hashes. Run after
# tools/web/test.sh's browser test and a release build. The desktop build is
# build/release/bin/tovren, or $TOVREN_NATIVE. Exit code 1 when it does not replay as recorded.
set -euo pipefail
cd "$(dirname "$0")/../.."
echo "== web: the browser's recording replayed by the desktop build" >&2
native=${TOVREN_NATIVE:-build/release/bin/tovren}
recording=build/web/test-shots/browser-run.rec
if [ ! -x "$native" ]; then
  echo "tovren: no desktop build at $native to replay the browser's recording; build it first (cmake --build --preset release)" >&2
  exit 1
fi
if [ ! -f "$recording" ]; then
  echo "tovren: the browser test saved no recording ($recording)" >&2
  exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
if HOME="$home" XDG_DATA_HOME="$home/data" "$native" --headless --replay "$recording" --verify; then
  echo "tovren: the recording made in the browser replays in the desktop build as recorded" >&2
else
  echo "tovren: the recording made in the browser does not replay in the desktop build (kept in $recording)" >&2
  exit 1
fi
