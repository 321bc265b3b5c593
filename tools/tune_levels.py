#!/usr/bin/env python3
"""Finds, for each level whose proof does not hold, a bridge (run-up, length, width, height) with
which the careful autopilot (care 1) completes it with every crate and the careless one (care 0)
loses them all and fails. Prints the TUNING table for tools/make_levels.py.

Run from the repository root after a release build:  python3 tools/tune_levels.py
"""
import itertools
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402

BIN = os.path.join("build", "release", "bin", "tovren")
VARIANTS = [dict(runup=r, width=w, height=h) for r, w, h in
            itertools.product((60, 75, 90, 50), (4.6, 4.4, 4.8), (1.6, 1.8, 1.4))]


def run(level, care):
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([BIN, "--headless", "--autopilot", str(care), "--level", str(level), "--data-dir", d],
                             capture_output=True, text=True, timeout=300).stdout
    return out.strip()


def proved(level):
    gentle, careless = run(level, 1), run(level, 0)
    words = gentle.split()
    ok1 = "complete" in gentle and words[3] == words[5]
    ok0 = "failed" in careless
    return ok1 and ok0, gentle, careless


def main():
    tried = {}
    for round_ in range(12):
        make_levels.main(quiet=True)
        with ThreadPoolExecutor(8) as pool:
            results = list(pool.map(proved, range(1, 21)))
        bad = [lv for lv, r in zip(range(1, 21), results) if not r[0]]
        print("round %d: %d of 20 proved; not yet: %s" % (round_, 20 - len(bad), bad), file=sys.stderr)
        if not bad:
            break
        for lv in bad:
            key = ("level_builder_1" if lv <= 10 else "level_builder_2", (lv - 1) % 10)
            n = tried.get(key, -1) + 1
            if n >= len(VARIANTS):
                continue
            tried[key] = n
            make_levels.TUNING[key] = VARIANTS[n]
    print("TUNING = {")
    for k in sorted(make_levels.TUNING):
        print("    %r: %r," % (k, make_levels.TUNING[k]))
    print("}")


if __name__ == "__main__":
    main()
