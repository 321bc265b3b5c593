#!/usr/bin/env python3
"""The far scenery as the built game plays it: a truck that leaves the road at a level's start and
is steered straight at the nearest far mountain, mesa or hill stops at the mountain's or mesa's
face, where it is drawn, and drives up the hill. Headless, over the automation protocol."""
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import level_report  # noqa: E402

BIN = level_report.BIN
STEPS = 240       # steering decisions, ten frames apart: 40 s of game time
THROTTLE = 0.6    # slow enough for the crates to stay on over the verge


def road_block(level):
    """The start of level `level` (as the menu numbers them) and its road block's objects."""
    menu = level_report.load("Menu")
    table = level_report.component(level_report.find(menu["objects"], lambda o: level_report.component(o, "LevelTable")),
                                   "LevelTable")
    item = table["items"][level - 1]
    scene = level_report.load(table["levelNames"][item["levelIndex"]])
    block = level_report.by_path(scene, "/Level/RoadBlock%d" % item["localLevel"])
    return level_report.component(block, "LevelRoute")["waypoints"][0], block["children"]


def nearest(level, name):
    """The far object called `name` nearest the level's start: (centre, yaw in radians, drawn size)."""
    start, objects = road_block(level)
    o = min((o for o in objects if o["name"] == name),
            key=lambda o: math.hypot(o["transform"]["position"][0] - start[0], o["transform"]["position"][2] - start[2]))
    size = next(c["size"] for c in o["components"] if c["type"] == "MeshRenderer")
    return o["transform"]["position"], math.radians(o["transform"].get("rotation", [0, 0, 0])[1]), size


def drive_at(level, target):
    """Starts the level, then steers the truck at `target` (x, z) with the throttle held: the
    truck's positions, one a steering decision."""
    with tempfile.TemporaryDirectory() as d:
        game = subprocess.Popen([BIN, "--headless", "--automation", "--data-dir", d], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def ask(command):
            game.stdin.write(json.dumps(command) + "\n")
            game.stdin.flush()
            reply = json.loads(game.stdout.readline())
            if not reply.get("ok"):
                raise AssertionError("%s: %s" % (command, reply))
            return reply

        try:
            ask({"cmd": "play", "number": level})
            ask({"cmd": "step", "frames": 60})
            path = []
            for _ in range(STEPS):
                truck = ask({"cmd": "levelInfo"})["truck"]
                p, f = truck["position"], truck["forward"]
                path.append(p)
                turn = math.atan2(target[0] - p[0], target[1] - p[2]) - math.atan2(f[0], f[2])
                turn = (turn + math.pi) % (2 * math.pi) - math.pi
                ask({"cmd": "drive", "throttle": THROTTLE, "steer": max(-1.0, min(1.0, 2.5 * turn))})
                ask({"cmd": "step", "frames": 10})
            ask({"cmd": "quit"})
        finally:
            game.stdin.close()
            game.wait(timeout=60)
            game.stdout.close()
    return path


def local(p, centre, yaw):
    """p in the frame of an object at `centre` turned by `yaw` about the vertical (x, z)."""
    dx, dz = p[0] - centre[0], p[2] - centre[2]
    return dx * math.cos(yaw) - dz * math.sin(yaw), dx * math.sin(yaw) + dz * math.cos(yaw)


def outside_ellipse(p, centre, yaw, size):
    """Metres (along the line to the centre) from the foot of an ellipsoid's footprint to p, below 0 inside."""
    x, z = local(p, centre, yaw)
    r = math.hypot(x / (size[0] / 2), z / (size[2] / 2))
    return math.hypot(x, z) * (1 - 1 / r) if r > 0 else -min(size[0], size[2]) / 2


def outside_box(p, centre, yaw, size):
    """Metres from a box's footprint to p, below 0 inside."""
    x, z = local(p, centre, yaw)
    dx, dz = abs(x) - size[0] / 2, abs(z) - size[2] / 2
    return math.hypot(max(dx, 0.0), max(dz, 0.0)) if dx > 0 or dz > 0 else max(dx, dz)


CASES = [(21, "Mountain", outside_ellipse), (11, "Mesa", outside_box)]
HILL = 1


class FarScenery(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(BIN, os.X_OK):
            raise unittest.SkipTest("no game at %s: build it first" % BIN)
        jobs = [(level, nearest(level, name)) for level, name, _ in CASES] + [(HILL, nearest(HILL, "Hill"))]
        with ThreadPoolExecutor(len(jobs)) as pool:
            cls.paths = list(pool.map(lambda j: drive_at(j[0], (j[1][0][0], j[1][0][2])), jobs))
        cls.targets = [j[1] for j in jobs]

    def test_a_truck_driven_at_a_mountain_or_mesa_stops_at_its_drawn_face(self):
        for (level, name, outside), path, (centre, yaw, size) in zip(CASES, self.paths, self.targets):
            with self.subTest(name):
                gap = [outside(p, centre, yaw, size) for p in path]
                # The truck's middle stays a truck's half length or so out of the face: it got there
                # (not held up on the way) and stopped there (not inside the rock, nor short of it).
                self.assertGreater(gap[0], 20.0, "level %d: the truck starts by the %s" % (level, name))
                self.assertLess(min(gap), 5.0, "level %d: the truck never reached the %s: %s" % (level, name, path[-1]))
                self.assertGreater(min(gap), 0.5, "level %d: the truck drove %.1f m into the %s" % (level, -min(gap), name))
                self.assertLess(max(p[1] for p in path), 2.0, "level %d: the truck climbed the %s's wall" % (level, name))

    def test_a_truck_driven_at_a_hill_drives_up_it(self):
        path = self.paths[-1]
        centre, _, size = self.targets[-1]
        top = centre[1] + size[1] / 2
        self.assertGreater(max(p[1] for p in path), 0.7 * top, "the truck did not get up the hill: %s" % path[-1])


if __name__ == "__main__":
    unittest.main()
