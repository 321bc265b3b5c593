#!/usr/bin/env python3
"""Tunes the levels of tools/make_levels.py against the autopilot, and prints the tables to paste
back into it.

  python3 tools/tune_levels.py          finds, for each level whose proof does not hold for one of the
                                        seeds 1-4, a bridge (run-up, width, height) with which the
                                        careful autopilot (care 1) completes it with every crate and the
                                        careless one (care 0) loses them all and fails: the TUNING table
  python3 tools/tune_levels.py --times  measures each level's careful drive and works out how much
                                        country to add or take away for its target time: LENGTHEN
  python3 tools/tune_levels.py --apart 9 27
                                        for each level named, tries bridges near its own (run-up,
                                        width, height a step or two either way) until the proof holds
                                        and its curve of crates kept differs from every other level's
                                        (the other levels' rows of docs/levels.md, and each other's):
                                        the changed TUNING table
  python3 tools/tune_levels.py --curves 5 8
                                        drives the levels named at each care of the difficulty report
                                        (four seeds each) and prints their curves of crates kept, the
                                        careful time, whether the proof holds and which levels share a
                                        curve (among those named, and with the other levels' rows of
                                        docs/levels.md), to try a course against the others before
                                        running tools/level_report.py

The runs are driven and read, and the curves worked out, by tools/level_report.py's own code, so a
row printed here is the row the report writes for the same content and build.

Run from the repository root after a release build. It rewrites data/ as it goes (run
tools/make_levels.py after pasting the tables).
"""
import argparse
import itertools
import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_report  # noqa: E402
import make_levels  # noqa: E402

SEEDS = range(1, 5)
JOBS = 8  # runs at once (--jobs)
VARIANTS = [dict(runup=r, width=w, height=h) for r, w, h in
            itertools.product((60, 75, 90, 50), (4.6, 4.4, 4.8), (1.6, 1.8, 1.4))]


def run(level, care, seed):
    """(result, crates kept, crates carried, seconds) of one autopilot run, read as the report reads
    it: a run that leaves the truck lying over ("stuck") keeps nothing."""
    return run_of(level_report.drive(level, care, seed))


def run_of(r):
    return (r["result"], r["kept"], r["carried"], r["time"]) if r else ("none", 0, 0, 0.0)


def proved(level):
    for seed in SEEDS:
        gentle, careless = run(level, 1, seed), run(level, 0, seed)
        if not (gentle[0] == "complete" and gentle[1] == gentle[2] and careless[0] == "failed" and careless[1] == 0):
            return False
    return True


def levels():
    """(scene, local level) of every level, in the menu's order."""
    _, scenes = make_levels.outputs()
    return [(name, i) for name, courses in scenes for i in range(len(courses))]


def tune_bridges():
    tried = {}
    for round_ in range(12):
        make_levels.main(quiet=True)
        keys = levels()
        with ThreadPoolExecutor(JOBS) as pool:
            results = list(pool.map(proved, range(1, len(keys) + 1)))
        bad = [lv for lv, ok in zip(range(1, len(keys) + 1), results) if not ok]
        print("round %d: %d of %d proved; not yet: %s" % (round_, len(keys) - len(bad), len(keys), bad), file=sys.stderr)
        if not bad:
            break
        for lv in bad:
            key = keys[lv - 1]
            n = tried.get(key, -1) + 1
            if n >= len(VARIANTS):
                continue
            tried[key] = n
            make_levels.TUNING[key] = VARIANTS[n]
    print("TUNING = {")
    for k in sorted(make_levels.TUNING):
        print("    %r: %r," % (k, make_levels.TUNING[k]))
    print("}")


def tune_times():
    make_levels.main(quiet=True)
    _, scenes = make_levels.outputs()
    courses = [(name, i, c) for name, cs in scenes for i, c in enumerate(cs)]
    with ThreadPoolExecutor(JOBS) as pool:
        times = list(pool.map(lambda n: run(n, 1, 1)[3], range(1, len(courses) + 1)))
    for n, ((name, i, c), t) in enumerate(zip(courses, times), 1):
        target = make_levels.target_time(make_levels.THEMES.index(c.theme), i)
        pace = c.length() / t if t else make_levels.PACE
        extra = make_levels.LENGTHEN.get((name, i), 0.0) + (target - t) * pace
        make_levels.LENGTHEN[(name, i)] = round(extra)
        print("level %2d: %5.1f s, target %5.1f s, %4.0f m at %.2f m/s" % (n, t, target, c.length(), pace),
              file=sys.stderr)
    print("LENGTHEN = {")
    for k in sorted(make_levels.LENGTHEN):
        print("    %r: %r," % (k, make_levels.LENGTHEN[k]))
    print("}")


CARES = level_report.CARES


def measure(wanted):
    """{level: (curve, proved, careful seconds)} of the wanted levels with the content as it is
    now: each driven at each care of the report, four seeds each; the curve worked out as the
    report does, the proof as the test suite checks it."""
    jobs = [(lv, care, seed) for lv in wanted for care in CARES for seed in SEEDS]
    with ThreadPoolExecutor(JOBS) as pool:
        results = dict(zip(jobs, pool.map(lambda j: level_report.drive(*j), jobs)))
    out = {}
    for lv in wanted:
        done = [results[(lv, c, s)] for c in CARES for s in SEEDS if results[(lv, c, s)]]
        carried = max((r["carried"] for r in done), default=0)
        curve = level_report.curve([[results[(lv, c, s)]["kept"] for s in SEEDS if results[(lv, c, s)]]
                                    for c in CARES], carried)
        careful = [run_of(results[(lv, 1.0, s)]) for s in SEEDS]
        careless = [run_of(results[(lv, 0.0, s)]) for s in SEEDS]
        ok = all(r[0] == "complete" and r[1] == r[2] for r in careful) and \
            all(r[0] == "failed" and r[1] == 0 for r in careless)
        times = [r[3] for r in careful if r[0] == "complete"]
        out[lv] = (curve, ok, sum(times) / len(times) if times else 0.0)
    return out


def table_curves(leave_out):
    """The curves docs/levels.md gives the levels not in `leave_out`: {level: curve}."""
    try:
        with open(os.path.join(make_levels.ROOT, "docs", "levels.md"), encoding="utf-8") as f:
            return {lv: row[2] for lv, row in level_report.read_table(f.read())[0].items() if lv not in leave_out}
    except OSError:
        return {}


def curves(wanted):
    """Each wanted level's share of crates kept at each care (mean over the seeds), as the report
    works it out, with its careful time, whether the proof holds for every seed, and the levels
    it shares its curve with."""
    make_levels.main(quiet=True)
    found = measure(wanted)
    table = table_curves(wanted)
    for lv in wanted:
        curve, ok, careful = found[lv]
        alike = sorted([o for o in wanted if o != lv and found[o][0] == curve] +
                       [o for o, c in table.items() if c == curve])
        print("level %2d: %s  careful %5.1f s  %s%s" % (
            lv, " ".join("%.2f" % x for x in curve), careful, "proved" if ok else "NOT PROVED",
            "  same curve as " + ", ".join(map(str, alike)) if alike else ""))


def near(laid):
    """Bridges near `laid`, fewest and smallest changes first: run-up by 8 or 16 m, width by 0.2 m,
    height by 0.1 or 0.2 m."""
    steps = [(r, w, h) for r in (0, 8, -8, 16) for w in (0, -0.2, 0.2) for h in (0, 0.1, -0.1, 0.2)]
    steps.sort(key=lambda d: (sum(1 for x in d if x), abs(d[0]) / 8 + abs(d[1]) / 0.2 + abs(d[2]) / 0.1))
    return [{"runup": laid["runup"] + r, "width": round(laid["width"] + w, 2), "height": round(laid["height"] + h, 2)}
            for r, w, h in steps if (r, w, h) != (0, 0, 0)]


def apart(wanted):
    """Tries bridges near each wanted level's own, all the wanted levels at once, until each holds
    the proof with a curve of its own; prints the TUNING table with what was found."""
    keys = levels()
    _, scenes = make_levels.outputs()
    laid = {lv: c.bridge_laid for lv, c in zip(range(1, len(keys) + 1), [c for _, cs in scenes for c in cs])}
    others = table_curves(wanted)
    tries = {lv: near(laid[lv]) for lv in wanted}
    settled = {}
    for round_ in range(max(len(t) for t in tries.values())):
        pending = [lv for lv in wanted if lv not in settled and tries[lv]]
        if not pending:
            break
        for lv in pending:
            make_levels.TUNING[keys[lv - 1]] = tries[lv].pop(0)
        make_levels.main(quiet=True)
        found = measure(pending)
        for lv in pending:
            curve, ok, careful = found[lv]
            taken = list(others.values()) + [c for o, c in settled.items()]
            mine = ok and curve not in taken and all(found[o][0] != curve for o in pending if o != lv)
            print("round %d: level %d with %s: %s, careful %.1f s%s" % (
                round_, lv, make_levels.TUNING[keys[lv - 1]], " ".join("%.2f" % x for x in curve), careful,
                "" if ok else ", NOT PROVED") + (": taken" if mine else ""), file=sys.stderr)
            if mine:
                settled[lv] = curve
    for lv in wanted:
        if lv not in settled:
            print("level %d: no bridge near its own sets it apart; change its course" % lv, file=sys.stderr)
            make_levels.TUNING[keys[lv - 1]] = dict(laid[lv])
    make_levels.main(quiet=True)
    print("TUNING = {")
    for k in sorted(make_levels.TUNING):
        print("    %r: %r," % (k, make_levels.TUNING[k]))
    print("}")


def main():
    global JOBS
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--times", action="store_true", help="tune each level's length for its target time")
    ap.add_argument("--curves", type=int, nargs="+", metavar="LEVEL", help="print these levels' curves of crates kept")
    ap.add_argument("--apart", type=int, nargs="+", metavar="LEVEL",
                    help="find bridges near their own with which these levels hold the proof with curves of their own")
    ap.add_argument("--jobs", type=int, default=JOBS, help="runs at once (default %d)" % JOBS)
    args = ap.parse_args()
    JOBS = args.jobs
    if args.apart:
        apart(args.apart)
    elif args.curves:
        curves(args.curves)
    elif args.times:
        tune_times()
    else:
        tune_bridges()


if __name__ == "__main__":
    main()
