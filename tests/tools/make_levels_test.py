#!/usr/bin/env python3
"""The level generator's check: it passes on the shipped content and fails, naming the file, on a
copy of data/ where one generated file was edited by hand or is missing."""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "make_levels.py")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_levels  # noqa: E402


def check(root):
    return subprocess.run([sys.executable, TOOL, "--check", "--root", root], capture_output=True, text=True)


class MakeLevelsCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tovren-levels-")
        shutil.copytree(os.path.join(ROOT, "data"), os.path.join(cls.tmp, "data"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def setUp(self):
        shutil.rmtree(os.path.join(self.tmp, "data"))
        shutil.copytree(os.path.join(ROOT, "data"), os.path.join(self.tmp, "data"))

    def edit(self, name, old, new):
        path = os.path.join(self.tmp, "data", name)
        with open(path) as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w") as f:
            f.write(text.replace(old, new, 1))

    def test_the_shipped_content_is_what_the_tool_makes(self):
        r = check(ROOT)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_each_kind_of_generated_file_edited_by_hand_is_named(self):
        cases = [("scenes/level_builder_3.json", '"intensity": ', '"intensity": 2'),
                 ("scenes/Menu.json", '"localLevel": 9', '"localLevel": 8'),
                 ("build.json", '"level_builder_3"', '"level_builder_9"')]
        for name, old, new in cases:
            with self.subTest(name):
                self.setUp()
                self.edit(name, old, new)
                r = check(self.tmp)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("data/" + name + " differs", r.stderr)
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)

    def test_a_missing_scene_is_named(self):
        os.remove(os.path.join(self.tmp, "data", "scenes", "level_builder_2.json"))
        r = check(self.tmp)
        self.assertEqual(r.returncode, 1)
        self.assertIn("data/scenes/level_builder_2.json differs", r.stderr)

    def test_the_check_writes_nothing(self):
        self.edit("scenes/level_builder_1.json", '"intensity": ', '"intensity": 2')
        check(self.tmp)
        with open(os.path.join(self.tmp, "data", "scenes", "level_builder_1.json")) as f:
            self.assertIn('"intensity": 2', f.read())


def far_scenery(scene_name, name):
    """Every far object called `name` of a level scene's levels as the shipped scene has it."""
    with open(os.path.join(ROOT, "data", "scenes", scene_name + ".json")) as f:
        scene = json.load(f)
    level = next(o for o in scene["objects"] if o["name"] == "Level")
    for block in level["children"]:
        for o in block.get("children", []):
            if o["name"] == name:
                yield o


def far_hills(scene_name="level_builder_1", name="Hill"):
    """Every far hill of the farmland's levels (or other ellipsoids drawn first): (size, children)."""
    for o in far_scenery(scene_name, name):
        yield next(c["size"] for c in o["components"] if c["type"] == "MeshRenderer"), o.get("children", [])


def ground_under(boxes, q, normal=None):
    """Height above q of the highest box top over q (None when no box covers it), in the hill's frame.
    Given the surface's `normal` at q, only boxes facing the same way count: on a steep mountain a box
    of the far side lies "over" a point of the near side along its own up."""
    best = None
    for b in boxes:
        rot = b["transform"]["rotation"]
        up, across = make_levels.up_of(*rot), make_levels.across_of(*rot)
        if normal is not None and sum(up[k] * normal[k] for k in range(3)) < 0.5:
            continue
        along = [across[1] * up[2] - across[2] * up[1], across[2] * up[0] - across[0] * up[2],
                 across[0] * up[1] - across[1] * up[0]]
        size = next(c["size"] for c in b["components"] if c["type"] == "BoxCollider")
        top = [b["transform"]["position"][k] + up[k] * size[1] / 2 for k in range(3)]
        d = [q[k] - top[k] for k in range(3)]
        x, z = sum(d[k] * across[k] for k in range(3)), sum(d[k] * along[k] for k in range(3))
        if abs(x) <= size[0] / 2 and abs(z) <= size[2] / 2:
            over = -sum(d[k] * up[k] for k in range(3))
            best = over if best is None else max(best, over)
    return best


class FarHills(unittest.TestCase):
    """A truck that leaves the road and reaches a far hill of the farmland drives on it: the hill's
    colliders cover the part of its ellipsoid above the ground and lie close to its surface: within
    a metre (the drawn sphere itself strays 1.9 % of its radius, up to 1.5 m, from it at its
    second level of detail), and mostly within half a metre."""

    def test_every_far_hill_stands_on_colliders_close_to_its_surface(self):
        hills = list(far_hills())
        self.assertGreater(len(hills), 100)
        for size, boxes in hills:
            a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
            worst = 0.0
            strays = []
            for lat in (31, 40, 52, 64, 76, 88):
                for k in range(17):
                    f, t = math.radians(lat), 2 * math.pi * (k + 0.3) / 17
                    q = [a * math.cos(f) * math.cos(t), b * math.sin(f), c * math.cos(f) * math.sin(t)]
                    over = ground_under(boxes, q)
                    self.assertIsNotNone(over, "hill %s: no collider under the point %s of its surface" % (size, q))
                    strays.append(abs(over))
            strays.sort()
            self.assertLess(strays[-1], 1.0, "hill %s: its colliders stray %.2f m from its surface" % (size, strays[-1]))
            self.assertLess(strays[len(strays) * 9 // 10], 0.5, "hill %s: its colliders stray from its surface" % size)

    def test_the_ground_around_a_hill_is_left_to_the_ground(self):
        # Past the hill's foot no collider of its own stands above the ground.
        for size, boxes in list(far_hills())[:20]:
            a, b = size[0] / 2, size[1] / 2
            for t in range(0, 360, 30):
                r = math.radians(t)
                q = [1.15 * a * math.sqrt(0.75) * math.cos(r), b / 2, 1.15 * size[2] / 2 * math.sqrt(0.75) * math.sin(r)]
                over = ground_under(boxes, q)
                self.assertTrue(over is None or over < 0.05, "hill %s: a collider stands %.2f m above the ground at %s"
                                % (size, over or 0, q))


class FarMountains(unittest.TestCase):
    """The mountain pass's far mountains, ellipsoids whose centre lies on the ground, stand on
    colliders the same way: every point of the part above the ground is covered by a box facing
    its way, within 0.9 m of it, and mostly within half a metre."""

    def test_every_far_mountain_stands_on_colliders_close_to_its_surface(self):
        mountains = list(far_hills("level_builder_3", "Mountain"))
        self.assertGreater(len(mountains), 30)
        for size, boxes in mountains:
            a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
            strays = []
            for lat in range(1, 89, 4):
                for k in range(17):
                    f, t = math.radians(lat), 2 * math.pi * (k + 0.3) / 17
                    q = [a * math.cos(f) * math.cos(t), b * math.sin(f), c * math.cos(f) * math.sin(t)]
                    n = [q[0] / a ** 2, q[1] / b ** 2, q[2] / c ** 2]
                    n = [x / math.sqrt(sum(y * y for y in n)) for x in n]
                    over = ground_under(boxes, q, n)
                    self.assertIsNotNone(over, "mountain %s: no collider under the point %s of its surface" % (size, q))
                    strays.append(abs(over))
            strays.sort()
            self.assertLess(strays[-1], 0.9, "mountain %s: its colliders stray %.2f m from its surface" % (size, strays[-1]))
            self.assertLess(strays[len(strays) * 9 // 10], 0.5, "mountain %s: its colliders stray from its surface" % size)


class FarMesas(unittest.TestCase):
    def test_every_mesa_collides_where_its_rock_is_drawn(self):
        # The rock's block is the first thing drawn; its collider is that block, depth and all.
        mesas = list(far_scenery("level_builder_2", "Mesa"))
        self.assertGreater(len(mesas), 30)
        for o in mesas:
            drawn = next(c for c in o["components"] if c["type"] == "MeshRenderer")
            collider = next(c["size"] for c in o["components"] if c["type"] == "BoxCollider")
            self.assertEqual(collider, drawn["size"], "mesa at %s" % o["transform"]["position"])
            self.assertNotIn("center", drawn)


if __name__ == "__main__":
    unittest.main()
