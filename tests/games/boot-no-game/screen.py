#!/usr/bin/env python3
"""Reads the no-game screen off a private X server's framebuffer and checks it.

    screen.py FRAMEBUFFER OUT.png

FRAMEBUFFER is the XWD file Xvfb keeps with -fbdir. Waits (up to 60 s) for the
engine's window, lets it draw a second more, saves the window as OUT.png and
checks it: the ground colour between the tiles, tiles in the cells (in several
colours and unlike the ground, over a few generations if need be), the words'
letter tiles and the character in the middle. Prints one line per check and
"N passed, N failed"; exits 0 when all passed.
"""

import os
import struct
import sys
import time
import zlib

GROUND = (136, 193, 206)


def read_screen(path):
    """The screen as (width, height, pixel function) from an XWD file."""
    with open(path, "rb") as f:
        data = f.read()
    h = struct.unpack(">25I", data[:100])
    header, width, height = h[0], h[4], h[5]
    bits, stride, ncolors, byte_order = h[11], h[12], h[19], h[7]
    if bits != 32:
        raise SystemExit("expected a 32-bit screen, got %d bits" % bits)
    base = header + ncolors * 12
    masks = h[14:17]
    order = "<I" if byte_order == 0 else ">I"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in masks]

    def pixel(x, y):
        v = struct.unpack_from(order, data, base + y * stride + x * 4)[0]
        return tuple((v & masks[i]) >> shifts[i] for i in range(3))

    return width, height, pixel


def window_box(width, height, pixel):
    """The bounds of what is not the black root window, along the middle lines."""
    row = [x for x in range(width) if pixel(x, height // 2) != (0, 0, 0)]
    col = [y for y in range(height) if pixel(width // 2, y) != (0, 0, 0)]
    if not row or not col:
        return None
    return row[0], col[0], row[-1] + 1, col[-1] + 1


def close(c, d, tolerance):
    return all(abs(c[i] - d[i]) <= tolerance for i in range(3))


def write_png(path, w, h, pixel, x0, y0):
    rows = b"".join(b"\0" + bytes(v for x in range(w) for v in pixel(x0 + x, y0 + y)) for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    fb, out = sys.argv[1], sys.argv[2]
    deadline = time.time() + 60
    box = None
    while time.time() < deadline:
        if os.path.exists(fb):
            w, h, pixel = read_screen(fb)
            box = window_box(w, h, pixel)
            # Drawn once the ground shows at a cell corner near the window's top left.
            if box and close(pixel(box[0] + 32, box[1] + 32), GROUND, 3):
                break
            box = None
        time.sleep(0.2)
    if box is None:
        print("FAIL the no-game screen never showed")
        print("0 passed, 1 failed")
        return 1

    time.sleep(1)
    w, h, pixel = read_screen(fb)
    x0, y0, x1, y1 = window_box(w, h, pixel)
    ww, wh = x1 - x0, y1 - y0
    write_png(out, ww, wh, pixel, x0, y0)

    def at(x, y):
        return pixel(x0 + x, y0 + y)

    results = []

    def check(name, ok):
        results.append(ok)
        print(("ok " if ok else "FAIL ") + name)

    check("the window is 800x600 (%dx%d)" % (ww, wh), (ww, wh) == (800, 600))

    # Rows of cells clear of the words and the character.
    corners, cells = [], []
    for row in range(wh // 32):
        y = row * 32
        if y + 32 < wh / 2 - 140 or y > wh / 2 + 140:
            for col in range(1, ww // 32):
                corners.append(at(col * 32, max(y, 32)))
                cells.append((col * 32 - 16, y + 16))
    middles = [at(x, y) for x, y in cells]
    ground = sum(close(c, GROUND, 3) for c in corners)

    def covered(colour):
        return sum(not close(m, GROUND, 12) for m in colour)

    tiled = covered(middles)
    seen = {tuple(v // 16 for v in m) for m in middles}
    # The colours are random, and a generator keeps them for five generations:
    # it may pick two near hues (a checkerboard of close colours) or hues near
    # the ground's. Later generations, a second apart each, and the generators
    # picked after them bring others.
    for _ in range(12):
        if len(seen) >= 2 and tiled >= 0.7 * len(middles):
            break
        time.sleep(1.2)
        _, _, later = read_screen(fb)
        colours = [later(x0 + x, y0 + y) for x, y in cells]
        seen |= {tuple(v // 16 for v in c) for c in colours}
        tiled = max(tiled, covered(colours))
    colours = len(seen)
    check("the ground shows between tiles (%d of %d)" % (ground, len(corners)), ground >= 0.95 * len(corners))
    check("tiles cover the cells (%d of %d)" % (tiled, len(middles)), tiled >= 0.7 * len(middles))
    check("tiles in several colours (%d)" % colours, colours >= 2)

    def white(y0_, y1_):
        return sum(min(at(x, y)) > 225 for y in range(y0_, y1_, 2) for x in range(100, 700))

    above, below = white(174, 234), white(366, 426)
    check("letter tiles above the character (%d)" % above, above > 300)
    check("letter tiles below it (%d)" % below, below > 300)

    body = sum(1 for y in range(250, 350) for x in range(352, 448)
               if (lambda c: c[0] > 230 and 140 < c[1] < 225 and c[2] < 150)(at(x, y)))
    check("the character in the middle (%d)" % body, body > 2000)

    passed = sum(results)
    print("%d passed, %d failed" % (passed, len(results) - passed))
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
