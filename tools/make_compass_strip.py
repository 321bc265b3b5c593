#!/usr/bin/env python3
"""Draws data/textures/legacy/compass_strip.png, the compass picture the older rooms scroll along the
top of the screen: 360 degrees of heading, north at the left edge (it wraps), a letter at each
quarter and a tick every 15 degrees.

The component that draws it scales the picture to a width set by the camera (about 13,650 pixels at
1280x720) and keeps its shape, so the picture's width to height ratio sets how tall the strip is on
screen: 8400 x 8 draws about 13 pixels tall, above the level's top row of buttons and clock (from 16
pixels down). Texels stay square on screen.

Run from the project root: python3 tools/make_compass_strip.py
"""
import struct
import zlib
from pathlib import Path

WIDTH, HEIGHT = 8400, 8
BACKGROUND = (15, 18, 24, 110)
LETTER = (240, 240, 240, 255)
NORTH = (240, 70, 55, 255)
TICK = (250, 250, 250, 255)

# 5 x 7 capitals, top row first.
GLYPHS = {
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
}


def draw():
    px = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    per_degree = WIDTH / 360
    for degree in range(0, 360, 15):
        if degree % 90 == 0:
            continue  # the letter marks the quarter
        x = round(degree * per_degree)
        top = HEIGHT - (4 if degree % 45 == 0 else 2)
        for y in range(top, HEIGHT):
            px[y][x] = TICK
    for i, letter in enumerate("NESW"):
        centre = round(i * 90 * per_degree)
        colour = NORTH if letter == "N" else LETTER
        for y, row in enumerate(GLYPHS[letter]):
            for dx, cell in enumerate(row):
                if cell == "#":
                    px[y][(centre - 2 + dx) % WIDTH] = colour
    return px


def png(px):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = Path("data/textures/legacy/compass_strip.png")
    out.write_bytes(png(draw()))
    print(f"{out}: {WIDTH} x {HEIGHT}")
