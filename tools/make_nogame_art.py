#!/usr/bin/env python3
"""Draws the no-game screen's images and embeds them in its script.

    tools/make_nogame_art.py

Writes seven PNG files into engine/scripts/nogame-art/ (a tile sheet at one
and two times the size, and the five parts of the character: body, eye, pupil,
closed eye and shadow), then replaces the art block of engine/scripts/nogame.lua
(between its "art:begin" and "art:end" lines) with the same files as base64.

Only the standard library: shapes are signed distance functions, covered one
pixel wide for smooth edges, composed "over" in premultiplied RGBA and written
with zlib. Run it again after changing a shape; commit its output.
"""

import base64
import math
import os
import re
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART_DIR = os.path.join(ROOT, "engine", "scripts", "nogame-art")
SCRIPT = os.path.join(ROOT, "engine", "scripts", "nogame.lua")

# Colours of the character (RGB, 0-255).
BODY = (255, 178, 72)
BODY_LIGHT = (255, 214, 130)
OUTLINE = (92, 48, 40)
CHEEK = (246, 120, 120)
LEAF = (92, 178, 96)
LEAF_DARK = (46, 110, 60)
EYE_WHITE = (252, 252, 246)
PUPIL = (44, 30, 48)


class Canvas:
    """Premultiplied RGBA floats, 0..1."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, sdf, colour, alpha=1.0, box=None):
        """Paints colour (RGB 0-255, or a function of x, y giving it) where
        sdf(x, y) < 0, with a one-pixel soft edge; box limits the work."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx, cy = x + 0.5, y + 0.5
                d = sdf(cx, cy)
                cover = min(1.0, max(0.0, 0.5 - d)) * alpha
                if cover <= 0.0:
                    continue
                c = colour(cx, cy) if callable(colour) else colour
                p = self.px[y * self.w + x]
                keep = 1.0 - cover
                p[0] = c[0] / 255.0 * cover + p[0] * keep
                p[1] = c[1] / 255.0 * cover + p[1] * keep
                p[2] = c[2] / 255.0 * cover + p[2] * keep
                p[3] = cover + p[3] * keep

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                row += bytes(min(255, max(0, int(round(v * 255.0)))) for v in (r, g, b, a))
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


# Signed distances (negative inside), in pixels.

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Close to the true distance near the edge, which is all the cover needs.
    def d(x, y):
        nx, ny = (x - cx) / rx, (y - cy) / ry
        k = math.hypot(nx, ny)
        if k == 0.0:
            return -min(rx, ry)
        grad = math.hypot(nx / rx, ny / ry)
        return (k - 1.0) * k / grad
    return d


def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def rotated(sdf, cx, cy, angle):
    c, s = math.cos(angle), math.sin(angle)
    return lambda x, y: sdf(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


def union(*shapes):
    return lambda x, y: min(f(x, y) for f in shapes)


def smooth_union(a, b, k):
    def d(x, y):
        da, db = a(x, y), b(x, y)
        h = max(k - abs(da - db), 0.0) / k
        return min(da, db) - h * h * k * 0.25
    return d


def ring(sdf, width):
    """The band of the given width just inside the shape's edge."""
    return lambda x, y: max(sdf(x, y), -sdf(x, y) - width)


def arc(cx, cy, r, start, stop, width):
    """A stroke along a circle from angle start to stop (radians, y down)."""
    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        mid, half = (start + stop) / 2.0, (stop - start) / 2.0
        rel = (a - mid + math.pi) % (2.0 * math.pi) - math.pi
        if abs(rel) <= half:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2.0
        ends = [(cx + r * math.cos(t), cy + r * math.sin(t)) for t in (start, stop)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2.0
    return d


def shade(light, dark, top, bottom):
    """A vertical blend from light at y = top to dark at y = bottom."""
    def c(x, y):
        t = min(1.0, max(0.0, (y - top) / (bottom - top)))
        return tuple(light[i] + (dark[i] - light[i]) * t for i in range(3))
    return c


# The tile sheet: four white tiles a row, tinted by the screen.

TILE_SHAPES = ("square", "circle", "diamond", "clover")


def tile_shape(kind, cx, cy, u):
    if kind == "square":
        return rounded_box(cx, cy, 12 * u, 12 * u, 4 * u)
    if kind == "circle":
        return circle(cx, cy, 12.5 * u)
    if kind == "diamond":
        return rotated(rounded_box(cx, cy, 10 * u, 10 * u, 3 * u), cx, cy, math.pi / 4)
    # Four round lobes about the middle.
    lobes = [circle(cx + dx * 6 * u, cy + dy * 6 * u, 6.5 * u) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
    return union(circle(cx, cy, 7 * u), *lobes)


def tile_sheet(scale):
    size = 32 * scale
    canvas = Canvas(size * len(TILE_SHAPES), size)
    for i, kind in enumerate(TILE_SHAPES):
        cx, cy = i * size + size / 2.0, size / 2.0
        shape = tile_shape(kind, cx, cy, scale)
        box = (i * size, 0, (i + 1) * size, size)
        # Lit from the top left; a darker rim so neighbouring tiles of one colour stay apart.
        canvas.paint(shape, lambda x, y, cx=cx, cy=cy: [255 - 28 * max(0.0, ((x - cx) + (y - cy)) / size)] * 3, box=box)
        canvas.paint(ring(shape, 2.0 * scale), (206, 206, 206), box=box)
        canvas.paint(circle(cx - 5 * scale, cy - 5 * scale, 2.5 * scale), (255, 255, 255), 0.8, box=box)
    return canvas


# The character, drawn at twice its size on screen.

def body():
    w, h = 192, 200
    canvas = Canvas(w, h)
    cx = w / 2.0
    # A round top over a wide base: a gumdrop.
    top = circle(cx, 104, 74)
    base = rounded_box(cx, 150, 78, 38, 34)
    shape = smooth_union(top, base, 24)
    feet = union(ellipse(cx - 40, 186, 22, 11), ellipse(cx + 40, 186, 22, 11))
    stem = rounded_box(cx + 2, 26, 4, 14, 3)
    leaf = rotated(ellipse(cx + 24, 14, 20, 9), cx + 24, 14, -0.45)
    vein = rotated(rounded_box(cx + 22, 15, 14, 1.2, 1.2), cx + 22, 15, -0.45)

    canvas.paint(feet, OUTLINE)
    canvas.paint(stem, LEAF_DARK)
    canvas.paint(leaf, LEAF_DARK)
    canvas.paint(rotated(ellipse(cx + 24, 14, 16.5, 6), cx + 24, 14, -0.45), LEAF)
    canvas.paint(vein, LEAF_DARK, 0.8)
    canvas.paint(shape, OUTLINE)
    inner = lambda x, y: shape(x, y) + 5.0
    canvas.paint(inner, shade(BODY_LIGHT, BODY, 30, 150))
    canvas.paint(ellipse(cx, 156, 48, 30), BODY_LIGHT, 0.7)
    canvas.paint(ellipse(cx - 58, 128, 13, 8), CHEEK, 0.75)
    canvas.paint(ellipse(cx + 58, 128, 13, 8), CHEEK, 0.75)
    canvas.paint(arc(cx, 122, 14, 0.35, math.pi - 0.35, 5), OUTLINE)
    return canvas


def eye():
    canvas = Canvas(48, 56)
    shape = ellipse(24, 28, 21, 25)
    canvas.paint(shape, OUTLINE)
    canvas.paint(lambda x, y: shape(x, y) + 4.0, EYE_WHITE)
    return canvas


def pupil():
    canvas = Canvas(26, 26)
    canvas.paint(circle(13, 13, 11), PUPIL)
    canvas.paint(circle(9, 9, 3.5), (255, 255, 255))
    return canvas


def lid():
    canvas = Canvas(48, 56)
    shape = ellipse(24, 28, 21, 25)
    canvas.paint(shape, OUTLINE)
    canvas.paint(lambda x, y: shape(x, y) + 4.0, BODY)
    canvas.paint(arc(24, 18, 16, 0.45, math.pi - 0.45, 4.5), OUTLINE)
    return canvas


def shadow():
    canvas = Canvas(168, 40)
    for i in range(6):
        k = i / 5.0
        canvas.paint(ellipse(84, 20, 80 - 44 * k, 18 - 10 * k), (0, 0, 0), 0.07)
    return canvas


IMAGES = [
    ("tiles", lambda: tile_sheet(1)),
    ("tiles@2x", lambda: tile_sheet(2)),
    ("body", body),
    ("eye", eye),
    ("pupil", pupil),
    ("lid", lid),
    ("shadow", shadow),
]


def lua_block(encoded):
    lines = ["-- art:begin (written by tools/make_nogame_art.py; do not edit)", "art = {"]
    for name, text in encoded:
        lines.append('\t["%s"] = "%s",' % (name, text))
    lines.append("}")
    lines.append("-- art:end")
    return "\n".join(lines)


def main():
    os.makedirs(ART_DIR, exist_ok=True)
    encoded = []
    for name, make in IMAGES:
        data = make().png()
        with open(os.path.join(ART_DIR, name + ".png"), "wb") as f:
            f.write(data)
        encoded.append((name, base64.b64encode(data).decode("ascii")))

    with open(SCRIPT, encoding="utf-8") as f:
        script = f.read()
    pattern = re.compile(r"^-- art:begin.*?^-- art:end$", re.S | re.M)
    if not pattern.search(script):
        raise SystemExit("%s has no art block" % SCRIPT)
    script = pattern.sub(lambda m: lua_block(encoded), script, count=1)
    with open(SCRIPT, "w", encoding="utf-8") as f:
        f.write(script)


if __name__ == "__main__":
    main()
