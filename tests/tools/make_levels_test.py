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


def frames(boxes):
    """Each box collider of `boxes` as (top face centre, up, across, along, half width, half length,
    height), in the frame of the object they belong to."""
    out = []
    for o in boxes:
        rot = o["transform"].get("rotation", [0.0, 0.0, 0.0])
        up, across = make_levels.up_of(*rot), make_levels.across_of(*rot)
        along = [across[1] * up[2] - across[2] * up[1], across[2] * up[0] - across[0] * up[2],
                 across[0] * up[1] - across[1] * up[0]]
        size = next(c["size"] for c in o["components"] if c["type"] == "BoxCollider")
        top = [o["transform"]["position"][k] + up[k] * size[1] / 2 for k in range(3)]
        out.append((top, up, across, along, size[0] / 2, size[2] / 2, size[1]))
    return out


def ground_under(boxes, q, normal=None):
    """Height above q of the highest box top over q (None when no box covers it), in the hill's frame;
    `boxes` as frames() gives them. Given the surface's `normal` at q, only boxes facing the same way
    count: on a steep mountain a box of the far side lies "over" a point of the near side along its
    own up."""
    best = None
    for top, up, across, along, hx, hz, _ in boxes:
        if normal is not None and up[0] * normal[0] + up[1] * normal[1] + up[2] * normal[2] < 0.5:
            continue
        d0, d1, d2 = q[0] - top[0], q[1] - top[1], q[2] - top[2]
        if abs(d0 * across[0] + d1 * across[1] + d2 * across[2]) <= hx and \
                abs(d0 * along[0] + d1 * along[1] + d2 * along[2]) <= hz:
            over = -(d0 * up[0] + d1 * up[1] + d2 * up[2])
            best = over if best is None else max(best, over)
    return best


def inside(boxes, q):
    """Whether q lies inside one of `boxes` (as frames() gives them)."""
    for top, up, across, along, hx, hz, height in boxes:
        d = [q[k] - top[k] for k in range(3)]
        depth = -sum(d[k] * up[k] for k in range(3))
        if 0 <= depth <= height and abs(sum(d[k] * across[k] for k in range(3))) <= hx and \
                abs(sum(d[k] * along[k] for k in range(3))) <= hz:
            return True
    return False


def surface(size, lat, t):
    """The point of the ellipsoid of `size` (diameters) at latitude `lat` (radians) and longitude
    `t`, and its outward normal."""
    a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
    q = [a * math.cos(lat) * math.cos(t), b * math.sin(lat), c * math.cos(lat) * math.sin(t)]
    n = [q[0] / a ** 2, q[1] / b ** 2, q[2] / c ** 2]
    length = math.sqrt(sum(x * x for x in n))
    return q, [x / length for x in n]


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
            boxes = frames(boxes)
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
            boxes = frames(boxes)
            for t in range(0, 360, 30):
                r = math.radians(t)
                q = [1.15 * a * math.sqrt(0.75) * math.cos(r), b / 2, 1.15 * size[2] / 2 * math.sqrt(0.75) * math.sin(r)]
                over = ground_under(boxes, q)
                self.assertTrue(over is None or over < 0.05, "hill %s: a collider stands %.2f m above the ground at %s"
                                % (size, over or 0, q))


class FarMountains(unittest.TestCase):
    """The mountain pass's far mountains, ellipsoids whose centre lies on the ground: their flank
    rises from the ground as a wall, so what a truck can touch is its foot, up to a little over
    twice the height of a truck with its load. There every point of the drawn surface is covered by
    a collider facing its way, within 0.9 m of it and mostly within half a metre; above it the
    flank is too steep to drive up, and what collides up there stays inside the rock."""

    REACH = 6.0  # m: no truck, load and all, stands half as tall

    @classmethod
    def setUpClass(cls):
        cls.mountains = list(far_hills("level_builder_3", "Mountain"))

    def test_the_foot_of_every_mountain_is_covered_close_to_its_surface(self):
        self.assertGreater(len(self.mountains), 30)
        for size, boxes in self.mountains:
            b = size[1] / 2
            boxes = frames(boxes)
            strays = []
            top = math.asin(self.REACH / b)
            for i in range(7):
                for k in range(29):
                    q, n = surface(size, top * (i + 0.5) / 7, 2 * math.pi * (k + 0.3) / 29)
                    over = ground_under(boxes, q, n)
                    self.assertIsNotNone(over, "mountain %s: no collider under the point %s of its foot" % (size, q))
                    strays.append(abs(over))
            strays.sort()
            self.assertLess(strays[-1], 0.9, "mountain %s: its colliders stray %.2f m from its foot" % (size, strays[-1]))
            self.assertLess(strays[len(strays) * 9 // 10], 0.5, "mountain %s: its colliders stray from its foot" % size)

    def test_above_its_foot_a_mountain_is_too_steep_to_drive_up(self):
        for size, _ in self.mountains:
            a, b = size[0] / 2, size[1] / 2
            top = math.asin(self.REACH / b)
            # The ellipse's grade where the foot ends: the flank only grows gentler higher up.
            self.assertGreater(b / a / math.tan(top), 1.0, "mountain %s" % (size,))

    def test_nothing_collides_outside_the_drawn_rock(self):
        # The boxes that are not faces of the foot lie inside the ellipsoid (their top corners do:
        # the rock narrows upwards), so a truck meets no collider it cannot see; they stand on the
        # ground and fill the rock's middle from the ground to near its peak; and half a metre
        # out from the foot the ground is clear.
        for size, boxes in self.mountains:
            a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
            inner = [o for o in boxes if not o["name"] == "Slope"]
            self.assertTrue(inner, "mountain %s has no colliders inside it" % (size,))
            for o in inner:
                self.assertNotIn("rotation", o["transform"])
                p = o["transform"]["position"]
                s = next(x["size"] for x in o["components"] if x["type"] == "BoxCollider")
                for corner in ([p[k] + sx * s[k] / 2 for k, sx in enumerate(signs)]
                               for signs in ((1, 1, 1), (1, 1, -1), (-1, 1, 1), (-1, 1, -1))):
                    reach = (corner[0] / a) ** 2 + (corner[1] / b) ** 2 + (corner[2] / c) ** 2
                    self.assertLessEqual(reach, 1.001, "mountain %s: box %s at %s stands out" % (size, s, p))
            spans = sorted((o["transform"]["position"][1] - s[1] / 2, o["transform"]["position"][1] + s[1] / 2)
                           for o in inner for s in [next(x["size"] for x in o["components"] if x["type"] == "BoxCollider")])
            self.assertAlmostEqual(spans[0][0], 0.0, delta=0.01)
            for (_, top), (bottom, _) in zip(spans, spans[1:]):
                self.assertLessEqual(bottom, top + 0.01, "mountain %s: a gap in its core" % (size,))
            self.assertGreater(spans[-1][1], 0.8 * b, "mountain %s: its core stops short of its peak" % (size,))
            every = frames(boxes)
            for t in range(0, 360, 15):
                for y in (0.2, 2.0, 5.0):
                    q = [(a + 0.5) * math.cos(math.radians(t)), y, (c + 0.5) * math.sin(math.radians(t))]
                    self.assertFalse(inside(every, q), "mountain %s: a collider stands out to %s" % (size, q))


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


class BankedBendKerbs(unittest.TestCase):
    """Where a banked bend's bank eases in or out, each kerb piece meets the next without a step:
    at the middle of two neighbours on one side, their tops stand within 5 mm of each other."""

    @staticmethod
    def top_at(o, x, z):
        (top, up, _, _, _, _, _), = frames([o])
        return top[1] - (up[0] * (x - top[0]) + up[2] * (z - top[2])) / up[1]

    def test_neighbouring_kerbs_of_a_banked_bend_meet_level(self):
        for scene_name in ("level_builder_1", "level_builder_3"):
            with open(os.path.join(ROOT, "data", "scenes", scene_name + ".json")) as f:
                level = next(o for o in json.load(f)["objects"] if o["name"] == "Level")
            pairs, easing = 0, 0
            for block in level["children"]:
                kerbs = [o for o in block.get("children", []) if o["name"] == "Kerb"]
                for a, b in zip(kerbs, kerbs[2:]):  # laid left, right, piece by piece
                    ra, rb = a["transform"].get("rotation", [0, 0, 0]), b["transform"].get("rotation", [0, 0, 0])
                    pa, pb = a["transform"]["position"], b["transform"]["position"]
                    if abs(ra[2]) < 0.01 or abs(rb[2]) < 0.01 or math.dist(pa, pb) > 2.5:
                        continue
                    pairs += 1
                    easing += abs(ra[2] - rb[2]) > 0.1
                    x, z = (pa[0] + pb[0]) / 2, (pa[2] + pb[2]) / 2
                    step = self.top_at(b, x, z) - self.top_at(a, x, z)
                    self.assertLess(abs(step), 0.005, "%s %s: kerbs at %s and %s meet with a step of %.3f m"
                                    % (scene_name, block["name"], pa, pb, step))
            self.assertGreater(easing, 20, scene_name)
            self.assertGreater(pairs, easing, scene_name)


if __name__ == "__main__":
    unittest.main()
