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


def far_hills():
    """Every far hill of the farmland's levels as the shipped scene has it: (size, children)."""
    with open(os.path.join(ROOT, "data", "scenes", "level_builder_1.json")) as f:
        scene = json.load(f)
    level = next(o for o in scene["objects"] if o["name"] == "Level")
    for block in level["children"]:
        for o in block.get("children", []):
            if o["name"] == "Hill":
                yield next(c["size"] for c in o["components"] if c["type"] == "MeshRenderer"), o.get("children", [])


def ground_under(boxes, q):
    """Height above q of the highest box top over q (None when no box covers it), in the hill's frame."""
    best = None
    for b in boxes:
        rot = b["transform"]["rotation"]
        up, across = make_levels.up_of(*rot), make_levels.across_of(*rot)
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


class BrokenRoad(unittest.TestCase):
    """A stretch of broken road, laid on its own for each place: a warning sign before it, its road
    in a colour of its own, the centre line rising and falling without a step, one swell leaning
    one way and the next the other, and the route carrying the heights the truck drives over."""

    SWELLS, HEIGHT = 4, 0.3

    def lay(self, theme):
        c = make_levels.Course("Rough", theme)
        c.straight(10).rough(self.SWELLS, self.HEIGHT).straight(10)
        return c

    def test_each_place_lays_it(self):
        for theme in make_levels.THEMES:
            with self.subTest(place=theme["place"]):
                c = self.lay(theme)
                wave = theme["rough"]["wave"]
                start = 10.0 + 20.0  # the plain road before it, then its lead
                signs = [o for o in c.objects if o["name"] == "RoughSign"]
                self.assertEqual(len(signs), 1)
                # The sign stands beside the lead, before the first swell.
                sx, _, sz = signs[0]["transform"]["position"]
                self.assertLess(sz, start - 5.0)
                self.assertGreater(abs(sx), make_levels.ROAD_WIDTH / 2)
                rough = [o for o in c.objects if o["name"] == "Road" and
                         o["components"][-1]["color"] == make_levels.r3(theme["rough"]["color"])]
                self.assertGreater(len(rough), self.SWELLS * 4)
                self.assertNotEqual(theme["rough"]["color"], theme["road"])
                # Along the route: up to the swells' height and back, in small steps.
                heights = [(p[2], p[1]) for p in c.route if start - 1 < p[2] < start + self.SWELLS * wave + 1]
                self.assertAlmostEqual(max(h for _, h in heights), self.HEIGHT, places=2)
                self.assertAlmostEqual(heights[0][1], 0.0, places=3)
                self.assertAlmostEqual(heights[-1][1], 0.0, places=3)
                steps = [abs(b[1] - a[1]) for a, b in zip(heights, heights[1:])]
                self.assertLess(max(steps), self.HEIGHT / 2)
                self.assertEqual(c.route[-1][1], 0.0)
                # Each swell leans, and the next the other way.
                leans = []
                for o in rough:
                    z = o["transform"]["position"][2]
                    roll = o["transform"].get("rotation", [0, 0, 0])[2]
                    swell = int((z - start) // wave)
                    if abs(roll) > 0.5:
                        leans.append((swell, roll))
                by_swell = {}
                for swell, roll in leans:
                    by_swell.setdefault(swell, set()).add(roll > 0)
                self.assertEqual(sorted(by_swell), list(range(self.SWELLS)))
                for swell, sides in by_swell.items():
                    self.assertEqual(len(sides), 1, "swell %d leans both ways" % swell)
                    if swell:
                        self.assertNotEqual(sides, by_swell[swell - 1], "swells %d and %d lean alike" % (swell - 1, swell))


def top_ends(o):
    """The two ends of a box's top face along its length, world [x, y, z] each."""
    pitch, yaw, roll = (o["transform"].get("rotation") or [0.0, 0.0, 0.0])
    size = next(c["size"] for c in o["components"] if c["type"] == "BoxCollider")
    up, across = make_levels.up_of(pitch, yaw, roll), make_levels.across_of(pitch, yaw, roll)
    along = [across[1] * up[2] - across[2] * up[1], across[2] * up[0] - across[0] * up[2],
             across[0] * up[1] - across[1] * up[0]]
    c = o["transform"]["position"]
    top = [c[k] + up[k] * size[1] / 2 for k in range(3)]
    return [[top[k] + side * along[k] * size[2] / 2 for k in range(3)] for side in (-1, 1)]


class SlowDownHazards(unittest.TestCase):
    """Humps and a blind crest, laid on their own for each place on a course heading +z (so the
    route's length is its z): a slow-down sign before each, the stretch from the sign to past the
    hazard carried on the level's route for a careful driver, the humps level across the road in
    the place's colour, and the crest climbable."""

    HUMPS, HEIGHT = 3, 0.22

    def test_humps_stand_behind_their_sign_inside_the_stretch_it_asks_for(self):
        for theme in make_levels.THEMES:
            with self.subTest(place=theme["place"]):
                c = make_levels.Course("Humps", theme)
                c.straight(10).humps(self.HUMPS, self.HEIGHT).straight(10)
                signs = [o for o in c.objects if o["name"] == "HumpSign"]
                self.assertEqual(len(signs), 1)
                sx, _, sz = signs[0]["transform"]["position"]
                self.assertGreater(abs(sx), make_levels.ROAD_WIDTH / 2, "beside the road, not on it")
                humps = [o for o in c.objects if o["name"] == "Hump"]
                ends = [e for o in humps for e in top_ends(o)]
                first, last = min(e[2] for e in ends), max(e[2] for e in ends)
                self.assertLess(sz, first - 15.0, "the sign stands well before the first hump")
                self.assertEqual(len(c.slow), 1)
                stretch = c.slow[0]
                self.assertLessEqual(stretch["from"], sz + 0.01)
                self.assertGreaterEqual(stretch["to"], last)
                self.assertGreater(stretch["speed"], 0.0)
                # As high as asked, never below the road, and level across: no hump leans.
                self.assertAlmostEqual(max(e[1] for e in ends), self.HEIGHT, places=2)
                self.assertGreater(min(e[1] for e in ends), -0.01)
                for o in humps:
                    self.assertEqual((o["transform"].get("rotation") or [0, 0, 0])[2], 0.0)
                    self.assertEqual(o["components"][-1]["color"], make_levels.r3(theme["hump"]["color"]))
                self.assertNotEqual(theme["hump"]["color"], theme["road"])
                # Separate humps, each with a band painted across the road before it.
                zs = sorted(o["transform"]["position"][2] for o in humps)
                groups = 1 + sum(1 for a, b in zip(zs, zs[1:]) if b - a > 2.0)
                self.assertEqual(groups, self.HUMPS)
                bands = sorted(o["transform"]["position"][2] for o in c.objects if o["name"] == "HumpBand")
                self.assertEqual(len(bands), self.HUMPS)
                self.assertLess(bands[0], first)

    def test_a_crest_is_climbable_and_signed_from_before_its_foot_to_beyond_it(self):
        for theme in make_levels.THEMES:
            with self.subTest(place=theme["place"]):
                c = make_levels.Course("Crest", theme)
                c.straight(10).crest(1.5, 10.0).straight(10)
                signs = [o for o in c.objects if o["name"] == "CrestSign"]
                self.assertEqual(len(signs), 1)
                along, raised = 0.0, []
                for p, q in zip(c.route, c.route[1:]):
                    along += math.hypot(q[0] - p[0], q[2] - p[2])
                    if q[1] > 0.01:
                        raised.append(along)
                self.assertAlmostEqual(max(p[1] for p in c.route), 1.5, places=2)
                self.assertEqual(c.route[-1][1], 0.0)
                self.assertEqual(len(c.slow), 1)
                stretch = c.slow[0]
                self.assertLess(stretch["from"], raised[0] - 15.0, "the sign stands well before the foot")
                self.assertGreaterEqual(stretch["to"], raised[-1])
                grades = [abs(b[1] - a[1]) / math.hypot(b[0] - a[0], b[2] - a[2]) for a, b in zip(c.route, c.route[1:])]
                self.assertLess(max(grades), 0.3, "a truck crawling at the sign's speed gets up it")

    def test_a_bridge_deck_carries_its_humps_behind_a_sign_on_the_run_up(self):
        for theme in make_levels.THEMES:
            with self.subTest(place=theme["place"]):
                length, width, height = 35.0, 4.6, 1.6
                c = make_levels.Course("Deck", theme)
                c.straight(10).causeway(length, width, height, humps=3, hump_height=0.2)
                bridge = next(o for o in c.objects if o["name"] == "Bridge")
                deck = bridge["transform"]["position"][1] + height / 2
                humps = [o for o in c.objects if o["name"] == "Hump"]
                ends = [e for o in humps for e in top_ends(o)]
                # On the deck, within it along and across, as high above it as asked.
                self.assertAlmostEqual(min(e[1] for e in ends), deck, places=2)
                self.assertAlmostEqual(max(e[1] for e in ends), deck + 0.2, places=2)
                self.assertGreater(min(e[2] for e in ends), 10.0 + 10.0)
                self.assertLess(max(e[2] for e in ends), 10.0 + 10.0 + length)
                sizes = [next(k["size"] for k in o["components"] if k["type"] == "BoxCollider") for o in humps]
                self.assertTrue(all(size[0] <= width for size in sizes))
                zs = sorted(o["transform"]["position"][2] for o in humps)
                self.assertEqual(1 + sum(1 for a, b in zip(zs, zs[1:]) if b - a > 2.0), 3)
        # Laid by a level's bridge: the sign on the run-up, and its stretch to the far end of the deck.
        make_levels.chapter(0)
        make_levels.CURRENT[1].extend([None] * make_levels.DECK_FIRST)
        laid = make_levels.LAY_DECK_HUMPS
        make_levels.LAY_DECK_HUMPS = True
        try:
            c = make_levels.Course("Bridge", make_levels.THEMES[0]).straight(10).bridge(35, 4.6, 1.6, runup=60)
            humps, _ = make_levels.deck_humps_for(make_levels.DECK_FIRST)
        finally:
            make_levels.chapter(0)
            make_levels.LAY_DECK_HUMPS = laid
        self.assertGreater(humps, 0)
        sign = next(o for o in c.objects if o["name"] == "BridgeSign")
        self.assertEqual(len(c.slow), 1)
        stretch = c.slow[0]
        self.assertAlmostEqual(stretch["from"], sign["transform"]["position"][2], places=1)
        ramp_foot = 10.0 + 60.0
        self.assertLess(stretch["from"], ramp_foot - 20.0)
        deck_end = ramp_foot + 10.0 + 35.0
        self.assertAlmostEqual(stretch["to"], deck_end, places=1)
        self.assertEqual(len([o for o in c.objects if o["name"] == "Hump"]) // make_levels.HUMP_PIECES, humps)

    def test_the_route_carries_the_stretches_only_where_there_are_any(self):
        theme = make_levels.THEMES[0]
        signed = make_levels.Course("Signed", theme).straight(10).humps(2, 0.2).finish()
        plain = make_levels.Course("Plain", theme).straight(40).finish()
        level = make_levels.level_objects([signed, plain], theme)
        routes = [next(c for c in block["components"] if c["type"] == "LevelRoute")
                  for block in level["children"] if block["name"].startswith("RoadBlock")]
        self.assertEqual(routes[0]["slowStretches"], signed.slow)
        self.assertNotIn("slowStretches", routes[1])


if __name__ == "__main__":
    unittest.main()
