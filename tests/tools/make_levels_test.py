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
        ramp_foot = 10.0 + c.bridge_laid["runup"]  # the level's own run-up, tuned or not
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
