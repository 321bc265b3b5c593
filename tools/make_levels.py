#!/usr/bin/env python3
"""Writes the level content from the chapters and courses described in this file: the level scenes
data/scenes/level_builder_<n>.json (one per chapter), their place in data/build.json, and the menu's
level table in data/scenes/Menu.json (only the LevelTable component's fields change there).

A chapter is a place (THEMES): its sky, ground, road colours, sun, fog, terrain and props. A course
is a road driven from a start pose: pieces such as straight(40), curve(25, 90) (radius in metres,
angle in degrees, positive to the right), climb(60, 3) (rising 3 m over 60 m), ramp(...), bumps(...),
gate(...), bridge(...). Each piece lays road, kerbs and props and extends the level's route
(LevelRoute waypoints, every few metres along the centre line). Where the road leaves the ground it
lies on an embankment; bends in the country are banked. Everything a level has of its own — its
course, its sun, its ground and the hills around it — sits under its road-block object, which the
level setup switches on for that level only, so the courses may share one ground collider.

Run from the repository root:  python3 tools/make_levels.py
                               python3 tools/make_levels.py --check   (exit 1, naming each file,
                               when data/ differs from what this file makes)
"""
import argparse
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NOTE = "Written by tools/make_levels.py: edit the chapters and courses there and run it, not this file."

ROAD_WIDTH = 8.0
KERB_W, KERB_H = 0.6, 0.2
SHOULDER = 1.2      # verge either side of a raised road, a little below the road's top
BANK_RUN = 3.0      # an embankment's slopes: metres out for each metre down
HILL_RUN = 8.0      # a hill's: the mound the road is laid over, gentle enough to drive on
BEND_STEP = 1.5     # metres of a bend's centre line a piece of its road covers
ROUTE_STEP = 2.5
GROUND = 1400.0
# The Camera's fog fields come with the renderer's fog; until the renderer has them the scenes do
# not name them (the loader refuses a field it does not know).
EMIT_FOG = True
# Careful autopilot pace on these roads, m/s of route, for turning a level's target time into length.
PACE = 7.3
# (scene, local level) -> metres more (or fewer) of country than the pace above gives, found by
# tools/tune_levels.py --times: with them each level's careful drive takes about its target time.
LENGTHEN = {
    ('level_builder_1', 0): 3,
    ('level_builder_1', 1): 35,
    ('level_builder_1', 2): 9,
    ('level_builder_1', 3): -57,
    ('level_builder_1', 4): -44,
    ('level_builder_1', 5): -198,
    ('level_builder_1', 6): -57,
    ('level_builder_1', 7): -75,
    ('level_builder_1', 8): -52,
    ('level_builder_1', 9): -75,
    ('level_builder_2', 0): 0,
    ('level_builder_2', 1): 37,
    ('level_builder_2', 2): 22,
    ('level_builder_2', 3): -53,
    ('level_builder_2', 4): -107,
    ('level_builder_2', 5): -70,
    ('level_builder_2', 6): -72,
    ('level_builder_2', 7): -114,
    ('level_builder_2', 8): -54,
    ('level_builder_2', 9): -14,
    ('level_builder_3', 0): 31,
    ('level_builder_3', 1): 13,
    ('level_builder_3', 2): 57,
    ('level_builder_3', 3): -85,
    ('level_builder_3', 4): -51,
    ('level_builder_3', 5): -21,
    ('level_builder_3', 6): -78,
    ('level_builder_3', 7): -97,
    ('level_builder_3', 8): 0,
    ('level_builder_3', 9): -56,
}
# (scene, local level) -> changes to that level's bridge, found by tools/tune_levels.py: with them
# the careful autopilot keeps every crate and the careless one loses them all on each level.
TUNING = {
    ('level_builder_1', 2): {'runup': 60, 'width': 4.6, 'height': 1.4},
    ('level_builder_1', 3): {'runup': 90, 'width': 4.4, 'height': 1.8},
    ('level_builder_1', 4): {'runup': 60, 'width': 4.4, 'height': 1.8},
    ('level_builder_1', 5): {'runup': 60, 'width': 4.6, 'height': 1.8},
    ('level_builder_1', 6): {'runup': 60, 'width': 4.6, 'height': 1.6},
    ('level_builder_1', 8): {'runup': 60, 'width': 4.4, 'height': 1.4},
    ('level_builder_1', 9): {'runup': 60, 'width': 4.6, 'height': 1.6},
    ('level_builder_2', 0): {'runup': 68, 'width': 4.4, 'height': 1.5},
    ('level_builder_2', 1): {'runup': 60, 'width': 4.6, 'height': 1.6},
    ('level_builder_2', 2): {'runup': 75, 'width': 4.6, 'height': 1.8},
    ('level_builder_2', 3): {'runup': 60, 'width': 4.8, 'height': 1.8},
    ('level_builder_2', 4): {'runup': 75, 'width': 4.6, 'height': 1.6},
    ('level_builder_2', 5): {'runup': 68, 'width': 4.6, 'height': 1.8},
    ('level_builder_2', 6): {'runup': 75, 'width': 4.6, 'height': 1.7},
    ('level_builder_2', 7): {'runup': 75, 'width': 4.6, 'height': 1.6},
    ('level_builder_2', 8): {'runup': 60, 'width': 4.6, 'height': 1.4},
    ('level_builder_2', 9): {'runup': 75, 'width': 4.6, 'height': 1.4},
    ('level_builder_3', 0): {'runup': 60, 'width': 4.6, 'height': 1.6},
    ('level_builder_3', 1): {'runup': 68, 'width': 4.6, 'height': 1.6},
    ('level_builder_3', 2): {'runup': 60, 'width': 4.6, 'height': 1.9},
    ('level_builder_3', 3): {'runup': 60, 'width': 4.6, 'height': 1.7},
    ('level_builder_3', 4): {'runup': 50, 'width': 4.4, 'height': 1.6},
    ('level_builder_3', 5): {'runup': 60, 'width': 4.6, 'height': 1.6},
    ('level_builder_3', 6): {'runup': 60, 'width': 4.6, 'height': 1.4},
    ('level_builder_3', 7): {'runup': 60, 'width': 4.6, 'height': 1.6},
    ('level_builder_3', 8): {'runup': 60, 'width': 4.4, 'height': 1.6},
    ('level_builder_3', 9): {'runup': 60, 'width': 4.6, 'height': 1.5},
}
# The chapter and the courses laid so far, while a chapter's courses are being laid.
CURRENT = ["", [], None]

BARRIER = [0.9, 0.35, 0.12]
BUMP = [0.95, 0.75, 0.15]
CONE = [0.98, 0.5, 0.1]

# The places, one a chapter. Colours are linear RGB 0..1. Each level of a chapter moves along the
# chapter's day (sky, sun) from its first to its last value, and its ground takes another step of
# the ground's range, so no two levels of a chapter look alike either. `terrain`: the steepest grade
# of a climb, the highest rise, how far bends are banked (degrees) and their radius. `rough`: the
# place's broken road (washboard, ruts, frost heaves) that the later levels of a chapter lay in
# their country, its colour and the length of one swell.
THEMES = [
    {"scene": "level_builder_1", "place": "Farmland in daylight",
     "sky": ([0.62, 0.78, 0.95], [0.40, 0.62, 0.92]),
     "sun": ([32, -40], [62, 20]), "sunColor": ([1.0, 0.9, 0.76], [1.0, 0.99, 0.95]), "intensity": (0.95, 1.05),
     "ambient": [0.42, 0.46, 0.52],
     "ground": ([0.30, 0.50, 0.22], [0.50, 0.56, 0.24]),
     "fog": {"color": [0.7, 0.8, 0.9], "start": 150.0, "end": 650.0},
     "road": [0.24, 0.24, 0.26], "stripe": [0.95, 0.9, 0.6], "kerb": [0.85, 0.85, 0.82], "kerbOuter": [0.78, 0.2, 0.18],
     "ramp": [0.55, 0.5, 0.45], "verge": [0.42, 0.36, 0.24], "cone": CONE,
     "terrain": {"grade": 0.06, "rise": 3.0, "bank": 4.0, "radius": 45.0},
     "rough": {"name": "Washboard", "color": [0.47, 0.40, 0.30], "wave": 10.0},
     "hump": {"name": "SpeedHump", "color": [0.95, 0.82, 0.2], "band": [0.12, 0.12, 0.12]},
     "props": "farm"},
    {"scene": "level_builder_2", "place": "Desert canyon at dusk",
     "sky": ([0.95, 0.66, 0.42], [0.62, 0.40, 0.50]),
     "sun": ([24, 70], [8, 100]), "sunColor": ([1.0, 0.72, 0.45], [0.95, 0.48, 0.35]), "intensity": (1.0, 0.85),
     "ambient": [0.46, 0.38, 0.44],
     "ground": ([0.80, 0.56, 0.34], [0.62, 0.38, 0.26]),
     "fog": {"color": [0.85, 0.55, 0.45], "start": 100.0, "end": 500.0},
     "road": [0.40, 0.31, 0.26], "stripe": [0.95, 0.85, 0.55], "kerb": [0.88, 0.78, 0.6], "kerbOuter": [0.7, 0.28, 0.16],
     "ramp": [0.6, 0.42, 0.3], "verge": [0.66, 0.44, 0.3], "cone": [0.95, 0.8, 0.2],
     "terrain": {"grade": 0.07, "rise": 4.0, "bank": 6.0, "radius": 40.0},
     "rough": {"name": "Rut", "color": [0.56, 0.36, 0.24], "wave": 10.0},
     "hump": {"name": "CattleGrid", "color": [0.72, 0.72, 0.7], "band": [0.18, 0.14, 0.12]},
     "props": "desert"},
    {"scene": "level_builder_3", "place": "Snowy mountain pass",
     "sky": ([0.78, 0.84, 0.90], [0.52, 0.60, 0.72]),
     "sun": ([40, -120], [20, -160]), "sunColor": ([0.92, 0.95, 1.0], [0.8, 0.85, 1.0]), "intensity": (0.8, 0.62),
     "ambient": [0.5, 0.55, 0.66],
     "ground": ([0.86, 0.88, 0.93], [0.62, 0.68, 0.78]),
     "fog": {"color": [0.8, 0.84, 0.9], "start": 60.0, "end": 380.0},
     "road": [0.19, 0.2, 0.23], "stripe": [0.95, 0.95, 0.9], "kerb": [0.92, 0.92, 0.95], "kerbOuter": [0.2, 0.35, 0.7],
     "ramp": [0.45, 0.47, 0.52], "verge": [0.55, 0.55, 0.6], "cone": [0.9, 0.15, 0.15],
     "terrain": {"grade": 0.08, "rise": 5.0, "bank": 7.0, "radius": 36.0},
     "rough": {"name": "FrostHeave", "color": [0.66, 0.72, 0.80], "wave": 10.0},
     "hump": {"name": "IceRidge", "color": [0.82, 0.88, 0.95], "band": [0.9, 0.15, 0.15]},
     "props": "snow"},
]


def r3(v):
    return [round(float(a), 3) for a in v]


def lerp(a, b, t):
    if isinstance(a, (list, tuple)):
        return [x + (y - x) * t for x, y in zip(a, b)]
    return a + (b - a) * t


class Rng:
    """A small deterministic generator for prop placement: the same course always gets the same props."""

    def __init__(self, text):
        self.s = sum((i + 1) * ord(c) for i, c in enumerate(text)) % 2147483647 or 1

    def next(self):
        self.s = self.s * 48271 % 2147483647
        return self.s / 2147483647.0

    def range(self, a, b):
        return a + (b - a) * self.next()


def renderer(mesh, size, color, center=None):
    r = {"type": "MeshRenderer", "mesh": mesh, "size": r3(size), "color": r3(color)}
    if center is not None:
        r["center"] = r3(center)
    return r


def obj(name, pos, parts, collider=None, yaw=0.0, pitch=0.0, roll=0.0):
    """An object drawn by `parts` (renderers); `collider` is the size of a box around its origin."""
    comps = ([{"type": "BoxCollider", "size": r3(collider)}] if collider else []) + parts
    o = {"name": name, "transform": {"position": r3(pos)}, "components": comps}
    if yaw or pitch or roll:
        o["transform"]["rotation"] = r3([pitch, yaw, roll])
    return o


def box(name, pos, size, color, yaw=0.0, pitch=0.0, roll=0.0, solid=True):
    return obj(name, pos, [renderer("Box", size, color)], size if solid else None, yaw, pitch, roll)


# How far a seamless piece's box is drawn below the top it collides with (see seamless()): more than
# neighbouring pieces of a bend's easing ever stand apart at the road's edge.
SEAM_SINK = 0.08


def seamless(name, pos, size, color, yaw=0.0, pitch=0.0, roll=0.0, lift=0.0):
    """A solid box whose top is drawn as a plane of its own, `lift` above the collider's top, over
    the box drawn SEAM_SINK lower. Pieces laid overlapping at slightly different angles (a bend's)
    then show one surface, planes of one colour meeting without an edge; drawn as boxes, each
    piece's end stands a hair proud of its neighbour's top and draws a dark line across the road.
    The collider is the box as laid, so the truck drives on the same road."""
    body = renderer("Box", [size[0], size[1] - SEAM_SINK, size[2]], color, [0, -SEAM_SINK / 2, 0])
    top = renderer("Plane", [size[0], 1, size[2]], color, [0, size[1] / 2 + lift, 0])
    top["castShadows"] = False
    return obj(name, pos, [body, top], size, yaw, pitch, roll)


def up_of(pitch, yaw, roll):
    """The object's local +Y in the world for a rotation [pitch, yaw, roll] (degrees; Z, X, then Y)."""
    p, h, r = math.radians(pitch), math.radians(yaw), math.radians(roll)
    x, y, z = -math.sin(r), math.cos(r) * math.cos(p), math.cos(r) * math.sin(p)
    return [x * math.cos(h) + z * math.sin(h), y, -x * math.sin(h) + z * math.cos(h)]


def across_of(pitch, yaw, roll):
    """The object's local +X in the world for a rotation [pitch, yaw, roll], as up_of."""
    p, h, r = math.radians(pitch), math.radians(yaw), math.radians(roll)
    x, y, z = math.cos(r), math.sin(r) * math.cos(p), math.sin(r) * math.sin(p)
    return [x * math.cos(h) + z * math.sin(h), y, -x * math.sin(h) + z * math.cos(h)]


# Props of each place, built from the primitive meshes. Each returns objects standing at `p` (on
# the ground); what a truck could hit has a box collider around its solid part.
def prop_tree(name, p, rng, crown=(0.2, 0.44, 0.2)):
    h = rng.range(1.8, 2.6)
    d = rng.range(2.2, 3.2)
    return [obj(name, [p[0], h / 2, p[2]],
                [renderer("Cylinder", [0.4, h, 0.4], [0.42, 0.3, 0.18]),
                 renderer("Sphere", [d, d * 0.9, d], crown, [0, h / 2 + d * 0.3, 0])], collider=[0.4, h, 0.4])]


def prop_fence(name, p, yaw, length=10.0):
    posts = []
    for i in range(3):
        posts.append(renderer("Box", [0.16, 1.1, 0.16], [0.5, 0.36, 0.22], [0, 0, -length / 2 + i * length / 2]))
    rails = [renderer("Box", [0.06, 0.12, length], [0.62, 0.48, 0.3], [0, dy, 0]) for dy in (-0.1, 0.3)]
    return [obj(name, [p[0], 0.55, p[2]], posts + rails, collider=[0.2, 1.1, length], yaw=yaw)]


def prop_barn(name, p, yaw, rng):
    w, d, h = rng.range(7, 10), rng.range(9, 13), rng.range(4, 5.5)
    red = [0.62, 0.16, 0.12] if rng.next() < 0.7 else [0.55, 0.5, 0.42]
    roof = [0.3, 0.28, 0.3]
    half = w / 2 / math.cos(math.radians(35))
    out = [obj(name, [p[0], h / 2, p[2]],
               [renderer("Box", [w, h, d], red), renderer("Box", [1.6, 2.6, 0.05], [0.92, 0.9, 0.85], [0, -h / 2 + 1.3, d / 2])],
               collider=[w, h, d], yaw=yaw)]
    for side in (-1, 1):
        a = math.radians(yaw)
        off = side * w / 4
        out.append(obj(name + "Roof", [p[0] + math.cos(a) * off, h + w / 4 * math.tan(math.radians(35)) - 0.1,
                                      p[2] - math.sin(a) * off],
                       [renderer("Box", [half + 0.4, 0.2, d + 0.6], roof)], yaw=yaw, roll=side * -35))
    return out


def prop_bale(name, p, rng):
    return [obj(name, [p[0], 0.6, p[2]], [renderer("Cylinder", [1.2, 1.4, 1.2], [0.86, 0.72, 0.38])],
                collider=[1.2, 1.2, 1.4], yaw=rng.range(0, 180), roll=90)]


def prop_silo(name, p):
    return [obj(name, [p[0], 4.0, p[2]],
                [renderer("Cylinder", [3.2, 8.0, 3.2], [0.78, 0.8, 0.82]),
                 renderer("Sphere", [3.2, 2.4, 3.2], [0.55, 0.58, 0.62], [0, 4.0, 0])], collider=[3.0, 8.0, 3.0])]


def prop_field(name, p, yaw, rng):
    c = [[0.86, 0.74, 0.3], [0.56, 0.42, 0.24], [0.46, 0.62, 0.2]][int(rng.next() * 3)]
    return [obj(name, [p[0], 0.015, p[2]], [renderer("Box", [rng.range(18, 30), 0.03, rng.range(25, 40)], c)], yaw=yaw)]


def prop_cactus(name, p, rng):
    h = rng.range(2.2, 3.6)
    green = [0.28, 0.46, 0.24]
    arms = [renderer("Cylinder", [0.5, h, 0.5], green)]
    for side, hh in ((-1, rng.range(0.0, 0.5)), (1, rng.range(-0.4, 0.3))):
        arms.append(renderer("Box", [0.8, 0.3, 0.3], green, [side * 0.5, hh, 0]))
        arms.append(renderer("Cylinder", [0.34, 1.1, 0.34], green, [side * 0.85, hh + 0.5, 0]))
    return [obj(name, [p[0], h / 2, p[2]], arms, collider=[0.5, h, 0.5], yaw=rng.range(0, 180))]


def prop_rock(name, p, rng, color):
    s = [rng.range(1.2, 3.2), rng.range(0.8, 2.2), rng.range(1.2, 3.0)]
    return [obj(name, [p[0], s[1] / 2 - 0.1, p[2]], [renderer("Box", s, color)], collider=s,
                yaw=rng.range(0, 90), pitch=rng.range(-8, 8), roll=rng.range(-8, 8))]


def prop_bush(name, p, rng):
    d = rng.range(0.8, 1.5)
    return [obj(name, [p[0], d * 0.3, p[2]], [renderer("Sphere", [d, d * 0.6, d], [0.5, 0.44, 0.28])])]


def prop_pine(name, p, rng):
    h = rng.range(5.0, 7.5)
    dark = [0.1, 0.28, 0.18]
    parts = [renderer("Cylinder", [0.35, h * 0.3, 0.35], [0.35, 0.25, 0.18], [0, -h * 0.35, 0])]
    for i, (w, y) in enumerate(((2.6, -0.12), (2.0, 0.12), (1.3, 0.34))):
        parts.append(renderer("Sphere", [w, h * 0.3, w], dark, [0, y * h, 0]))
        parts.append(renderer("Sphere", [w * 0.7, h * 0.08, w * 0.7], [0.93, 0.95, 0.98], [0, y * h + h * 0.12, 0]))
    return [obj(name, [p[0], h / 2, p[2]], parts, collider=[0.4, h, 0.4])]


def prop_pole(name, p):
    return [obj(name, [p[0], 1.0, p[2]],
                [renderer("Cylinder", [0.1, 2.0, 0.1], [0.9, 0.15, 0.12]),
                 renderer("Cylinder", [0.11, 0.3, 0.11], [0.95, 0.95, 0.95], [0, 0.55, 0])], collider=[0.12, 2.0, 0.12])]


def prop_snowbank(name, p, yaw, rng):
    return [obj(name, [p[0], 0.0, p[2]], [renderer("Sphere", [rng.range(1.4, 2.2), rng.range(0.7, 1.2), rng.range(4, 7)],
                                                    [0.95, 0.96, 0.99])], yaw=yaw)]


def prop_sign(name, p, yaw, color):
    return [obj(name, [p[0], 1.2, p[2]],
                [renderer("Box", [0.12, 2.4, 0.12], [0.5, 0.5, 0.52]),
                 renderer("Box", [1.4, 0.9, 0.08], color, [0, 0.9, 0])], collider=[0.15, 2.4, 0.15], yaw=yaw)]


# Broken road in the later levels' country (rough_for()). Off: with it the careful autopilot, which
# reads the road's height along its centre line only, does not see a swell's lean, and the lean
# that shakes a fast truck's load also tips the top layer off a slow one on some levels; the
# levels stay as they were until the autopilot reads the road across as well.
LAY_ROUGH = False
# Degrees a swell of broken road leans to one side for each metre of its height.
ROUGH_LEAN = 60.0
# Short humps across the whole road and blind crests in the later levels' country (humps_for(),
# crests_for()), each after a slow-down sign whose stretch the level's route carries
# (`slowStretches`) for a careful driver to obey. Off: driven with tools/flat_out.py, neither costs a
# hurried drive (autopilot care 0.5) its bottom layer of crates. It reaches a hump at about 12 m/s
# and, once the first has slid the load, eases to 4-6 m/s for the rest; the bed's sides hold the
# bottom layer at those speeds (a drive that did not ease off kept it too). The shapes that did
# throw it (0.3 m humps 1.2 m long, crests 2.5 m high over 12 m) stop a careful truck crawling up
# them as well. What makes speed costly on the shipped levels is the bridge deck's humps below.
LAY_HUMPS = False
LAY_CRESTS = False
HUMP_LENGTH = 3.0    # metres a hump rises and falls over
HUMP_PIECES = 6      # boxes along one
HUMP_SPACING = 14.0  # metres from one hump to the next
HUMP_LEAD = 25.0     # plain road from the sign to the first hump
HUMP_SIGN_SPEED = 3.0
HUMP_FIRST = 3       # the first local level that lays them
CREST_LEAD = 20.0
CREST_HALF = 10.0    # metres up to the top, and as many down
CREST_BEND = 90.0    # degrees the road turns over the top (0: none), to the course's side
CREST_RADIUS = 20.0
CREST_SIGN_SPEED = 4.0
CREST_FIRST = 3
# Humps across the deck of the later levels' bridges (deck_humps_for()), after a slow-down sign on
# the run-up: a careful truck crawls over them; a fast one bounces on a deck a little more than
# twice its width, and lands with a wheel over the edge.
LAY_DECK_HUMPS = True
DECK_FIRST = 3            # the first local level that lays them
DECK_HUMP_LENGTH = 1.5    # metres each rises and falls over
DECK_SIGN_AHEAD = 25.0    # metres of run-up between the sign and the bridge's ramp
DECK_SIGN_SPEED = 3.0     # m/s the sign asks for, to the far end of the deck


def prop_warning(name, p, yaw):
    """The sign before broken road: an amber panel with a dark swell drawn on it."""
    amber, dark = [0.98, 0.72, 0.08], [0.08, 0.08, 0.08]
    return [obj(name, [p[0], 1.3, p[2]],
                [renderer("Box", [0.12, 2.6, 0.12], [0.5, 0.5, 0.52]),
                 renderer("Box", [1.1, 1.1, 0.06], amber, [0, 1.0, -0.1]),
                 renderer("Box", [0.8, 0.1, 0.06], dark, [0, 0.86, -0.14]),
                 renderer("Box", [0.34, 0.14, 0.06], dark, [0, 0.98, -0.14])],
                collider=[0.15, 2.6, 0.15], yaw=yaw)]


class Course:
    """A road laid piece by piece from a start pose; heading in degrees, 0 along +z, 90 along +x.
    `y` is the road's height at the current point; `pad` metres of the chapter's country (hills and
    banked bends) are laid after the level's bridge."""

    def __init__(self, name, theme, x=0.0, z=0.0, heading=0.0, pad=0.0, side=1):
        self.name = name
        self.theme = theme
        self.x, self.z, self.h, self.y = x, z, heading, 0.0
        self.start = (x, z, heading)
        self.route = [(x, 0.0, z)]
        self.objects = []
        self.travel = 0.0
        self.next_prop = 6.0
        self.pad = pad
        self.side = side
        self.rng = Rng(theme["scene"] + name)
        self.count = {}
        self.loose = []
        # Stretches of the route a sign asks to be driven slowly: the route's `slowStretches`.
        self.slow = []
        self.highest = 0.0
        # The embankment's slopes (metres out for each metre down, colour), and how far out from
        # the verge the widest of them reaches so far: props stand clear of it.
        self.slope_run, self.slope_color = BANK_RUN, theme["verge"]
        self.reach = 0.0
        # Behind the start: the barrier that keeps the truck from backing off the course.
        self.place(box("Barrier", self.at(-8, 0, 0.6), [ROAD_WIDTH + 2, 1.2, 0.6], BARRIER, yaw=self.h))
        self.surface(-10.0, 0.0, 0.0, 0.0)
        self.objects += prop_sign("Sign", self.ground_at(-4, -(ROAD_WIDTH / 2 + 2.5)), self.h, theme["kerbOuter"])

    # Geometry helpers -------------------------------------------------------------------------
    def fwd(self):
        a = math.radians(self.h)
        return math.sin(a), math.cos(a)

    def at(self, ahead, right, y):
        """A point `ahead` and `right` of the current one, `y` above the road there."""
        p = self.ground_at(ahead, right)
        p[1] = self.y + y
        return p

    def ground_at(self, ahead, right):
        fx, fz = self.fwd()
        rx, rz = fz, -fx
        return [self.x + fx * ahead + rx * right, 0.0, self.z + fz * ahead + rz * right]

    def place(self, o):
        self.objects.append(o)

    def advance(self, d):
        fx, fz = self.fwd()
        self.x += fx * d
        self.z += fz * d
        self.travel += d

    def add_route(self):
        p = (round(self.x, 3), round(self.y, 3), round(self.z, 3))
        if self.route[-1] != p:
            self.route.append(p)

    def slopes(self, a, b, e0, e1):
        """An embankment's slopes either side of the straight road from `a` to `b` metres ahead,
        down from the verge's edge (`e0` rising to `e1` above the ground) at BANK_RUN metres out for
        each metre down. Each side is one plane through the verge's edge, tilted along the grade:
        pieces laid end to end meet along their edge lines, so a climb's slopes run on without a rib."""
        length = b - a
        rise = e1 - e0
        pitch = -math.degrees(math.atan2(rise, length))
        run = math.hypot(length, rise)
        theta = math.atan2(1.0, self.slope_run)
        edge = ROAD_WIDTH / 2 + SHOULDER
        for side in (-1, 1):
            roll = -side * math.degrees(theta)
            up = up_of(pitch, self.h, roll)
            across = across_of(pitch, self.h, roll)
            # Wide enough to reach the ground at the higher end; at the lower end it runs on under it.
            width = math.hypot(1.0, self.slope_run) * max(e0, e1) + 0.3
            p = self.ground_at((a + b) / 2, side * edge)
            p[1] = (e0 + e1) / 2
            c = [p[i] + side * across[i] * width / 2 - up[i] * 0.25 for i in range(3)]
            self.place(box("Bank", c, [width, 0.5, run + 0.02], self.slope_color, yaw=self.h, pitch=pitch, roll=roll))

    def surface(self, a, b, y0, y1, roll=0.0, kerbs=True, kerb_colors=None, banks=True, lift=None, rolls=None,
                bend=0.0, paint=None):
        """Road from `a` to `b` metres ahead, its centre line rising from `y0` to `y1` above the
        ground, rolled by `roll` degrees (positive raises the right edge). On the ground the ground
        itself carries the truck and the road is paint; off it the road is a solid box down into the
        ground, with a verge either side and, when it is high, an embankment's slopes. A piece of a
        bend (`lift` given) is drawn seamless, its road and verge `lift` above what the truck
        drives on (see seamless()). `rolls`, the roll at `a` and at `b` of a piece whose bank
        eases in or out, lays each kerb along its own edge's grade, over its own length of a bend
        of curvature `bend` (1/m, positive to the right). `paint` is the road's colour where it is
        not the place's own."""
        t = self.theme
        length = b - a
        mid = (a + b) / 2
        ym = (y0 + y1) / 2
        self.highest = max(self.highest, y0, y1)
        self.reach = max(self.reach, BANK_RUN * self.highest)
        pitch = -math.degrees(math.atan2(y1 - y0, length))
        run = math.hypot(length, y1 - y0)
        fx, fz = self.fwd()
        top = [self.x + fx * mid, ym, self.z + fz * mid]
        sr = math.sin(math.radians(roll))
        if max(y0, y1) < 1e-3 and abs(roll) < 1e-3:
            self.place(box("Road", [top[0], 0.005, top[2]], [ROAD_WIDTH, 0.01, length + 0.3], paint or t["road"], yaw=self.h,
                           solid=False))
        else:
            up = up_of(pitch, self.h, roll)
            depth = max(y0, y1) + ROAD_WIDTH / 2 * abs(sr) + 0.6
            for name, width, drop, color in (("Road", ROAD_WIDTH, 0.0, paint or t["road"]),
                                             ("Verge", ROAD_WIDTH + 2 * SHOULDER, 0.07, t["verge"])):
                c = [top[i] - up[i] * (depth / 2 + drop) for i in range(3)]
                size = [width, depth, run + (0.06 if name == "Road" else 0.0)]
                if lift is None:
                    self.place(box(name, c, size, color, yaw=self.h, pitch=pitch, roll=roll))
                else:
                    self.place(seamless(name, c, size, color, yaw=self.h, pitch=pitch, roll=roll, lift=lift))
            # The embankment's slopes, down from the verge to the ground either side, gentle enough
            # for a truck that ran off to drive back up. A straight road's come from slopes(); a
            # rolled one (a banked bend) gets a slope of its own height either side.
            edge = ROAD_WIDTH / 2 + SHOULDER
            if banks and abs(roll) < 1e-3:
                if max(y0, y1) - 0.07 >= 0.25:
                    self.slopes(a, b, y0 - 0.07, y1 - 0.07)
            elif banks:
                for side in (-1, 1):
                    e = ym + side * edge * sr - 0.07
                    if e < 0.25:
                        continue
                    across = BANK_RUN * e
                    theta = math.atan2(e, across)
                    mid = edge + across / 2
                    n = [side * math.sin(theta), math.cos(theta)]  # the slope's normal: (across, up)
                    c = [top[0] + fz * side * mid - fz * side * n[0] * 0.25, e / 2 - n[1] * 0.25,
                         top[2] - fx * side * mid + fx * side * n[0] * 0.25]
                    size = [math.hypot(across, e) + 0.1, 0.5, run + 0.3]
                    if lift is None:
                        self.place(box("Bank", c, size, t["verge"], yaw=self.h, pitch=pitch / 2,
                                       roll=-side * math.degrees(theta)))
                    else:
                        self.place(seamless("Bank", c, size, t["verge"], yaw=self.h, pitch=pitch / 2,
                                            roll=-side * math.degrees(theta)))
        if kerbs:
            for i, side in enumerate((-1, 1)):
                off = side * (ROAD_WIDTH / 2 + KERB_W / 2)
                col = kerb_colors[i] if kerb_colors else t["kerb"]
                c = [top[0] + fz * off, ym + off * sr + KERB_H / 2, top[2] - fx * off]
                kerb_pitch, kerb_run = pitch, run
                if rolls is not None:
                    # While the bank changes, an edge climbs faster or slower than the centre line:
                    # a kerb laid at the centre line's grade would stand a few centimetres proud
                    # of its neighbour at each joint.
                    ka, kb = (y0 + off * math.sin(math.radians(rolls[0])), y1 + off * math.sin(math.radians(rolls[1])))
                    along = length * (1 - off * bend)  # the outer kerb of a bend runs further
                    c[1] = (ka + kb) / 2 + KERB_H / 2
                    kerb_pitch, kerb_run = -math.degrees(math.atan2(kb - ka, along)), math.hypot(along, kb - ka)
                self.place(box("Kerb", c, [KERB_W, KERB_H, kerb_run + 0.05], col, yaw=self.h, pitch=kerb_pitch,
                               roll=roll))

    def road_piece(self, a, b, kerbs=True):
        """Level road from `a` to `b` metres ahead at the current height, with its kerbs."""
        self.surface(a, b, self.y, self.y, kerbs=kerbs)

    def scenery(self, length):
        """Props of the place either side, every so often, clear of the verge and the embankment."""
        while self.next_prop < self.travel + length:
            ahead = self.next_prop - self.travel
            clear = ROAD_WIDTH / 2 + 5.0 + (SHOULDER + self.reach if self.highest > 0.25 else 0.0)
            for side in (-1, 1):
                off = side * (clear + self.rng.range(0, 4))
                self.props(ahead, off, side)
            self.next_prop += self.rng.range(10, 18)

    def name_of(self, kind):
        self.count[kind] = self.count.get(kind, 0) + 1
        return kind

    def props(self, ahead, off, side):
        before = len(self.objects)
        self.pick_prop(ahead, off, side)
        self.loose += self.objects[before:]
        del self.objects[before:]

    def clear_of_road(self):
        """Props laid beside one part of the road may stand on another (inside a hairpin): those go."""
        pts = [(p[0], p[2]) for p in self.route]
        for o in self.loose:
            x, _, z = o["transform"]["position"]
            size = next((c["size"] for c in o["components"] if c["type"] == "BoxCollider"),
                        next(c["size"] for c in o["components"] if c["type"] == "MeshRenderer"))
            reach = max(size[0], size[2]) / 2 + ROAD_WIDTH / 2 + 2.5
            if all((x - a) ** 2 + (z - b) ** 2 > reach * reach for a, b in pts):
                self.objects.append(o)

    def pick_prop(self, ahead, off, side):
        kind, rng = self.theme["props"], self.rng
        p = self.ground_at(ahead, off)
        far = self.ground_at(ahead, off + side * rng.range(10, 30))
        roll = rng.next()
        if kind == "farm":
            if roll < 0.45:
                self.objects += prop_tree(self.name_of("Tree"), p, rng)
            elif roll < 0.7:
                self.objects += prop_fence(self.name_of("Fence"), self.ground_at(ahead, off * 0.75), self.h)
            elif roll < 0.8:
                self.objects += prop_bale(self.name_of("Bale"), p, rng)
            elif roll < 0.9:
                self.objects += prop_field(self.name_of("Field"), self.ground_at(ahead, off + side * 22), self.h, rng)
            elif roll < 0.96:
                self.objects += prop_barn(self.name_of("Barn"), far, self.h + rng.range(-20, 20), rng)
            else:
                self.objects += prop_silo(self.name_of("Silo"), far)
        elif kind == "desert":
            if roll < 0.35:
                self.objects += prop_cactus(self.name_of("Cactus"), p, rng)
            elif roll < 0.65:
                self.objects += prop_rock(self.name_of("Rock"), p, rng, [0.62, 0.36, 0.24])
            elif roll < 0.85:
                self.objects += prop_bush(self.name_of("Bush"), p, rng)
            else:
                # Canyon wall: a tall slab of red rock well back from the road.
                s = [rng.range(6, 10), rng.range(10, 22), rng.range(14, 26)]
                q = self.ground_at(ahead, off + side * rng.range(14, 24))
                self.objects.append(obj(self.name_of("Cliff"), [q[0], s[1] / 2 - 0.5, q[2]], [renderer("Box", s, [0.66, 0.32, 0.2])],
                               collider=s, yaw=self.h + rng.range(-15, 15)))
        else:
            if roll < 0.5:
                self.objects += prop_pine(self.name_of("Pine"), p, rng)
            elif roll < 0.7:
                self.objects += prop_pole(self.name_of("Pole"), self.ground_at(ahead, side * (ROAD_WIDTH / 2 + 2.2 + (
                    SHOULDER + self.reach if self.highest > 0.25 else 0.0))))
            elif roll < 0.88:
                self.objects += prop_snowbank(self.name_of("SnowBank"), self.ground_at(ahead, off * 0.7), self.h, rng)
            else:
                self.objects += prop_rock(self.name_of("Rock"), p, rng, [0.42, 0.43, 0.47])

    def drive_on(self, length):
        """Props beside the next `length` metres, then the route along them, a point every few metres."""
        self.scenery(length)
        n = max(1, int(math.ceil(length / ROUTE_STEP)))
        for _ in range(n):
            self.advance(length / n)
            self.add_route()

    def stripes(self, length):
        d = 3.0
        while d < length - 2:
            self.place(box("Stripe", self.at(d, 0, 0.012), [0.25, 0.01, 3.0], self.theme["stripe"], yaw=self.h, solid=False))
            d += 8.0

    # Pieces -----------------------------------------------------------------------------------
    def straight(self, length, stripes=True):
        self.road_piece(0, length)
        if stripes:
            self.stripes(length)
        self.drive_on(length)
        return self

    def climb(self, length, rise):
        """The road rises (or falls, with `rise` below 0) by `rise` metres over `length`, easing in
        and out of the grade so no joint throws the load."""
        n = max(2, int(math.ceil(length / 5.0)))
        step = length / n
        y0 = self.y
        heights = [y0 + rise * (1 - math.cos(math.pi * i / n)) / 2 for i in range(n + 1)]
        self.scenery(length)
        self.climb_slopes(heights, step)
        for i in range(n):
            ya, yb = heights[i], heights[i + 1]
            self.y = ya
            self.surface(0, step, ya, yb, banks=False)
            if i % 2 == 0:
                self.place(box("Stripe", self.at(step / 2, 0, (yb - ya) / 2 + 0.012), [0.25, 0.01, 3.0], self.theme["stripe"],
                               yaw=self.h, pitch=-math.degrees(math.atan2(yb - ya, step)), solid=False))
            self.advance(step)
            self.y = yb
            self.add_route()
        return self

    def climb_slopes(self, heights, step):
        """The slopes of a climb whose road is at `heights` every `step` metres from here: runs of
        steps whose grade hardly changes share one slope, as long as the road's edge stays within
        a few centimetres of it."""
        i, n = 0, len(heights) - 1
        while i < n:
            j = i + 1
            while j < n and all(abs(heights[k] - (heights[i] + (heights[j + 1] - heights[i]) * (k - i) / (j + 1 - i))) < 0.03
                                for k in range(i, j + 2)):
                j += 1
            e0, e1 = heights[i] - 0.07, heights[j] - 0.07
            if max(e0, e1) >= 0.25:
                self.slopes(i * step, j * step, e0, e1)
            i = j

    def hill(self, rise, up, top, down):
        """Over a hill: up, along its top, and down again, on a mound of ground: the road's slopes
        either side run out HILL_RUN metres for each metre down, in a colour between the verge's
        and the ground's, so they read as the hill the road was laid over. The mound is its slopes,
        boxes with colliders of their own size: a truck that leaves the road drives on what it sees."""
        t = self.theme
        self.highest = max(self.highest, self.y + rise)
        self.reach = max(self.reach, HILL_RUN * (self.y + rise))
        kept = self.slope_run, self.slope_color
        self.slope_run, self.slope_color = HILL_RUN, lerp(t["verge"], t["ground"][0], 0.5)
        self.climb(up, rise).straight(top).climb(down, -rise)
        self.slope_run, self.slope_color = kept
        return self

    def curve(self, radius, angle, bank=0.0):
        """An arc of `radius` metres through `angle` degrees, positive to the right; `bank` degrees
        raise its outer edge, eased in over the first 12 m and out over the last. A banked bend's
        pieces are short (BEND_STEP) and each climbs from the height the bank gives its start to
        that of its end, so neighbours meet without a step, overlapping a little so they meet
        without a gap; a bend that is not banked keeps level pieces of 3 m, each running 0.6 m on."""
        arc = radius * math.radians(abs(angle))
        n = max(2, int(math.ceil(arc / (BEND_STEP if bank else 3.0))))
        step = angle / n
        chord = 2 * radius * math.sin(math.radians(abs(step)) / 2)
        # Pieces to the 3 m that the kerb's colours and the cones count in.
        per = max(1, int(round(3.0 / (arc / n)))) if bank else 1
        ease = max(1.0, min(12.0, arc / 3))
        sign = -1 if angle > 0 else 1
        lap = 0.3

        def banked(s):
            return bank * max(0.0, min(1.0, s / ease, (arc - s) / ease))

        def centre(s):
            # Pivot on the inner edge: the outer edge rises, the inner one stays where the road was.
            return self.y + ROAD_WIDTH / 2 * math.sin(math.radians(banked(s)))

        for i in range(n):
            self.h += step / 2
            cols = []
            for side in (-1, 1):
                # The outer kerb of a turn is in the place's warning colour, so the bend reads from afar.
                outer = (side > 0) != (angle > 0)
                cols.append(self.theme["kerbOuter"] if outer and (i // per) % 2 == 0 else self.theme["kerb"])
            if bank:
                s0, s1 = arc * i / n, arc * (i + 1) / n
                y0, y1 = centre(s0), centre(s1)
                grade = (y1 - y0) / chord
                # While the bank eases in or out a flat piece stands for a twisted strip: its corners
                # lie below the strip's by half the change of the edge's height along it, and on
                # the ground the ground would show through there. It is drawn that much higher.
                twist = ROAD_WIDTH / 2 * abs(math.sin(math.radians(banked(s1))) - math.sin(math.radians(banked(s0)))) / 2
                # The roll at the piece's ends, run on over its laps as its height is.
                r0, r1 = sign * banked(s0), sign * banked(s1)
                turn = (r1 - r0) / chord
                rolls = (r0 - turn * lap, r1 + turn * lap) if r0 != r1 else None
                self.surface(-lap, chord + lap, y0 - grade * lap, y1 + grade * lap, roll=sign * banked((s0 + s1) / 2),
                             kerb_colors=cols, lift=round(twist, 3), rolls=rolls, bend=-sign / radius)
            else:
                self.surface(0, chord + 0.6, self.y, self.y, kerb_colors=cols)
            if i % (3 * per) == per:
                side = -1 if angle > 0 else 1
                self.place(box("Cone", self.at(chord / 2, side * (ROAD_WIDTH / 2 + 1.6), 0.4), [0.4, 0.8, 0.4],
                               self.theme["cone"], solid=False))
            self.scenery(chord)
            self.advance(chord)
            self.h += step / 2
            self.add_route()
        return self

    def raised(self, start, up, height, top, down, color, names=("Ramp", "RampTop")):
        """A rise across the road `start` metres ahead: a slope up, a flat top, a slope down, each a
        box whose top face is the surface (the slopes' run from the road to the crest)."""
        t = 0.4
        width = ROAD_WIDTH - 0.2
        for (a, length, rise) in ((start, up, height), (start + up + top, down, -height)):
            theta = math.atan2(abs(rise), length)
            slope = math.hypot(length, rise)
            pitch = -math.degrees(theta) if rise > 0 else math.degrees(theta)
            mid_h = height / 2
            # The top face runs from the ground to the crest; the box hangs below it.
            sign = 1 if rise > 0 else -1
            ahead = a + length / 2 + sign * (t / 2) * math.sin(theta)
            y = mid_h - (t / 2) * math.cos(theta)
            self.place(box(names[0], self.at(ahead, 0, y), [width, t, slope + 0.05], color, yaw=self.h, pitch=pitch))
        self.place(box(names[1], self.at(start + up + top / 2, 0, height - t / 2), [width, t, top + 0.1], color, yaw=self.h))

    def rounded(self, start, length, height, color, pieces=HUMP_PIECES, base=0.0, width=ROAD_WIDTH - 0.2):
        """A rounded hump across the road `start` metres ahead, `base` above it (on a bridge's deck),
        `width` across, rising and falling as a cosine over `length` metres: boxes, each whose top
        face is a chord of the profile."""
        t = 0.3
        step = length / pieces

        def y(f):
            return height * (1 - math.cos(2 * math.pi * f)) / 2

        for i in range(pieces):
            y0, y1 = y(i / pieces), y((i + 1) / pieces)
            theta = math.atan2(y1 - y0, step)
            ahead = start + step * (i + 0.5) + (t / 2) * math.sin(theta)
            lift = base + (y0 + y1) / 2 - (t / 2) * math.cos(theta)
            self.place(box("Hump", self.at(ahead, 0, lift), [width, t, math.hypot(step, y1 - y0) + 0.04], color,
                           yaw=self.h, pitch=-math.degrees(theta)))

    def ramp(self, up=8.0, height=0.8, top=4.0, down=8.0):
        """A hump across the road: a slope up, a flat top, a slope down."""
        self.raised(0.0, up, height, top, down, self.theme["ramp"])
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
            self.route.append((round(p[0], 3), round(self.y, 3), round(p[1], 3)))
        return self

    def causeway(self, length=35.0, width=4.6, height=1.6, slope=10.0, humps=0, hump_height=0.0):
        """A raised strip narrower than the road, with a ramp at each end and a drop at its sides:
        kept to its middle it is just a bridge; a truck weaving along it falls off and tips. `humps`
        rounded humps of `hump_height` across its deck, evenly along it, in the place's hump colour:
        a slow truck nods over them; a fast one bounces, and on a deck this narrow a bounce that
        lands it a little aside drops a wheel over the edge."""
        t = 0.4
        total = slope * 2 + length
        self.road_piece(0, total, kerbs=False)
        theta = math.atan2(height, slope)
        ramp = self.theme["ramp"]
        for (a, sign) in ((0.0, 1), (slope + length, -1)):
            ahead = a + slope / 2 + sign * (t / 2) * math.sin(theta)
            y = height / 2 - (t / 2) * math.cos(theta)
            self.place(box("Ramp", self.at(ahead, 0, y), [width, t, math.hypot(slope, height) + 0.05], ramp,
                           yaw=self.h, pitch=-math.degrees(theta) * sign))
        self.place(box("Bridge", self.at(slope + length / 2, 0, height / 2), [width, height, length + 0.1], ramp, yaw=self.h))
        for i in range(humps):
            at = slope + length * (i + 1) / (humps + 1) - DECK_HUMP_LENGTH / 2
            self.rounded(at, DECK_HUMP_LENGTH, hump_height, self.theme["hump"]["color"], base=height, width=width - 0.1)
        for side in (-1, 1):
            for ahead in (slope, slope + length):
                self.place(box("BridgePost", self.at(ahead, side * (width / 2 + 0.2), height + 0.5), [0.3, 1.0, 0.3],
                               BARRIER, yaw=self.h, solid=False))
            self.place(box("Edge", self.at(slope + length / 2, side * (width / 2 - 0.1), height + 0.005),
                           [0.2, 0.01, length], self.theme["stripe"], yaw=self.h, solid=False))
        self.drive_on(total)
        return self

    def rough(self, swells, height, lead=20.0):
        """A stretch of the place's broken road (THEMES' `rough`): `swells` smooth rises and falls
        of `height` metres, one every `wave` metres, in a colour of its own, after `lead` metres of
        plain road with a warning sign at its start. Taken slowly it only rocks the truck; fast,
        each crest throws the load upward (the lift grows with the square of the speed)."""
        r = self.theme["rough"]
        self.objects += prop_warning(self.name_of("RoughSign"), self.ground_at(2.0, ROAD_WIDTH / 2 + 3.0), self.h)
        self.straight(lead)
        base, wave = self.y, r["wave"]
        pieces = 12
        step = wave / pieces
        self.scenery(swells * wave)
        def lean(f):
            """Degrees the swell leans `f` of the way through it, most at its crest."""
            return ROUGH_LEAN * height * math.sin(math.pi * f)

        def centre(f):
            """The centre line's height `f` of the way through a swell; the swell leans about it."""
            return base + height * (1 - math.cos(2 * math.pi * f)) / 2

        for i in range(swells * pieces):
            f = (i % pieces) / pieces
            ya, yb = centre(f), centre(f + 1 / pieces)
            # Each swell leans to one side, the next to the other.
            side = 1 if (i // pieces) % 2 == 0 else -1
            self.y = ya
            self.surface(0, step, ya, yb, roll=side * lean(f + 0.5 / pieces), banks=False, paint=r["color"])
            self.advance(step)
            self.y = yb
            self.add_route()
        self.y = base
        return self

    def humps(self, count, height, length=HUMP_LENGTH, spacing=HUMP_SPACING, lead=HUMP_LEAD):
        """The place's humps across the whole road (THEMES' `hump`: speed humps, a cattle grid's
        ridges, ridges of ice): a slow-down sign, `lead` metres of plain road, then
        `count` humps of `height` over `length` metres, `spacing` apart, each in a colour of its own
        with a painted band across the road before it. Centred and level across: a slow truck only
        nods over one; the kick a fast one gets grows with its speed."""
        hz = self.theme["hump"]
        self.objects += prop_warning(self.name_of("HumpSign"), self.ground_at(2.0, ROAD_WIDTH / 2 + 3.0), self.h)
        sign = self.length() + 2.0
        self.straight(lead)
        total = spacing * count
        self.road_piece(0, total)
        for i in range(count):
            at = spacing * i + (spacing - length) / 2
            self.place(box("HumpBand", self.at(at - 1.2, 0, 0.011), [ROAD_WIDTH - 0.4, 0.01, 0.6], hz["band"], yaw=self.h,
                           solid=False))
            self.rounded(at, length, height, hz["color"])
        self.drive_on(total)
        # The sign asks for a crawl from where it stands to past the last hump.
        self.slow.append({"from": round(sign, 2), "to": round(self.length(), 2), "speed": HUMP_SIGN_SPEED})
        return self

    def crest(self, rise, half, lead=CREST_LEAD):
        """A blind crest: a slow-down sign, `lead` metres of plain road, then the road rises `rise`
        metres over `half` and falls again over as much, turning CREST_BEND degrees over the top:
        taken slowly it is a rise like any other; fast, the truck goes light over the top, just as
        the road turns."""
        self.objects += prop_warning(self.name_of("CrestSign"), self.ground_at(2.0, ROAD_WIDTH / 2 + 3.0), self.h)
        sign = self.length() + 2.0
        self.straight(lead)
        kept = self.slope_run, self.slope_color
        self.slope_run, self.slope_color = HILL_RUN, lerp(self.theme["verge"], self.theme["ground"][0], 0.5)
        self.highest = max(self.highest, self.y + rise)
        self.reach = max(self.reach, HILL_RUN * (self.y + rise))
        if CREST_BEND:
            self.climb(half, rise).curve(CREST_RADIUS, self.side * CREST_BEND).climb(half, -rise)
        else:
            self.climb(half, rise).climb(half, -rise)
        self.slope_run, self.slope_color = kept
        self.slow.append({"from": round(sign, 2), "to": round(self.length(), 2), "speed": CREST_SIGN_SPEED})
        return self

    def country(self, length):
        """`length` metres of the chapter's country: hills and banked bends, turning each way in
        turn, back on the ground at the end."""
        tr = self.theme["terrain"]
        left = length
        turn = self.side
        swells, height = rough_for(len(CURRENT[1]))
        stretches = 2 if swells and len(CURRENT[1]) >= 7 else 1 if swells else 0
        humps, hump_height, hump_runs = humps_for(len(CURRENT[1]))
        crests, crest_rise = crests_for(len(CURRENT[1]))
        while left > 40:
            run = min(left, 130.0)
            up = 0.38 * run
            rise = min(tr["rise"], tr["grade"] * up / (math.pi / 2))
            self.hill(rise, up, run - 2 * up, up)
            left -= run
            if stretches and left > 40:
                self.rough(swells, height)
                left -= 20.0 + swells * self.theme["rough"]["wave"]
                stretches -= 1
            if crests and left > 40:
                self.crest(crest_rise, CREST_HALF)
                left -= CREST_LEAD + 2 * CREST_HALF
                crests -= 1
            if humps and left > 40:
                self.humps(humps, hump_height)
                left -= HUMP_LEAD + humps * HUMP_SPACING
                hump_runs -= 1
                humps = humps if hump_runs > 0 else 0
            if left > 40:
                angle = min(50.0, math.degrees(min(left, 45.0) / tr["radius"]))
                self.curve(tr["radius"], turn * angle, tr["bank"])
                left -= tr["radius"] * math.radians(angle)
                turn = -turn
        if left > 1:
            self.straight(left)
        return self

    def bridge(self, length=35.0, width=4.6, height=1.6, runup=60.0):
        """A straight run-up, a causeway, then the chapter's country. Per-level changes found by
        tuning come from TUNING."""
        t = TUNING.get((CURRENT[0], len(CURRENT[1])), {})
        # The bridge as laid, for tools/tune_levels.py to try changes around.
        self.bridge_laid = {"runup": t.get("runup", runup), "width": t.get("width", width), "height": t.get("height", height)}
        humps, hump_height = deck_humps_for(len(CURRENT[1]))
        if humps:
            # A slow-down sign on the run-up: the stretch it asks for runs to the far end of the deck.
            lead = min(DECK_SIGN_AHEAD, self.bridge_laid["runup"])
            self.straight(self.bridge_laid["runup"] - lead)
            self.objects += prop_warning(self.name_of("BridgeSign"), self.ground_at(0.0, ROAD_WIDTH / 2 + 3.0), self.h)
            sign = self.length()
            self.straight(lead)
        else:
            self.straight(self.bridge_laid["runup"])
        bridge_length = t.get("length", length)
        self.causeway(bridge_length, self.bridge_laid["width"], self.bridge_laid["height"], humps=humps,
                      hump_height=hump_height)
        if humps:
            # The deck ends a ramp (10 m) before the end of the causeway just laid.
            self.slow.append({"from": round(sign, 2), "to": round(self.length() - 10.0, 2), "speed": DECK_SIGN_SPEED})
        if self.pad > 0:
            self.country(self.pad)
        return self

    def finish(self, extra=10.0):
        """The goal marker where the road ends, and a little road beyond it."""
        self.goal = (self.x, self.y, self.z, self.h)
        self.road_piece(0, extra)
        self.clear_of_road()
        return self

    def length(self):
        return sum(math.hypot(b[0] - a[0], b[2] - a[2]) for a, b in zip(self.route, self.route[1:]))


def mood(theme, local):
    """The look of one level of a chapter: its place in the chapter's day, and its own ground."""
    t = local / 9.0
    g = (local * 3 % 10) / 9.0
    sun = lerp(theme["sun"][0], theme["sun"][1], t)
    return {"sky": lerp(theme["sky"][0], theme["sky"][1], t), "sun": sun,
            "sunColor": lerp(theme["sunColor"][0], theme["sunColor"][1], t),
            "intensity": lerp(theme["intensity"][0], theme["intensity"][1], t),
            "ground": lerp(theme["ground"][0], theme["ground"][1], g)}


# A far hill's ground: the part of its ellipsoid above the ground, in rings of latitude (degrees;
# the ground cuts the ellipsoid at 30, its centre lying a quarter of its height below), each cut
# into sectors, and a level cap above the last: within 0.9 m of the drawn surface (0.45 m for 99 in
# a hundred points), which strays as far from it when the sphere is drawn with 16 segments.
DOME_RINGS = (30.0, 50.0, 70.0, 85.0)
DOME_SECTORS = 10
# A far mountain's: its ellipsoid's centre lies on the ground, so its flank rises from the ground as
# a wall, steeper than a truck climbs for far above where a truck's roof reaches. Only the band a
# truck can touch follows the drawn surface (MOUNTAIN_REACH metres up, one ring of MOUNTAIN_SECTORS
# flat boxes, within half a metre of it); above it MOUNTAIN_CORE boxes stand inside the rock, so
# nothing passes through it either.
MOUNTAIN_REACH = 8.0
MOUNTAIN_SECTORS = 24
MOUNTAIN_CORE = 3
# The steepest grade a truck drives up (a metre up for each metre along is far beyond it): the
# mountain's flank at the band's top must be steeper than this, or a truck could drive above the band.
CLIMBABLE = 1.0


def dome(size, rings_deg=DOME_RINGS, sectors=DOME_SECTORS, cap=True):
    """Colliders for the visible cap of an ellipsoid of `size` (diameters) whose centre is its
    object's origin, above the ground at the first of `rings_deg` (latitudes): one flat box a patch
    of each ring, `sectors` to a ring, its top on the plane that strays least (as much above as
    below) from the patch, and (with `cap`) a level box over the top, so a truck that leaves the
    road and drives on drives up what it sees. Hill-local objects with a collider and nothing drawn."""
    a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
    thick, margin = 1.0, 0.3

    def point(f, t):
        return [a * math.cos(f) * math.cos(t), b * math.sin(f), c * math.cos(f) * math.sin(t)]

    def unit(v):
        n = math.sqrt(sum(x * x for x in v))
        return [x / n for x in v]

    def dot(u, v):
        return sum(x * y for x, y in zip(u, v))

    def slab(up, along, spots):
        """The box whose top lies across `up`, long along `along`, covering the surface points
        `spots` (a patch), its top midway between the highest and lowest of them."""
        along = unit([along[k] - dot(along, up) * up[k] for k in range(3)])
        across = [up[1] * along[2] - up[2] * along[1], up[2] * along[0] - up[0] * along[2],
                  up[0] * along[1] - up[1] * along[0]]
        xs, zs = [dot(across, q) for q in spots], [dot(along, q) for q in spots]
        x0, x1, z0, z1 = min(xs) - margin / 2, max(xs) + margin / 2, min(zs) - margin / 2, max(zs) + margin / 2
        heights = [dot(up, q) for q in spots]
        top = (max(heights) + min(heights)) / 2
        centre = [up[k] * (top - thick / 2) + across[k] * (x0 + x1) / 2 + along[k] * (z0 + z1) / 2 for k in range(3)]
        # The rotation [pitch, yaw, roll] whose local X, Y and Z are across, up and along.
        pitch = math.degrees(math.asin(-along[1]))
        yaw = math.degrees(math.atan2(along[0], along[2]))
        roll = math.degrees(math.atan2(across[1], up[1]))
        return {"name": "Slope", "transform": {"position": r3(centre), "rotation": r3([pitch, yaw, roll])},
                "components": [{"type": "BoxCollider", "size": r3([x1 - x0, thick, z1 - z0])}]}

    rings = [math.radians(f) for f in rings_deg]
    out = []
    for f0, f1 in zip(rings, rings[1:]):
        for j in range(sectors):
            t0, t1 = 2 * math.pi * j / sectors, 2 * math.pi * (j + 1) / sectors
            patch = [point(f0 + (f1 - f0) * u / 4, t0 + (t1 - t0) * v / 4) for u in range(5) for v in range(5)]
            fm, tm = (f0 + f1) / 2, (t0 + t1) / 2
            pm = point(fm, tm)
            up = unit([pm[0] / a ** 2, pm[1] / b ** 2, pm[2] / c ** 2])
            # Along the ring: the ellipse's own tangent there, not the circle's.
            out.append(slab(up, [-a * math.sin(tm), 0.0, c * math.cos(tm)], patch))
    if cap:
        # The top, small enough by then for one level box over it to stay close.
        top = [point(rings[-1] + (math.pi / 2 - rings[-1]) * u / 4, 2 * math.pi * v / 16) for u in range(5) for v in range(16)]
        out.append(slab([0.0, 1.0, 0.0], [0.0, 0.0, 1.0], top))
    return out


def mountain(size):
    """Colliders of a far mountain, an ellipsoid of `size` (diameters) whose centre is on the ground
    at its object's origin: the wall of its foot as a truck meets it (dome()'s flat boxes, one ring
    up to MOUNTAIN_REACH), and MOUNTAIN_CORE boxes stacked inside the rock above, each as wide as
    the ellipsoid is at its top so none stands out of the drawn surface."""
    a, b, c = size[0] / 2, size[1] / 2, size[2] / 2
    top = math.asin(MOUNTAIN_REACH / b)
    # The flank's grade where the band ends: d(height)/d(distance out) of the ellipse there.
    assert b / a / math.tan(top) > CLIMBABLE, "a mountain of %s has a flank a truck could climb" % size
    out = dome(size, [0.0, math.degrees(top)], MOUNTAIN_SECTORS, cap=False)
    # The core: from the ground up to 0.9 of the height, in boxes inscribed in the ellipsoid.
    heights = [0.9 * b * k / MOUNTAIN_CORE for k in range(MOUNTAIN_CORE + 1)]
    for y0, y1 in zip(heights, heights[1:]):
        shrink = math.sqrt(1 - (y1 / b) ** 2) / math.sqrt(2)
        out.append({"name": "Core", "transform": {"position": r3([0, (y0 + y1) / 2, 0])},
                    "components": [{"type": "BoxCollider", "size": r3([2 * a * shrink, y1 - y0, 2 * c * shrink])}]})
    return out


def landscape(c, theme, local):
    """Hills, mesas or mountains around the course, far enough from its road to stay scenery."""
    rng = Rng("land" + theme["scene"] + str(local))
    xs = [p[0] for p in c.route]
    zs = [p[2] for p in c.route]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    reach = max(max(xs) - min(xs), max(zs) - min(zs)) / 2
    out = []
    m = mood(theme, local)
    for i in range(26):
        a = rng.range(0, 2 * math.pi)
        d = rng.range(reach * 0.4, reach + 260)
        x, z = cx + math.cos(a) * d, cz + math.sin(a) * d
        near = min(math.hypot(x - p[0], z - p[2]) for p in c.route[::4])
        kind = theme["props"]
        if kind == "farm":
            w, h = rng.range(60, 160), rng.range(10, 28)
            clear = w / 2 + 25
        elif kind == "desert":
            w, h = rng.range(40, 110), rng.range(25, 60)
            clear = w / 2 + 30
        else:
            w, h = rng.range(90, 200), rng.range(60, 140)
            clear = w / 2 + 35
        if near < clear:
            continue
        if kind == "farm":
            size = [w, h, w * rng.range(0.6, 1.0)]
            hill = obj("Hill", [x, -h * 0.25, z], [renderer("Sphere", size, lerp(m["ground"], [0.2, 0.4, 0.18], 0.35))],
                       yaw=rng.range(0, 180))
            hill["children"] = dome(size)
            out.append(hill)
        elif kind == "desert":
            rock = lerp([0.7, 0.36, 0.22], [0.55, 0.3, 0.24], rng.next())
            # The collider is the rock as drawn; its top band overhangs the ends a little, out of reach.
            block = [w, h, w * rng.range(0.5, 0.9)]
            out.append(obj("Mesa", [x, h / 2, z], [renderer("Box", block, rock),
                                                   renderer("Box", [w * 1.04, 2.0, w * 0.4], lerp(rock, [0.9, 0.7, 0.5], 0.4),
                                                            [0, h / 2 - 1.0, 0])],
                           collider=block, yaw=rng.range(0, 90)))
        else:
            rock = [0.42, 0.45, 0.52]
            size = [w, 2 * h, w * rng.range(0.7, 1.0)]
            peak = obj("Mountain", [x, 0.0, z], [renderer("Sphere", size, rock),
                                                 renderer("Sphere", [w * 0.5, h * 0.8, w * 0.45], [0.95, 0.96, 0.99],
                                                          [0, h * 0.72, 0])],
                       yaw=rng.range(0, 180))
            peak["children"] = mountain(size)
            out.append(peak)
    return out


def level_objects(courses, theme):
    """The Level object: LevelManager, start points, goal markers and road blocks, each road block
    with its own sun, ground and landscape."""
    n = len(courses)
    children = []
    for i, c in enumerate(courses):
        x, z, h = c.start
        children.append({"name": "Start%d" % i, "transform": {"position": r3([x, 0, z]), "rotation": r3([0, h, 0])},
                         "components": [{"type": "SpawnPoint", "id": i}]})
    for i, c in enumerate(courses):
        x, y, z, h = c.goal
        children.append({"template": "level/goal_marker", "name": "Goal%d" % i, "active": False,
                         "transform": {"position": r3([x, y + 0.02, z]), "rotation": r3([0, h, 0])}})
    for i, c in enumerate(courses):
        m = mood(theme, i)
        place = [
            {"name": "Sun", "transform": {"rotation": r3([m["sun"][0], m["sun"][1], 0])},
             "components": [{"type": "Light", "color": r3(m["sunColor"]), "intensity": round(m["intensity"], 3),
                             "ambient": r3(theme["ambient"])}]},
            {"name": "GroundColour", "transform": {"position": [0, -0.5, 0]},
             "components": [renderer("Box", [GROUND, 1, GROUND], m["ground"])]},
        ]
        route = {"type": "LevelRoute", "waypoints": [r3(p) for p in c.route]}
        if c.slow:
            route["slowStretches"] = c.slow
        children.append({"name": "RoadBlock%d" % i, "active": False,
                         "components": [route],
                         "children": place + landscape(c, theme, i) + c.objects})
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


def camera(theme):
    """The chase camera of the vehicle package's template, placed inline so that the scene can give
    it the chapter's sky (and fog)."""
    with open(os.path.join(ROOT, "data", "templates", "vehicle", "camera.json")) as f:
        cam = json.load(f)["object"]
    cam["name"] = "Camera"
    cam["tag"] = "MainCamera"
    for comp in cam["components"]:
        if comp["type"] == "Camera":
            comp["backgroundColor"] = r3(theme["sky"][0])
            if EMIT_FOG:
                comp["fogColor"] = r3(theme["fog"]["color"])
                comp["fogStart"] = theme["fog"]["start"]
                comp["fogEnd"] = theme["fog"]["end"]
    return cam


def scene(courses, theme):
    assert len(courses) <= 10, "a scene reaches at most ten goal markers"
    return {"generated": NOTE, "objects": [
        camera(theme),
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [GROUND, 1, GROUND]}]},
        {"name": "Trucks", "components": [{"type": "VehicleTable", "vehicleInfoItems": [
            {"prefab": {"template": "trucks/hauler"}, "price": 0},
            {"prefab": {"template": "trucks/scout"}, "price": 300},
            {"prefab": {"template": "trucks/titan"}, "price": 800}]}]},
        level_objects(courses, theme),
        {"template": "level/level_ui", "name": "LevelUI"},
    ]}


# The courses ----------------------------------------------------------------------------------
# Each scene's courses share the ground (only the played one is switched on); each sets off its own
# way (HEADINGS) and is moved so that it lies in the middle of the ground.


# The way each local level's course sets off (degrees, 0 north): the scenes' starts face all ways.
HEADINGS = [0, 90, 180, 270, 45, 135, 225, 315, 30, 300]


def rough_for(local):
    """(swells, height in metres) of each stretch of broken road a chapter's level lays in its
    country: none in the first levels, then higher through the chapter; from the eighth level two
    stretches (see country()). None at all while LAY_ROUGH is off."""
    if not LAY_ROUGH or local < 3:
        return 0, 0.0
    return 3 + local // 3, round(0.16 + 0.05 * (local - 3), 2)


def deck_humps_for(local):
    """(humps, height in metres) across the deck of a chapter's level's bridge: none in the first
    levels, then more and higher through the chapter. None while LAY_DECK_HUMPS is off."""
    if not LAY_DECK_HUMPS or local < DECK_FIRST:
        return 0, 0.0
    return 2 + (local - DECK_FIRST) // 2, round(0.17 + 0.012 * (local - DECK_FIRST), 3)


def crests_for(local):
    """(crests, rise in metres) a chapter's level lays in its country: none in the first levels,
    then one, higher through the chapter, and two from the eighth level. None while LAY_CRESTS is off."""
    if not LAY_CRESTS or local < CREST_FIRST:
        return 0, 0.0
    return 1 if local < 7 else 2, round(1.0 + 0.1 * (local - CREST_FIRST), 2)


def humps_for(local):
    """(humps a stretch, height in metres, stretches) of humps a chapter's level lays in its
    country: none in the first levels, then more and higher through the chapter, two stretches
    from the eighth level. None while LAY_HUMPS is off."""
    if not LAY_HUMPS or local < HUMP_FIRST:
        return 0, 0.0, 0
    return 2 + local // 3, round(0.15 + 0.02 * (local - HUMP_FIRST), 2), 1 if local < 7 else 2


def target_time(chapter, local):
    """Seconds a careful drive of this level should take: longer through each chapter, and each
    chapter a little longer than the one before."""
    return 42.0 + 5.0 * chapter + (4.5 + 1.0 * chapter) * local


def check_crossing(c):
    """A course must not run over itself: two parts of the road far apart along it stay apart."""
    pts, s = [], 0.0
    for a, b in zip(c.route, c.route[1:]):
        s += math.hypot(b[0] - a[0], b[2] - a[2])
        pts.append((s, b))
    for i in range(0, len(pts), 2):
        for j in range(i + 2, len(pts), 2):
            if pts[j][0] - pts[i][0] > 40 and math.hypot(pts[j][1][0] - pts[i][1][0], pts[j][1][2] - pts[i][1][2]) < 16:
                raise SystemExit("make_levels: course '%s' runs over itself near (%.0f, %.0f)" %
                                 (c.name, pts[i][1][0], pts[i][1][2]))


def course(name, lay):
    """Lays a course to find its extent and length, then again, with the chapter's country making up
    the length its target time asks for, centred on the ground."""
    theme, local = CURRENT[2], len(CURRENT[1])
    chapter = THEMES.index(theme)
    heading = HEADINGS[local % len(HEADINGS)]
    side = 1 if (local + chapter) % 2 == 0 else -1
    natural = lay(Course(name, theme, 0.0, 0.0, heading)).finish().length()
    pad = max(0.0, PACE * target_time(chapter, local) - natural + LENGTHEN.get((theme["scene"], local), 0.0))
    trial = lay(Course(name, theme, 0.0, 0.0, heading, pad, side)).finish()
    xs = [p[0] for p in trial.route]
    zs = [p[2] for p in trial.route]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    assert max(xs) - min(xs) < GROUND - 200 and max(zs) - min(zs) < GROUND - 200, name + " does not fit the ground"
    c = lay(Course(name, theme, -cx, -cz, heading, pad, side)).finish()
    check_crossing(c)
    return c


def chapter(index):
    CURRENT[0], CURRENT[1], CURRENT[2] = THEMES[index]["scene"], [], THEMES[index]
    return CURRENT[1]


def chapter_one():
    c = chapter(0)
    c.append(course("Straight start", lambda k: k.straight(40).bumps(3, 8).bridge(35, 5.2, 1.5).straight(20)))
    c.append(course("First bend", lambda k: k.straight(30).curve(30, 60).bridge(35, 5, 1.6).bumps(2, 8).straight(20)))
    c.append(course("S bends", lambda k: k.straight(25).curve(25, 50).straight(10).curve(25, -100).straight(10).curve(25, 50).bridge(35, 4.8, 1.6).straight(20)))
    c.append(course("The hump", lambda k: k.straight(30).ramp(9, 0.9, 4, 9).bridge(35, 4.8, 1.7).bumps(2, 7).straight(15)))
    c.append(course("Washboard", lambda k: k.straight(30).bumps(8, 2.5, 0.14, 0.6).bridge(35, 4.6, 1.6).bumps(6, 3, 0.16, 0.6).straight(20)))
    c.append(course("The gate", lambda k: k.straight(30).gate(3.8).straight(20).curve(30, -45).straight(15).gate(3.6, offset=1.2).bridge(35, 4.8, 1.6).straight(15)))
    c.append(course("Hairpin", lambda k: k.straight(35).curve(16, 180).bridge(35, 4.6, 1.6).bumps(3, 6).straight(20)))
    c.append(course("Chicane", lambda k: k.straight(25).gate(3.6, offset=-1.8).straight(5).gate(3.6, offset=1.8).straight(5).gate(3.6, offset=-1.8).straight(30).causeway(30, 2.9, 1.2).bridge(35, 4.6, 1.6).ramp(5, 0.9, 2, 5).straight(20)))
    c.append(course("Hills", lambda k: k.straight(25).ramp(8, 0.8, 3, 8).straight(12).ramp(8, 1.0, 3, 8).straight(12).curve(28, 70).bridge(35, 4.4, 1.8).straight(20)))
    c.append(course("Long haul", lambda k: k.straight(30).curve(30, 45).bumps(4, 5).curve(30, -90).straight(15).ramp(8, 0.8, 4, 8).straight(10).curve(30, 45).gate(3.8).bridge(40, 4.4, 1.7).straight(20)))
    return c


def chapter_two():
    c = chapter(1)
    c.append(course("Left and right", lambda k: k.straight(25).curve(15, -90).straight(8).curve(15, 90).bridge(45, 4.6, 1.6).bumps(4, 4, 0.2).straight(20)))
    c.append(course("Side bumps", lambda k: k.straight(25).bumps(4, 5, 0.2, 0.8, half=-1).straight(10).bumps(4, 5, 0.2, 0.8, half=1).bridge(35, 4.6, 1.5).straight(20)))
    c.append(course("High hump", lambda k: k.straight(30).ramp(10, 1.3, 5, 10).straight(20).curve(40, 60).bridge(35, 4.6, 1.6).straight(20)))
    c.append(course("Gates in a bend", lambda k: k.straight(25).curve(35, 40).gate(3.8).curve(35, 40).gate(3.5, offset=-1.0).bridge(35, 4.4, 1.6).straight(20)))
    c.append(course("Double hairpin", lambda k: k.straight(25).curve(16, 180).straight(20).curve(16, -180).bumps(6, 2.5, 0.14, 0.6).bridge(35, 4.8, 1.7).straight(20)))
    c.append(course("Rumble", lambda k: k.straight(20).bumps(10, 2.2, 0.14, 0.5).curve(30, 60).bumps(6, 2.5, 0.2, 0.5).bridge(35, 4.6, 1.6).straight(20)))
    c.append(course("Slalom", lambda k: k.straight(20).gate(3.8, offset=1.8).straight(5).gate(3.8, offset=-1.8).straight(5).gate(3.8, offset=1.8).straight(5).gate(3.8, offset=-1.8).bridge(35, 4.4, 1.6).straight(20)))
    c.append(course("Switchbacks", lambda k: k.straight(20).curve(18, 120).straight(10).curve(18, -120).straight(10).curve(18, 120).straight(10).curve(18, -120).bridge(35, 4.6, 1.6).straight(20)))
    c.append(course("Jumps", lambda k: k.straight(30).ramp(6, 0.9, 2, 6).straight(15).ramp(6, 0.9, 2, 6).straight(15).ramp(6, 1.1, 2, 6).bridge(35, 4.4, 1.8).straight(20)))
    c.append(course("Grand tour", lambda k: k.straight(25).bumps(3, 5).curve(25, 90).gate(3.8).straight(10).ramp(8, 0.9, 3, 8).curve(25, -120).bumps(6, 2.5, 0.14, 0.6).curve(30, 30).bridge(40, 4.4, 1.7).straight(20)))
    return c


def chapter_three():
    # The pass: what a level asks of the driver comes first, on the valley floor; after the bridge
    # the road climbs into the mountains, over crests and round banked hairpins.
    c = chapter(2)
    c.append(course("First snow", lambda k: k.straight(30).bumps(3, 7).bridge(35, 5.0, 1.5).climb(50, 2.5).straight(20).climb(50, -2.5).straight(20)))
    c.append(course("Pass road", lambda k: k.straight(25).curve(30, 70).straight(15).bridge(35, 4.8, 1.6).climb(60, 3.5).curve(30, -70, 6).climb(60, -3.5).straight(20)))
    c.append(course("Snow gates", lambda k: k.straight(25).gate(3.8).bumps(4, 3, 0.18, 0.6).gate(3.7, offset=1.0).bridge(35, 4.6, 1.6).climb(50, 3).straight(20).climb(50, -3).straight(20)))
    c.append(course("Icy hairpin", lambda k: k.straight(30).curve(18, 160).bumps(4, 5).bridge(35, 4.6, 1.6).climb(45, 2.5).curve(20, -150, 5).climb(45, -2.5).straight(20)))
    c.append(course("Frost heave", lambda k: k.straight(25).bumps(6, 3, 0.22, 0.6).straight(10).curve(24, 40).bumps(5, 3, 0.2, 0.6).straight(25).causeway(25, 2.9, 1.3).bridge(35, 4.6, 1.6).climb(55, 3).climb(55, -3).straight(20)))
    c.append(course("Ridge", lambda k: k.straight(25).curve(40, -50).straight(20).curve(40, 50).bridge(35, 4.6, 1.6).climb(70, 4.5).curve(40, 60, 7).climb(70, -4.5).straight(20)))
    c.append(course("Avalanche gully", lambda k: k.straight(20).curve(22, 90).ramp(8, 0.9, 3, 8).curve(22, -90).gate(3.7, offset=-1.2).bumps(4, 3, 0.2, 0.6).bridge(35, 4.4, 1.6).climb(50, 3).curve(25, 100, 6).climb(50, -3).straight(20)))
    c.append(course("Switchback climb", lambda k: k.straight(20).curve(40, 60).ramp(6, 0.8, 2, 6).curve(40, -60).bridge(35, 4.6, 1.7).climb(40, 2.5).curve(20, 150, 6).climb(40, 2.0).curve(20, -150, 6).climb(60, -4.5).straight(20)))
    c.append(course("Summit", lambda k: k.straight(25).bumps(4, 4, 0.14, 0.6).curve(35, 60).ramp(7, 1.0, 3, 7).bridge(35, 4.4, 1.7).climb(80, 5).straight(25).climb(80, -5).straight(20)))
    c.append(course("Long descent", lambda k: k.straight(25).curve(30, -80).gate(3.8).curve(30, 80).bumps(5, 3, 0.14, 0.6).straight(10).bridge(40, 4.4, 1.7).climb(70, 4.5).curve(30, -80, 7).climb(70, -4.5).straight(20)))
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


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def menu_text(text, scenes):
    """Menu.json with its LevelTable listing every level of every chapter, in order. Only that
    component's text is replaced; the rest of the menu file stays exactly as it is."""
    key = text.find('"type": "LevelTable"')
    if key < 0:
        raise SystemExit("make_levels: data/scenes/Menu.json has no LevelTable component")
    start = text.rfind("{", 0, key)
    component, length = json.JSONDecoder().raw_decode(text[start:])
    indent = start - text.rfind("\n", 0, start) - 1
    component["levelNames"] = [name for name, _ in scenes]
    component["items"] = [{"levelIndex": si, "localLevel": li}
                          for si, (_, cs) in enumerate(scenes) for li in range(len(cs))]
    dumped = json.dumps(component, indent=1).replace("\n", "\n" + " " * indent)
    return text[:start] + dumped + text[start + length:]


def build_text(text, scenes):
    """build.json with every chapter's scene in it: the list keeps its order, and a new chapter's
    scene goes right after the chapter before it (the older scene chain stays last)."""
    names = json.loads(text)
    for k, (name, _) in enumerate(scenes):
        if name not in names:
            before = [n for n, _ in scenes[:k] if n in names]
            names.insert(names.index(before[-1]) + 1 if before else 1, name)
    return json.dumps(names)


def outputs():
    """Every file this tool writes, path (from the repository root) -> its text."""
    scenes = [(THEMES[0]["scene"], chapter_one()), (THEMES[1]["scene"], chapter_two()),
              (THEMES[2]["scene"], chapter_three())]
    out = {}
    for (name, courses), theme in zip(scenes, THEMES):
        out["data/scenes/%s.json" % name] = dumps(scene(courses, theme)) + "\n"
    out["data/build.json"] = build_text(read("data/build.json"), scenes)
    out["data/scenes/Menu.json"] = menu_text(read("data/scenes/Menu.json"), scenes)
    return out, scenes


def main(quiet=False, check=False):
    out, scenes = outputs()
    if check:
        stale = [path for path, text in out.items()
                 if not os.path.exists(os.path.join(ROOT, path)) or read(path) != text]
        for path in stale:
            print("make_levels: %s differs from what tools/make_levels.py makes; run python3 tools/make_levels.py "
                  "and commit the result" % path, file=sys.stderr)
        return 1 if stale else 0
    for path, text in out.items():
        with open(os.path.join(ROOT, path), "w") as f:
            f.write(text)
    if not quiet:
        n = 0
        for name, courses in scenes:
            for i, c in enumerate(courses):
                n += 1
                print("level %2d  %s local %d: %-18s %5.0f m (%.0f m of country), %d objects, target %.0f s" %
                      (n, name, i, c.name, c.length(), c.pad, len(c.objects), target_time(THEMES.index(c.theme), i)))
    return 0


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 naming each file of data/ that differs")
    ap.add_argument("--root", help="the repository to read and write (default: the one this tool is in)")
    args = ap.parse_args()
    if args.root:
        ROOT = os.path.abspath(args.root)
    sys.exit(main(check=args.check))
