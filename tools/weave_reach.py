#!/usr/bin/env python3
"""How far the autopilot strays from the road: drives levels as `tovren --autopilot CARE --level N`
does (the menu's first frame, the autopilot switched on, the level started, so a run goes as the
proof's does), reads the truck's position every few frames over the automation protocol, and
prints for each run its result, the greatest distance of the truck from the level's route and how
near it came to the far scenery (the footprints of the hills, mesas and mountains on the ground).
Whether far scenery can be set back out of the careless weave's reach, or a changed careless
outcome comes from elsewhere, is read off these figures.

Run from the repository root after a release build:
  python3 tools/weave_reach.py [--care 0] [--levels 1-30] [--seeds 1-4] [--jobs 6]
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_report  # noqa: E402

FAR = ("Hill", "Mesa", "Mountain")
EVERY = 5          # frames between two readings
LIMIT = 300 * 60   # frames: the autopilot run's own time limit


def numbers(text):
    """"1-4,7" -> [1, 2, 3, 4, 7]."""
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def road_block(level):
    """The route of level `level` (as the menu numbers them) and its road block's objects."""
    menu = level_report.load("Menu")
    table = level_report.component(level_report.find(menu["objects"], lambda o: level_report.component(o, "LevelTable")),
                                   "LevelTable")
    item = table["items"][level - 1]
    block = level_report.by_path(level_report.load(table["levelNames"][item["levelIndex"]]),
                                 "/Level/RoadBlock%d" % item["localLevel"])
    return level_report.component(block, "LevelRoute")["waypoints"], block.get("children", [])


def drive(level, care, seed):
    """The truck's positions through one run, and the level's last state (None when it never ended)."""
    with tempfile.TemporaryDirectory() as d:
        game = subprocess.Popen([level_report.BIN, "--headless", "--automation", "--seed", str(seed), "--data-dir", d],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def ask(command):
            game.stdin.write(json.dumps(command) + "\n")
            game.stdin.flush()
            return json.loads(game.stdout.readline())

        path, end = [], None
        try:
            for command in ({"cmd": "step"}, {"cmd": "autopilot", "care": care}, {"cmd": "play", "number": level}):
                ask(command)
            for _ in range(LIMIT // EVERY):
                ask({"cmd": "step", "frames": EVERY})
                info = ask({"cmd": "levelInfo"})
                if "truck" in info:
                    path.append(info["truck"]["position"])
                if info.get("finished"):
                    end = info
                    break
            ask({"cmd": "quit"})
        finally:
            game.stdin.close()
            game.wait(timeout=60)
            game.stdout.close()
    return path, end


def off_route(p, route):
    """Metres along the ground from p to the nearest point of the route's polyline."""
    best = math.inf
    for a, b in zip(route, route[1:]):
        dx, dz = b[0] - a[0], b[2] - a[2]
        span = dx * dx + dz * dz
        t = 0.0 if span == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / span))
        best = min(best, math.hypot(p[0] - a[0] - t * dx, p[2] - a[2] - t * dz))
    return best


def footprint_gap(p, o):
    """Metres along the ground from p to the footprint of far object `o` (below 0 inside): a mesa's
    block, or the ellipse where the ground cuts a hill's or mountain's ellipsoid."""
    x0, y0, z0 = o["transform"]["position"]
    yaw = math.radians(o["transform"].get("rotation", [0, 0, 0])[1])
    size = next(c["size"] for c in o["components"] if c["type"] == "MeshRenderer")
    dx, dz = p[0] - x0, p[2] - z0
    x, z = dx * math.cos(yaw) - dz * math.sin(yaw), dx * math.sin(yaw) + dz * math.cos(yaw)
    if o["name"] == "Mesa":
        ox, oz = abs(x) - size[0] / 2, abs(z) - size[2] / 2
        return math.hypot(max(ox, 0.0), max(oz, 0.0)) if ox > 0 or oz > 0 else max(ox, oz)
    cut = math.sqrt(max(0.0, 1 - (2 * y0 / size[1]) ** 2))
    r = math.hypot(x / (cut * size[0] / 2), z / (cut * size[2] / 2))
    return math.hypot(x, z) * (1 - 1 / r) if r > 0 else -cut * min(size[0], size[2]) / 2


def measure(job):
    level, care, seed = job
    path, end = drive(level, care, seed)
    route, objects = road_block(level)
    far = [o for o in objects if o["name"] in FAR]
    stray = max((off_route(p, route) for p in path), default=math.nan)
    near = min(((footprint_gap(p, o), o["name"]) for o in far for p in path[::2]), default=(math.nan, "none"))
    return job, end, stray, near


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--care", type=float, default=0.0)
    ap.add_argument("--levels", default="1-30")
    ap.add_argument("--seeds", default="1-4")
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args()
    if not os.access(level_report.BIN, os.X_OK):
        sys.exit("weave_reach: build the game first (cmake --build --preset release)")
    jobs = [(lv, args.care, s) for lv in numbers(args.levels) for s in numbers(args.seeds)]
    worst, nearest = 0.0, (math.inf, "none", None)
    with ThreadPoolExecutor(args.jobs) as pool:
        for (lv, _, seed), end, stray, near in pool.map(measure, jobs):
            kept = "%d crates kept" % end["crates"] if end else "did not end"
            print("level %2d seed %d: %s, at most %.1f m off the route, %.1f m from the nearest %s"
                  % (lv, seed, kept, stray, near[0], near[1].lower()), flush=True)
            worst = max(worst, stray)
            if near[0] < nearest[0]:
                nearest = (near[0], near[1].lower(), lv)
    print("weave_reach: care %g, %d runs: at most %.1f m off the route; nearest far scenery %.1f m (a %s of level %s)"
          % (args.care, len(jobs), worst, nearest[0], nearest[1], nearest[2]))


if __name__ == "__main__":
    main()
