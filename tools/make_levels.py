#!/usr/bin/env python3
"""Writes the level scenes data/scenes/level_builder_1.json and level_builder_2.json from the
courses described at the bottom of this file, and the menu's level table in data/scenes/Menu.json
(only the LevelTable component's fields change there).

A course is a road driven from a start pose: pieces such as straight(40), curve(25, 90) (radius in
metres, angle in degrees, positive to the right), ramp(...), bumps(...), gate(...). Each piece lays
road, kerbs and scenery and extends the level's route (LevelRoute waypoints, every few metres along
the centre line). Everything a level has of its own sits under its road-block object, which the
level setup switches on for that level only, so the courses may share the ground.

Run from the repository root:  python3 tools/make_levels.py
"""
import json
import math
import os
import sys

ROAD_WIDTH = 8.0
KERB_W, KERB_H = 0.6, 0.2
ROUTE_STEP = 2.5
GROUND = 800.0
# (scene, local level) -> changes to that level's bridge, found by tools/tune_levels.py: with them
# the careful autopilot keeps every crate and the careless one loses them all on each level.
TUNING = {
    ("level_builder_1", 2): {"runup": 60, "width": 4.6, "height": 1.4},
    ("level_builder_1", 4): {"runup": 60, "width": 4.6, "height": 1.4},
    ("level_builder_1", 5): {"runup": 75, "width": 4.6, "height": 1.6},
    ("level_builder_1", 6): {"runup": 75, "width": 4.6, "height": 1.6},
    ("level_builder_1", 8): {"runup": 75, "width": 4.6, "height": 1.6},
    ("level_builder_2", 4): {"runup": 60, "width": 4.6, "height": 1.6},
    ("level_builder_2", 6): {"runup": 60, "width": 4.4, "height": 1.8},
}
# The scene and the courses laid so far, while a scene's courses are being laid.
CURRENT = ["", []]

ROAD = [0.24, 0.24, 0.26]
STRIPE = [0.95, 0.9, 0.6]
KERB = [0.85, 0.85, 0.82]
KERB_RED = [0.78, 0.2, 0.18]
RAMP = [0.55, 0.5, 0.45]
BUMP = [0.95, 0.75, 0.15]
BARRIER = [0.9, 0.35, 0.12]
TRUNK = [0.42, 0.3, 0.18]
CROWN = [0.18, 0.42, 0.2]
CONE = [0.98, 0.5, 0.1]


def r3(v):
    return [round(float(a), 3) for a in v]


def box(name, pos, size, color, yaw=0.0, pitch=0.0, roll=0.0, solid=True):
    comps = []
    if solid:
        comps.append({"type": "BoxCollider", "size": r3(size)})
    comps.append({"type": "MeshRenderer", "mesh": "Box", "size": r3(size), "color": color})
    o = {"name": name, "transform": {"position": r3(pos)}, "components": comps}
    if yaw or pitch or roll:
        o["transform"]["rotation"] = r3([pitch, yaw, roll])
    return o


class Course:
    """A road laid piece by piece from a start pose; heading in degrees, 0 along +z, 90 along +x."""

    def __init__(self, name, x=0.0, z=0.0, heading=0.0, trees=True):
        self.name = name
        self.x, self.z, self.h = x, z, heading
        self.start = (x, z, heading)
        self.route = [(x, 0.0, z)]
        self.objects = []
        self.trees = trees
        self.travel = 0.0
        self.next_tree = 6.0
        # Behind the start: the barrier that keeps the truck from backing off the course.
        self.place(box("Barrier", self.at(-8, 0, 0.6), [ROAD_WIDTH + 2, 1.2, 0.6], BARRIER, yaw=self.h))
        self.road_piece(-10.0, 0.0)

    # Geometry helpers -------------------------------------------------------------------------
    def fwd(self):
        a = math.radians(self.h)
        return math.sin(a), math.cos(a)

    def at(self, ahead, right, y):
        fx, fz = self.fwd()
        rx, rz = fz, -fx
        return [self.x + fx * ahead + rx * right, y, self.z + fz * ahead + rz * right]

    def place(self, o):
        self.objects.append(o)

    def advance(self, d):
        fx, fz = self.fwd()
        self.x += fx * d
        self.z += fz * d
        self.travel += d

    def add_route(self):
        p = (round(self.x, 3), 0.0, round(self.z, 3))
        if self.route[-1] != p:
            self.route.append(p)

    def road_piece(self, a, b, kerbs=True):
        """Road surface from `a` to `b` metres ahead, on the current heading, with its kerbs."""
        length = b - a
        mid = (a + b) / 2
        self.place(box("Road", self.at(mid, 0, 0.005), [ROAD_WIDTH, 0.01, length + 0.3], ROAD, yaw=self.h, solid=False))
        if kerbs:
            for side in (-1, 1):
                off = side * (ROAD_WIDTH / 2 + KERB_W / 2)
                self.place(box("Kerb", self.at(mid, off, KERB_H / 2), [KERB_W, KERB_H, length + 0.05],
                               KERB, yaw=self.h))

    def scenery(self, length):
        """Trees either side, every so often, far enough out to leave the verge clear."""
        if not self.trees:
            return
        while self.next_tree < self.travel + length:
            ahead = self.next_tree - self.travel
            for side in (-1, 1):
                off = side * (ROAD_WIDTH / 2 + 5.5 + (self.next_tree * 7.3 % 3))
                p = self.at(ahead, off, 0)
                self.place(box("Trunk", [p[0], 1.0, p[2]], [0.35, 2.0, 0.35], TRUNK, solid=False))
                self.place(box("Crown", [p[0], 2.8, p[2]], [1.9, 1.9, 1.9], CROWN, solid=False))
            self.next_tree += 14.0

    def drive_on(self, length):
        """Scenery beside the next `length` metres, then the route along them, a point every few metres."""
        self.scenery(length)
        n = max(1, int(math.ceil(length / ROUTE_STEP)))
        for _ in range(n):
            self.advance(length / n)
            self.add_route()

    # Pieces -----------------------------------------------------------------------------------
    def straight(self, length, stripes=True):
        self.road_piece(0, length)
        if stripes:
            d = 3.0
            while d < length - 2:
                self.place(box("Stripe", self.at(d, 0, 0.012), [0.25, 0.01, 3.0], STRIPE, yaw=self.h, solid=False))
                d += 8.0
        self.drive_on(length)
        return self

    def curve(self, radius, angle):
        """An arc of `radius` metres through `angle` degrees, positive to the right."""
        arc = radius * math.radians(abs(angle))
        n = max(2, int(math.ceil(arc / 3.0)))
        step = angle / n
        chord = 2 * radius * math.sin(math.radians(abs(step)) / 2)
        for i in range(n):
            self.h += step / 2
            self.road_piece(0, chord + 0.6, kerbs=False)
            for side in (-1, 1):
                off = side * (ROAD_WIDTH / 2 + KERB_W / 2)
                # The outer kerb of a turn is red and white, so the bend reads from afar.
                outer = (side > 0) != (angle > 0)
                col = KERB_RED if outer and i % 2 == 0 else KERB
                self.place(box("Kerb", self.at(chord / 2, off, KERB_H / 2), [KERB_W, KERB_H, chord + 0.5], col, yaw=self.h))
            if i % 3 == 1:
                side = -1 if angle > 0 else 1
                self.place(box("Cone", self.at(chord / 2, side * (ROAD_WIDTH / 2 + 1.6), 0.4), [0.4, 0.8, 0.4], CONE, solid=False))
            self.scenery(chord)
            self.advance(chord)
            self.h += step / 2
            self.add_route()
        return self

    def ramp(self, up=8.0, height=0.8, top=4.0, down=8.0):
        """A hump across the road: a slope up, a flat top, a slope down."""
        t = 0.4
        width = ROAD_WIDTH - 0.2
        for (a, length, rise) in ((0.0, up, height), (up + top, down, -height)):
            theta = math.atan2(abs(rise), length)
            slope = math.hypot(length, rise)
            pitch = -math.degrees(theta) if rise > 0 else math.degrees(theta)
            mid_h = height / 2
            # The top face runs from the ground to the crest; the box hangs below it.
            sign = 1 if rise > 0 else -1
            ahead = a + length / 2 + sign * (t / 2) * math.sin(theta)
            y = mid_h - (t / 2) * math.cos(theta)
            self.place(box("Ramp", self.at(ahead, 0, y), [width, t, slope + 0.05], RAMP, yaw=self.h, pitch=pitch))
        self.place(box("RampTop", self.at(up + top / 2, 0, height - t / 2), [width, t, top + 0.1], RAMP, yaw=self.h))
        self.road_piece(0, up + top + down)
        self.drive_on(up + top + down)
        return self

    def bumps(self, count=3, spacing=6.0, height=0.16, depth=0.8, lead=4.0, half=0):
        """Bumps across the road (or, with half = -1 or 1, across its left or right half only)."""
        total = lead + spacing * count
        self.road_piece(0, total)
        for i in range(count):
            ahead = lead + spacing * i
            if half:
                self.place(box("Bump", self.at(ahead, half * ROAD_WIDTH / 4, height / 2 - 0.03),
                               [ROAD_WIDTH / 2 - 0.3, height, depth], BUMP, yaw=self.h))
            else:
                self.place(box("Bump", self.at(ahead, 0, height / 2 - 0.03), [ROAD_WIDTH - 0.6, height, depth], BUMP, yaw=self.h))
        self.drive_on(total)
        return self

    def gate(self, gap=3.6, lead=6.0, after=6.0, offset=0.0):
        """Two posts narrowing the road to `gap` metres around `offset` (right of the centre line)."""
        total = lead + after
        self.road_piece(0, total)
        half = ROAD_WIDTH / 2
        for side in (-1, 1):
            inner = offset + side * gap / 2
            outer = side * (half + 0.3)
            w = abs(outer - inner)
            self.place(box("GatePost", self.at(lead, (inner + outer) / 2, 0.9), [w, 1.8, 0.6], BARRIER, yaw=self.h))
        self.scenery(total)
        steps = int(math.ceil(total / ROUTE_STEP))
        for i in range(steps):
            self.advance(total / steps)
            p = [self.x, self.z]
            # The route threads the gap when the gap is off the centre line.
            if offset:
                fx, fz = self.fwd()
                rx, rz = fz, -fx
                k = min(1.0, max(0.0, 1 - abs((i + 1) * total / steps - lead) / 6.0))
                p = [self.x + rx * offset * k, self.z + rz * offset * k]
            self.route.append((round(p[0], 3), 0.0, round(p[1], 3)))
        return self

    def causeway(self, length=35.0, width=4.6, height=1.6, slope=10.0):
        """A raised strip narrower than the road, with a ramp at each end and a drop at its sides:
        kept to its middle it is just a bridge; a truck weaving along it falls off and tips."""
        t = 0.4
        total = slope * 2 + length
        self.road_piece(0, total, kerbs=False)
        theta = math.atan2(height, slope)
        for (a, sign) in ((0.0, 1), (slope + length, -1)):
            ahead = a + slope / 2 + sign * (t / 2) * math.sin(theta)
            y = height / 2 - (t / 2) * math.cos(theta)
            self.place(box("Ramp", self.at(ahead, 0, y), [width, t, math.hypot(slope, height) + 0.05], RAMP,
                           yaw=self.h, pitch=-math.degrees(theta) * sign))
        self.place(box("Bridge", self.at(slope + length / 2, 0, height / 2), [width, height, length + 0.1], RAMP, yaw=self.h))
        for side in (-1, 1):
            for ahead in (slope, slope + length):
                self.place(box("BridgePost", self.at(ahead, side * (width / 2 + 0.2), height + 0.5), [0.3, 1.0, 0.3],
                               BARRIER, yaw=self.h, solid=False))
            self.place(box("Edge", self.at(slope + length / 2, side * (width / 2 - 0.1), height + 0.005),
                           [0.2, 0.01, length], STRIPE, yaw=self.h, solid=False))
        self.drive_on(total)
        return self

    def bridge(self, length=35.0, width=4.6, height=1.6, runup=60.0):
        """A straight run-up, then a causeway. Per-level changes found by tuning come from TUNING."""
        t = TUNING.get((CURRENT[0], len(CURRENT[1])), {})
        return self.straight(t.get("runup", runup)).causeway(t.get("length", length), t.get("width", width),
                                                             t.get("height", height))

    def finish(self, extra=10.0):
        """The goal marker where the road ends, and a little road beyond it."""
        self.goal = (self.x, self.z, self.h)
        self.road_piece(0, extra)
        return self


def level_objects(courses):
    """The Level object: LevelManager, start points, goal markers and road blocks."""
    n = len(courses)
    children = []
    for i, c in enumerate(courses):
        x, z, h = c.start
        children.append({"name": "Start%d" % i, "transform": {"position": r3([x, 0, z]), "rotation": r3([0, h, 0])},
                         "components": [{"type": "SpawnPoint", "id": i}]})
    for i, c in enumerate(courses):
        x, z, h = c.goal
        children.append({"template": "level/goal_marker", "name": "Goal%d" % i, "active": False,
                         "transform": {"position": r3([x, 0.02, z]), "rotation": r3([0, h, 0])}})
    for i, c in enumerate(courses):
        children.append({"name": "RoadBlock%d" % i, "active": False,
                         "components": [{"type": "LevelRoute", "waypoints": [r3(p) for p in c.route]}],
                         "children": c.objects})
    return {
        "name": "Level",
        "components": [{
            "type": "LevelManager",
            "m_VehicleTable": {"component": "/Trucks", "type": "VehicleTable"},
            "spawnPoints": [{"object": "/Level/Start%d" % i} for i in range(n)],
            "targetPoints": [{"object": "/Level/Goal%d" % i} for i in range(n)],
            "levels": [11 * i for i in range(n)],
            "roadBlocks": [{"object": "/Level/RoadBlock%d" % i} for i in range(n)],
        }],
        "children": children,
    }


def scene(courses):
    assert len(courses) <= 10, "a scene reaches at most ten goal markers"
    return {"objects": [
        {"name": "Sun", "transform": {"rotation": [50, -35, 0]}, "components": [{"type": "Light", "intensity": 1.0}]},
        {"template": "vehicle/camera", "name": "Camera", "tag": "MainCamera"},
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [GROUND, 1, GROUND]},
                        {"type": "MeshRenderer", "mesh": "Box", "size": [GROUND, 1, GROUND], "color": [0.36, 0.52, 0.3]}]},
        {"name": "Trucks", "components": [{"type": "VehicleTable", "vehicleInfoItems": [
            {"prefab": {"template": "trucks/hauler"}, "price": 0},
            {"prefab": {"template": "trucks/scout"}, "price": 300},
            {"prefab": {"template": "trucks/titan"}, "price": 800}]}]},
        level_objects(courses),
        {"template": "level/level_ui", "name": "LevelUI"},
    ]}


# The courses ----------------------------------------------------------------------------------
# Each scene's courses share the ground (only the played one is switched on); each sets off its own
# way (HEADINGS) and is moved so that it lies in the middle of the ground.


# The way each local level's course sets off (degrees, 0 north): the scenes' starts face all ways.
HEADINGS = [0, 90, 180, 270, 45, 135, 225, 315, 30, 300]


def course(name, lay):
    """Lays a course once to find its extent, then again centred on the ground."""
    heading = HEADINGS[len(CURRENT[1]) % len(HEADINGS)]
    trial = lay(Course(name, 0.0, 0.0, heading)).finish()
    xs = [p[0] for p in trial.route]
    zs = [p[2] for p in trial.route]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    assert max(xs) - min(xs) < GROUND - 60 and max(zs) - min(zs) < GROUND - 60, name + " does not fit the ground"
    return lay(Course(name, -cx, -cz, heading)).finish()


def scene_one():
    CURRENT[0], CURRENT[1] = "level_builder_1", []
    c = CURRENT[1]
    c.append(course("Straight start", lambda k: k.straight(40).bumps(3, 8).bridge(35, 5.2, 1.5).straight(20)))
    c.append(course("First bend", lambda k: k.straight(30).curve(30, 60).bridge(35, 5, 1.6).bumps(2, 8).straight(20)))
    c.append(course("S bends", lambda k: k.straight(25).curve(25, 50).straight(10).curve(25, -100).straight(10).curve(25, 50).bridge(35, 4.8, 1.6).straight(20)))
    c.append(course("The hump", lambda k: k.straight(30).ramp(9, 0.9, 4, 9).bridge(35, 4.8, 1.7).bumps(2, 7).straight(15)))
    c.append(course("Washboard", lambda k: k.straight(30).bumps(8, 2.5, 0.14, 0.6).bridge(35, 4.6, 1.6).bumps(6, 3, 0.16, 0.6).straight(20)))
    c.append(course("The gate", lambda k: k.straight(30).gate(3.8).straight(20).curve(30, -45).straight(15).gate(3.6, offset=1.2).bridge(35, 4.8, 1.6).straight(15)))
    c.append(course("Hairpin", lambda k: k.straight(35).curve(16, 180).bridge(35, 4.6, 1.6).bumps(3, 6).straight(20)))
    c.append(course("Chicane", lambda k: k.straight(25).gate(3.8, offset=-1.5).straight(6).gate(3.8, offset=1.5).straight(6).gate(3.8, offset=-1.5).bridge(35, 4.6, 1.6).ramp(7, 0.7, 3, 7).straight(20)))
    c.append(course("Hills", lambda k: k.straight(25).ramp(8, 0.8, 3, 8).straight(12).ramp(8, 1.0, 3, 8).straight(12).curve(28, 70).bridge(35, 4.4, 1.8).straight(20)))
    c.append(course("Long haul", lambda k: k.straight(30).curve(30, 45).bumps(4, 5).curve(30, -90).straight(15).ramp(8, 0.8, 4, 8).straight(10).curve(30, 45).gate(3.8).bridge(40, 4.4, 1.7).straight(20)))
    return c


def scene_two():
    CURRENT[0], CURRENT[1] = "level_builder_2", []
    c = CURRENT[1]
    c.append(course("Left and right", lambda k: k.straight(25).curve(20, -90).straight(15).curve(20, 90).bridge(45, 4.6, 1.6).bumps(3, 6).straight(20)))
    c.append(course("Side bumps", lambda k: k.straight(25).bumps(4, 5, 0.2, 0.8, half=-1).straight(10).bumps(4, 5, 0.2, 0.8, half=1).bridge(35, 4.6, 1.5).straight(20)))
    c.append(course("High hump", lambda k: k.straight(30).ramp(10, 1.3, 5, 10).straight(25).curve(25, 60).bridge(35, 4.6, 1.6).straight(20)))
    c.append(course("Gates in a bend", lambda k: k.straight(25).curve(35, 40).gate(3.8).curve(35, 40).gate(3.5, offset=-1.0).bridge(35, 4.4, 1.6).straight(20)))
    c.append(course("Double hairpin", lambda k: k.straight(25).curve(16, 180).straight(20).curve(16, -180).bumps(6, 2.5, 0.14, 0.6).bridge(35, 4.8, 1.7).straight(20)))
    c.append(course("Rumble", lambda k: k.straight(20).bumps(10, 2.2, 0.12, 0.5).curve(20, 60).bumps(6, 2.5, 0.14, 0.5).bridge(35, 4.6, 1.6).straight(20)))
    c.append(course("Slalom", lambda k: k.straight(20).gate(3.8, offset=1.8).straight(5).gate(3.8, offset=-1.8).straight(5).gate(3.8, offset=1.8).straight(5).gate(3.8, offset=-1.8).bridge(35, 4.4, 1.6).straight(20)))
    c.append(course("Switchbacks", lambda k: k.straight(20).curve(18, 120).straight(10).curve(18, -120).straight(10).curve(18, 120).straight(10).curve(18, -120).bridge(35, 4.6, 1.6).straight(20)))
    c.append(course("Jumps", lambda k: k.straight(30).ramp(6, 0.9, 2, 6).straight(15).ramp(6, 0.9, 2, 6).straight(15).ramp(6, 1.1, 2, 6).bridge(35, 4.4, 1.8).straight(20)))
    c.append(course("Grand tour", lambda k: k.straight(25).bumps(3, 5).curve(25, 90).gate(3.8).straight(10).ramp(8, 0.9, 3, 8).curve(25, -120).bumps(6, 2.5, 0.14, 0.6).curve(30, 30).bridge(40, 4.4, 1.7).straight(20)))
    return c


def dumps(value, indent=0, width=110):
    """JSON with one indent step per level, but anything that fits in `width` on one line."""
    flat = json.dumps(value)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, dict):
        items = ["%s%s: %s" % (pad, json.dumps(k), dumps(v, indent + 1, width)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 1, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write(path, data):
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


def main(quiet=False):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    scenes = [("level_builder_1", scene_one()), ("level_builder_2", scene_two())]
    for name, courses in scenes:
        write(os.path.join(root, "data", "scenes", name + ".json"), scene(courses))
    # The menu's level table: every level of both scenes, in order. Only that component's text is
    # replaced; the rest of the menu file stays exactly as it is.
    menu_path = os.path.join(root, "data", "scenes", "Menu.json")
    with open(menu_path) as f:
        text = f.read()
    key = text.find('"type": "LevelTable"')
    if key < 0:
        sys.exit("Menu.json has no LevelTable component")
    start = text.rfind("{", 0, key)
    component, length = json.JSONDecoder().raw_decode(text[start:])
    indent = start - text.rfind("\n", 0, start) - 1
    component["levelNames"] = [name for name, _ in scenes]
    component["items"] = [{"levelIndex": si, "localLevel": li}
                          for si, (_, cs) in enumerate(scenes) for li in range(len(cs))]
    dumped = json.dumps(component, indent=1).replace("\n", "\n" + " " * indent)
    with open(menu_path, "w") as f:
        f.write(text[:start] + dumped + text[start + length:])
    for name, courses in scenes:
        for i, c in enumerate(courses):
            if quiet:
                continue
            length = sum(math.hypot(b[0] - a[0], b[2] - a[2]) for a, b in zip(c.route, c.route[1:]))
            print("%s local %d: %-18s %5.0f m, %d objects" % (name, i, c.name, length, len(c.objects)))


if __name__ == "__main__":
    main()

