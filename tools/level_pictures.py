#!/usr/bin/env python3
"""How different the levels look: renders the start picture of every level of the menu's level
table (the level started as its button starts it, one second in, 1280x720) and prints, for every
pair of levels, the share of pixels that differ by more than a small tolerance (any colour channel
more than TOLERANCE of 255 apart). Every pair should differ in at least 20 % of the picture, and
every pair from different chapters in at least 35 %; the tool exits 1 naming the pairs that do not.
With --docs it keeps the first level's picture of each chapter as docs/chapter-N.png.

Run from the repository root after a release build:  python3 tools/level_pictures.py [--docs]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_report  # noqa: E402

ROOT = level_report.ROOT
BIN = level_report.BIN
TOLERANCE = 8          # of 255, in any channel
FRAMES = 60            # one second after the level starts
SAME_CHAPTER, OTHER_CHAPTER = 0.20, 0.35


def chapters():
    """The chapter (scene index in the level table) of every level, in the table's order."""
    menu = level_report.load("Menu")
    table = level_report.component(level_report.find(menu["objects"], lambda o: level_report.component(o, "LevelTable")),
                                   "LevelTable")
    return [item["levelIndex"] for item in table["items"]]


def shoot(levels, folder):
    """Start pictures of `levels` (menu numbers) into folder/N.png, in one run of the game."""
    lines = []
    for n in levels:
        lines += [{"cmd": "play", "number": n}, {"cmd": "step", "frames": FRAMES},
                  {"cmd": "screenshot", "file": os.path.join(folder, "%d.png" % n)}]
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run([BIN, "--headless", "--render", "--automation", "--data-dir", d],
                           input="".join(json.dumps(x) + "\n" for x in lines), capture_output=True, text=True,
                           timeout=1800)
    bad = [x for x in r.stdout.splitlines() if '"ok":false' in x]
    if bad:
        sys.exit("level_pictures: the game refused a command: " + bad[0])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--docs", action="store_true", help="keep one picture per chapter as docs/chapter-N.png")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()
    if not os.access(BIN, os.X_OK):
        sys.exit("level_pictures: build the game first (cmake --build --preset release)")
    level_report.need_matplotlib()
    import numpy as np
    from PIL import Image

    chapter = chapters()
    count = len(chapter)
    with tempfile.TemporaryDirectory() as folder:
        groups = [list(range(1 + i, count + 1, args.jobs)) for i in range(args.jobs)]
        with ThreadPoolExecutor(args.jobs) as pool:
            list(pool.map(lambda g: shoot(g, folder), [g for g in groups if g]))
        pictures = [np.asarray(Image.open(os.path.join(folder, "%d.png" % n)).convert("RGB"), dtype=np.int16)
                    for n in range(1, count + 1)]
        if args.docs:
            for c in sorted(set(chapter)):
                first = chapter.index(c) + 1
                shutil.copy(os.path.join(folder, "%d.png" % first), os.path.join(ROOT, "docs", "chapter-%d.png" % (c + 1)))

    apart = np.zeros((count, count))
    for i in range(count):
        for j in range(i + 1, count):
            differs = (np.abs(pictures[i] - pictures[j]).max(axis=2) > TOLERANCE).mean()
            apart[i, j] = apart[j, i] = differs

    print("share of the start picture's pixels that differ (any channel by more than %d of 255), in %%" % TOLERANCE)
    print("     " + "".join("%4d" % (j + 1) for j in range(count)))
    for i in range(count):
        print("%4d " % (i + 1) + "".join("   ." if i == j else "%4.0f" % (100 * apart[i, j]) for j in range(count)))
    same = [(apart[i, j], i, j) for i in range(count) for j in range(i + 1, count) if chapter[i] == chapter[j]]
    other = [(apart[i, j], i, j) for i in range(count) for j in range(i + 1, count) if chapter[i] != chapter[j]]
    faults = []
    for pairs, least, what in ((same, SAME_CHAPTER, "the same chapter"), (other, OTHER_CHAPTER, "different chapters")):
        if not pairs:
            continue
        low = min(pairs)
        print("levels of %s: the closest pair is %d and %d, %.1f %% apart (at least %.0f %% wanted)" %
              (what, low[1] + 1, low[2] + 1, 100 * low[0], 100 * least))
        faults += ["%d and %d (%s): %.1f %%" % (i + 1, j + 1, what, 100 * a) for a, i, j in pairs if a < least]
    if faults:
        print("level_pictures: too alike: " + "; ".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
