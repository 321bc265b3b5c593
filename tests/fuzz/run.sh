#!/usr/bin/env bash
# A longer fuzz run of one target: tests/fuzz/run.sh automation|scene [seconds] [build folder] [seed]
# (defaults: 600 s, build/release, seed 1). The seeds in tests/fuzz/corpus/ are read, never changed.
# A crashing input is written to <build>/fuzz/crashes/ and the run fails; run that input again alone
# with <build>/fuzz/bin/fuzz_<target> --run FILE.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=${1:?usage: run.sh automation|scene [seconds] [build folder] [seed]}
seconds=${2:-600}
build=${3:-$here/../../build/release}
seed=${4:-1}
bin="$build/fuzz/bin/fuzz_$target"
[ -x "$bin" ] || { echo "run.sh: $bin is not built (cmake --build --preset release builds it)" >&2; exit 1; }
mkdir -p "$build/fuzz/crashes"
exec "$bin" --seconds "$seconds" --seed "$seed" --crashes "$build/fuzz/crashes" "$here/corpus/$target" "$here/json.dict"
