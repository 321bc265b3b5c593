#!/usr/bin/env python3
"""The levels' difficulty report: drives every level of the menu's level table many times with the
autopilot (several seeds, and care in steps from 0 to 1) and writes docs/levels.md (per level: route
length, best time, crates kept at each care as mean and spread) and docs/levels.png (a heat map:
one row a level, marked by chapter, one column a care, the colour the share of the crates kept).
Two levels whose curves of crates kept against care come out the same play alike: the report names
them at the end of the table and exits 1, so that one of them is made to differ.

Run from the repository root after a release build:  python3 tools/level_report.py [--seeds N]

--check writes nothing and fails when docs/levels.md is not what the game gives now or names two
levels alike: the levels of the level table, each one's route length and the crates it carries (one
careful drive through every level, seconds), the digest of the level scenes the table was driven on
(a changed course wants the report run again), and no two rows with the same curve. The driven
figures themselves take minutes and are not driven again; the test suite runs the check
(ctest -R Docs).
"""
import argparse
import hashlib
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


def scene_digest():
    """A short digest of the level scenes of the level table, in its order: what the driven figures
    depend on besides the build."""
    menu = load("Menu")
    table = component(find(menu["objects"], lambda o: component(o, "LevelTable")), "LevelTable")
    h = hashlib.sha256()
    for name in table["levelNames"]:
        with open(os.path.join(ROOT, "data", "scenes", name + ".json"), "rb") as f:
            h.update(name.encode() + b"\0" + f.read())
    return h.hexdigest()[:16]


def curve(kept, carried):
    """A level's curve of crates kept against care: at each care the mean share of its crates the
    runs kept, rounded as two levels are compared. `kept` is a list (one entry a care) of the crates
    each run kept."""
    return tuple(round(statistics.mean(k) / carried, 2) if k and carried else 0.0 for k in kept)


def twins(curves):
    """Groups of two or more levels with the same curve, each group in level order: {level: curve}."""
    same = {}
    for lv in sorted(curves):
        same.setdefault(tuple(curves[lv]), []).append(lv)
    return [v for v in same.values() if len(v) > 1]


def twins_text(groups):
    return "; ".join(", ".join(map(str, g)) for g in groups)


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


ROW = re.compile(r"^\| (\d+) \| \d+ \| (\d+) m \| [^|]* \| [^|]* \| (\d+) \|((?: [0-9.]+ ± [0-9.]+ \|)+)\s*$")
SEEDS = re.compile(r"(\d+) seeds at each care")
DIGEST = re.compile(r"<!-- level scenes: ([0-9a-f]+) -->")


def read_table(text):
    """The rows of a written table, {level: (route m, crates, curve)}, the curve read back from the
    cells' means (each a multiple of 1/seeds, written to one decimal), and the content digest it
    names (None when it names none)."""
    seeds = int(SEEDS.search(text).group(1)) if SEEDS.search(text) else 4
    rows = {}
    for line in text.splitlines():
        m = ROW.match(line)
        if not m:
            continue
        crates = int(m.group(3))
        means = [round(float(cell.split("±")[0]) * seeds) / seeds for cell in m.group(4).strip(" |").split(" | ")]
        rows[int(m.group(1))] = (int(m.group(2)), crates, curve([[x] for x in means], crates))
    digest = DIGEST.search(text)
    return rows, digest.group(1) if digest else None


def table_twins(path):
    """0 when no two rows of the table in `path` have the same curve; else 1, naming them."""
    try:
        with open(path, encoding="utf-8") as f:
            rows, _ = read_table(f.read())
    except OSError as e:
        print("level_report: cannot read %s: %s" % (path, e.strerror), file=sys.stderr)
        return 1
    groups = twins({lv: row[2] for lv, row in rows.items()})
    if not groups:
        return 0
    print("level_report: %s: levels with the same curve of crates kept: %s; change one of each group's course "
          "(python3 tools/tune_levels.py --curves N ... tries them) and run tools/level_report.py"
          % (path, twins_text(groups)), file=sys.stderr)
    return 1


def check_inputs(path):
    """0 when the table in `path` lists the levels, routes and crates the game has now and was
    driven on the level scenes there are now; else 1."""
    try:
        with open(path, encoding="utf-8") as f:
            rows, digest = read_table(f.read())
    except OSError as e:
        print("level_report: cannot read %s: %s" % (path, e.strerror), file=sys.stderr)
        return 1
    written = [(lv, row[0], row[1]) for lv, row in sorted(rows.items())]
    lengths = routes()
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([BIN, "--headless", "--data-dir", d, "--autopilot", "1"], capture_output=True,
                             text=True, timeout=600).stdout
    carried = {int(m.group(1)): int(m.group(4)) for m in LINE.finditer(out) if m.group(4)}
    now = [(lv, round(length), carried.get(lv, -1)) for lv, length in enumerate(lengths, 1)]
    if written == now and digest == scene_digest():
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
    if digest != scene_digest():
        print("  the level scenes are not the ones the table was driven on (digest %s written, %s now)"
              % (digest or "none", scene_digest()), file=sys.stderr)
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
        path = os.path.join(ROOT, "docs", "levels.md")
        stale = check_inputs(path)
        sys.exit(table_twins(path) or stale)
    plt = need_matplotlib()
    lengths = routes()
    chapters = chapter_of()
    levels = range(1, len(lengths) + 1)
    jobs = [(lv, care, seed) for lv in levels for care in CARES for seed in range(1, args.seeds + 1)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = dict(zip(jobs, pool.map(lambda j: drive(*j), jobs)))

    rows, curves = [], {}
    for lv in levels:
        cells, runs = [], []
        best = [r["time"] for (l, _, _), r in results.items() if l == lv and r and r["result"] == "complete"]
        carried = max((r["carried"] for (l, _, _), r in results.items() if l == lv and r), default=0)
        for care in CARES:
            kept = [results[(lv, care, s)]["kept"] for s in range(1, args.seeds + 1) if results[(lv, care, s)]]
            mean = statistics.mean(kept) if kept else float("nan")
            spread = statistics.pstdev(kept) if len(kept) > 1 else 0.0
            cells.append("%.1f ± %.1f" % (mean, spread))
            runs.append(kept)
        curves[lv] = curve(runs, carried)
        careful = [r["time"] for (l, c, _), r in results.items() if l == lv and c == 1.0 and r and r["result"] == "complete"]
        rows.append("| %d | %d | %.0f m | %s | %s | %d | %s |" % (
            lv, chapters[lv - 1], lengths[lv - 1], "%.1f s" % statistics.mean(careful) if careful else "–",
            "%.1f s" % min(best) if best else "–", carried, " | ".join(cells)))

    groups = twins(curves)

    md = ["# Levels: how hard each one is", "",
          "Written by `tools/level_report.py`, which drives every level of the level table with the autopilot, "
          "%d seeds at each care (0 is flat out and swerving, 1 is gentle). Crates kept are the mean and the "
          "spread (standard deviation) over the seeds, out of the crates the level's set carries; a failed run "
          "keeps none. The careful time is the mean of the completed runs at care 1, the best time the fastest "
          "completed run at any care." % args.seeds, "",
          "![Share of the crates kept by level and care, chapters marked](levels.png)", "",
          "| level | chapter | route | careful time | best time | crates | " + " | ".join("care %g" % c for c in CARES) + " |",
          "|---|---|---|---|---|---|" + "---|" * len(CARES)] + rows + [""]
    if groups:
        md.append("Levels with the same curve: " + twins_text(groups) + ".")
    else:
        md.append("No two levels have the same curve.")
    md += ["", "<!-- level scenes: %s -->" % scene_digest()]
    with open(os.path.join(ROOT, "docs", "levels.md"), "w") as f:
        f.write("\n".join(md) + "\n")

    heat_map(plt, curves, chapters, args.seeds)
    print("level_report: wrote docs/levels.md and docs/levels.png (%d runs)" % len(jobs), file=sys.stderr)
    if groups:
        print("level_report: levels with the same curve of crates kept: %s; change one of each group's course"
              % twins_text(groups), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
