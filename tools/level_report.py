#!/usr/bin/env python3
"""The levels' difficulty report: drives every level of the menu's level table many times with the
autopilot (several seeds, and care in steps from 0 to 1) and writes docs/levels.md (per level: route
length, best time, crates kept at each care as mean and spread) and docs/levels.png (a heat map:
one row a level, marked by chapter, one column a care, the colour the share of the crates kept). Levels whose curves come out the same are named at
the end of the table, so that one of them can be made to differ.

Run from the repository root after a release build:  python3 tools/level_report.py [--seeds N]

--check writes nothing and fails when the table's inputs in docs/levels.md are not what the game
gives now: the levels of the level table, each one's route length and the crates it carries (one
careful drive through every level, seconds). The driven figures themselves take minutes and are not
checked; the test suite runs the check (ctest -R Docs).
"""
import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The test suite names the game it built; by hand it is the release build's.
BIN = os.environ.get("TOVREN_BIN") or os.path.join(ROOT, "build", "release", "bin", "tovren")
CARES = [0.0, 0.25, 0.5, 0.75, 1.0]
LINE = re.compile(r"level (\d+): ([a-z ]+?)(?: \([^)]*\))?(?:, (\d+) of (\d+) crates kept, ([0-9.]+) s)?$", re.M)


def need_matplotlib():
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        # Debian's package serves Debian's interpreter: install it there and carry on in that one.
        print("level_report: python3-matplotlib (tools/setup.sh)", file=sys.stderr)
        subprocess.run(["bash", "-c", "source tools/setup.sh && tovren_install_report_dependencies"], cwd=ROOT,
                       check=True)
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.access(system, os.X_OK):
            os.execv(system, [system] + sys.argv)
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    return plt


def load(name):
    with open(os.path.join(ROOT, "data", "scenes", name + ".json")) as f:
        return json.load(f)


def find(objects, pred):
    for o in objects:
        if pred(o):
            return o
        hit = find(o.get("children", []), pred)
        if hit:
            return hit
    return None


def component(o, kind):
    return next((c for c in o.get("components", []) if c.get("type") == kind), None)


def by_path(scene, path):
    objects = scene["objects"]
    o = None
    for part in path.strip("/").split("/"):
        o = next(x for x in objects if x.get("name") == part)
        objects = o.get("children", [])
    return o


def routes():
    """Route length of every level of the level table, in its order (metres along the ground)."""
    menu = load("Menu")
    table = component(find(menu["objects"], lambda o: component(o, "LevelTable")), "LevelTable")
    scenes = {}
    out = []
    for item in table["items"]:
        name = table["levelNames"][item["levelIndex"]]
        scene = scenes.setdefault(name, load(name))
        manager = component(find(scene["objects"], lambda o: component(o, "LevelManager")), "LevelManager")
        local = item["localLevel"]
        holder = by_path(scene, manager["roadBlocks"][local]["object"])
        route = component(holder, "LevelRoute")
        if route is None:
            entry = manager["levels"][min(local, len(manager["levels"]) - 1)]
            route = component(by_path(scene, manager["spawnPoints"][entry // 10]["object"]), "LevelRoute")
        pts = route["waypoints"] if route else []
        out.append(sum(math.hypot(b[0] - a[0], b[2] - a[2]) for a, b in zip(pts, pts[1:])))
    return out


def chapter_of():
    """The chapter (1, 2, ...) of every level of the level table: the scene it is in, in the table's order."""
    menu = load("Menu")
    table = component(find(menu["objects"], lambda o: component(o, "LevelTable")), "LevelTable")
    return [item["levelIndex"] + 1 for item in table["items"]]


def heat_map(plt, curves, chapters, seeds):
    """docs/levels.png: one row a level, one column a care, the colour the share of crates kept;
    a line and a label between chapters."""
    levels = sorted(curves)
    grid = [curves[lv] for lv in levels]
    fig, ax = plt.subplots(figsize=(6.4, 0.26 * len(levels) + 1.6), dpi=110)
    image = ax.imshow(grid, cmap="RdYlGn", vmin=0.0, vmax=1.0, aspect="auto", interpolation="nearest")
    for r, row in enumerate(grid):
        for c, v in enumerate(row):
            ax.text(c, r, "%.0f" % (100 * v), ha="center", va="center", fontsize=6.5,
                    color="black" if 0.25 < v < 0.85 else "white")
    ax.set_xticks(range(len(CARES)))
    ax.set_xticklabels(["%g" % c for c in CARES])
    ax.set_xlabel("care (0 flat out and swerving, 1 gentle)")
    ax.set_yticks(range(len(levels)))
    ax.set_yticklabels(["level %d" % lv for lv in levels], fontsize=7)
    starts = [i for i, lv in enumerate(levels) if i == 0 or chapters[lv - 1] != chapters[levels[i - 1] - 1]]
    for k, i in enumerate(starts):
        if i:
            ax.axhline(i - 0.5, color="black", linewidth=1.6)
        end = starts[k + 1] if k + 1 < len(starts) else len(levels)
        ax.text(len(CARES) - 0.4, (i + end - 1) / 2, "chapter %d" % chapters[levels[i] - 1], rotation=90,
                ha="left", va="center", fontsize=8)
    bar = fig.colorbar(image, ax=ax, pad=0.09, fraction=0.05)
    bar.set_label("share of the crates kept (mean over %d seeds)" % seeds, fontsize=8)
    ax.set_title("Crates kept, by level and care", fontsize=10)
    fig.tight_layout()
    fig.savefig(os.path.join(ROOT, "docs", "levels.png"))


def drive(level, care, seed):
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([BIN, "--headless", "--seed", str(seed), "--data-dir", d, "--autopilot", str(care),
                              "--level", str(level)], capture_output=True, text=True, timeout=600).stdout
    m = LINE.search(out)
    if not m or m.group(3) is None:
        return None
    # A truck left lying over delivers nothing: the player has to restart, so it counts as none kept.
    kept = 0 if m.group(2) == "stuck" else int(m.group(3))
    return {"result": m.group(2), "kept": kept, "carried": int(m.group(4)), "time": float(m.group(5))}


ROW = re.compile(r"^\| (\d+) \| \d+ \| (\d+) m \| [^|]* \| [^|]* \| (\d+) \|")


def check_inputs(path):
    """0 when the table in `path` lists the levels, routes and crates the game has now; else 1."""
    try:
        with open(path, encoding="utf-8") as f:
            written = [tuple(map(int, m.groups())) for m in map(ROW.match, f) if m]
    except OSError as e:
        print("level_report: cannot read %s: %s" % (path, e.strerror), file=sys.stderr)
        return 1
    lengths = routes()
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([BIN, "--headless", "--data-dir", d, "--autopilot", "1"], capture_output=True,
                             text=True, timeout=600).stdout
    carried = {int(m.group(1)): int(m.group(4)) for m in LINE.finditer(out) if m.group(4)}
    now = [(lv, round(length), carried.get(lv, -1)) for lv, length in enumerate(lengths, 1)]
    if written == now:
        print("level_report: the table's inputs in %s are what the game gives now" % path, file=sys.stderr)
        return 0
    print("level_report: %s is stale; run tools/level_report.py and commit docs/levels.md and docs/levels.png"
          % path, file=sys.stderr)
    if len(written) != len(now):
        print("  the table lists %d levels, the level table has %d" % (len(written), len(now)), file=sys.stderr)
    for w, n in zip(written, now):
        if w != n:
            print("  level %d: %d m and %d crates written, %d m and %d crates now" % (n[0], w[1], w[2], n[1], n[2]),
                  file=sys.stderr)
    return 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seeds", type=int, default=4, help="runs per level and care (default 4)")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when the table's inputs are stale")
    args = ap.parse_args()
    if not os.access(BIN, os.X_OK):
        sys.exit("level_report: build the game first (cmake --build --preset release)")
    if args.check:
        sys.exit(check_inputs(os.path.join(ROOT, "docs", "levels.md")))
    plt = need_matplotlib()
    lengths = routes()
    chapters = chapter_of()
    levels = range(1, len(lengths) + 1)
    jobs = [(lv, care, seed) for lv in levels for care in CARES for seed in range(1, args.seeds + 1)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = dict(zip(jobs, pool.map(lambda j: drive(*j), jobs)))

    rows, curves = [], {}
    for lv in levels:
        cells, curve = [], []
        best = [r["time"] for (l, _, _), r in results.items() if l == lv and r and r["result"] == "complete"]
        carried = max((r["carried"] for (l, _, _), r in results.items() if l == lv and r), default=0)
        for care in CARES:
            kept = [results[(lv, care, s)]["kept"] for s in range(1, args.seeds + 1) if results[(lv, care, s)]]
            mean = statistics.mean(kept) if kept else float("nan")
            spread = statistics.pstdev(kept) if len(kept) > 1 else 0.0
            cells.append("%.1f ± %.1f" % (mean, spread))
            curve.append(mean / carried if carried else 0.0)
        curves[lv] = curve
        careful = [r["time"] for (l, c, _), r in results.items() if l == lv and c == 1.0 and r and r["result"] == "complete"]
        rows.append("| %d | %d | %.0f m | %s | %s | %d | %s |" % (
            lv, chapters[lv - 1], lengths[lv - 1], "%.1f s" % statistics.mean(careful) if careful else "–",
            "%.1f s" % min(best) if best else "–", carried, " | ".join(cells)))

    same = {}
    for lv, c in curves.items():
        same.setdefault(tuple(round(x, 2) for x in c), []).append(lv)
    twins = [v for v in same.values() if len(v) > 1]

    md = ["# Levels: how hard each one is", "",
          "Written by `tools/level_report.py`, which drives every level of the level table with the autopilot, "
          "%d seeds at each care (0 is flat out and swerving, 1 is gentle). Crates kept are the mean and the "
          "spread (standard deviation) over the seeds, out of the crates the level's set carries; a failed run "
          "keeps none. The careful time is the mean of the completed runs at care 1, the best time the fastest "
          "completed run at any care." % args.seeds, "",
          "![Share of the crates kept by level and care, chapters marked](levels.png)", "",
          "| level | chapter | route | careful time | best time | crates | " + " | ".join("care %g" % c for c in CARES) + " |",
          "|---|---|---|---|---|---|" + "---|" * len(CARES)] + rows + [""]
    if twins:
        md.append("Levels with the same curve: " + "; ".join(", ".join(map(str, t)) for t in twins) + ".")
    else:
        md.append("No two levels have the same curve.")
    with open(os.path.join(ROOT, "docs", "levels.md"), "w") as f:
        f.write("\n".join(md) + "\n")

    heat_map(plt, curves, chapters, args.seeds)
    print("level_report: wrote docs/levels.md and docs/levels.png (%d runs)" % len(jobs), file=sys.stderr)
    if twins:
        print("level_report: same curve: " + "; ".join(", ".join(map(str, t)) for t in twins), file=sys.stderr)


if __name__ == "__main__":
    main()
