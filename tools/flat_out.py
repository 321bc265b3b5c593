#!/usr/bin/env python3
"""Drives every level (or the ones named) the way a player in a hurry does, and prints, per level,
the outcome and the crates kept for each seed, and how many runs were completed with every crate,
with some lost, and failed.

The drive is the autopilot at care 0.5, the difficulty report's middle column: near full throttle,
steering to the route, lifting off for sharp bends, passing slow-down signs as if they were not there. It is not quite that player: it still weaves a
little (an eighth of full lock) and eases off while crates slide on the bed, so on a stretch that
shakes the load it keeps more than a player who holds the throttle down, and a weave now and then
leaves the truck lying over ("stuck").

Run from the repository root after a release build:  python3 tools/flat_out.py [--seeds N] [LEVEL ...]
"""
import argparse
import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_report  # noqa: E402

HURRY = 0.5


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seeds", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("levels", type=int, nargs="*")
    args = ap.parse_args()
    wanted = args.levels or list(range(1, len(level_report.routes()) + 1))
    jobs = [(lv, seed) for lv in wanted for seed in range(1, args.seeds + 1)]
    with ThreadPoolExecutor(args.jobs) as pool:
        runs = dict(zip(jobs, pool.map(lambda j: level_report.drive(j[0], HURRY, j[1]), jobs)))
    tally = {"all kept": 0, "some lost": 0, "failed": 0}
    for lv in wanted:
        cells = []
        for seed in range(1, args.seeds + 1):
            r = runs[(lv, seed)]
            if not r:
                cells.append("none")
                tally["failed"] += 1
                continue
            cells.append("%s %d/%d %.1f s" % (r["result"], r["kept"], r["carried"], r["time"]))
            if r["result"] != "complete":
                tally["failed"] += 1
            elif r["kept"] < r["carried"]:
                tally["some lost"] += 1
            else:
                tally["all kept"] += 1
        print("level %2d: %s" % (lv, " | ".join(cells)))
    print("runs: %d completed with every crate, %d completed with crates lost, %d failed" %
          (tally["all kept"], tally["some lost"], tally["failed"]))


if __name__ == "__main__":
    main()
