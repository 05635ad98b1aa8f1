#!/usr/bin/env python3
"""Writes the image test fixtures and what they must decode to.

    tools/make_image_fixtures.py [--compressed] [output folder, default tests/fixtures/image]

--compressed writes only the compressed containers (no ImageMagick needed).

pixels/   PNG files in every colour type, bit depth and interlace, written here
          with zlib; JPEG, BMP and TGA files written by ImageMagick (Debian's
          imagemagick package). Each X has X.rgba beside it: the RGBA8 pixels
          an independent decoder (ImageMagick) reads from it. pixels.txt lists
          name, width, height and the per-channel tolerance (non-zero only for
          JPEG, whose decoders round differently).
compressed/  DDS, PVR (v3 and v2, both byte orders), KTX (both orders), PKM
          and .astc containers with generated payloads. compressed.txt gives,
          per file, either
            ok <TAB> format <TAB> sRGB <TAB> mipmaps <TAB> total <TAB> levels
          where levels are w x h : size @ file offset, comma separated, or
            error <TAB> message
"""

import os
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# --- deterministic content --------------------------------------------------

def sample(x, y, c, maxval, seed):
    # Gradients plus a hash, so neighbouring pixels differ in every channel.
    h = (x * 73856093) ^ (y * 19349663) ^ (c * 83492791) ^ seed
    h = (h ^ (h >> 13)) * 1274126177 & 0xFFFFFFFF
    v = (x * 37 + y * 11 + c * 59 + (h & 31)) % (maxval + 1)
    return v


def sample16(x, y, c, seed):
    # A low byte unlike the high one, so taking the wrong byte shows.
    b = sample(x, y, c, 255, seed)
    lo = (b + 1 + (x + y + c) % 64) % 256
    return b * 256 + lo


# --- PNG writer --------------------------------------------------------------

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(samples), per):
        byte = 0
        group = samples[i:i + per]
        for j, s in enumerate(group):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp, first_filter):
    out = bytearray()
    prev = bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        ftype = (first_filter + i) % 5
        f = bytearray()
        for j, v in enumerate(row):
            a = row[j - bpp] if j >= bpp else 0
            b = prev[j]
            c = prev[j - bpp] if j >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][ftype]
            f.append((v - pred) & 0xFF)
        out.append(ftype)
        out += f
        prev = row
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def write_png(path, w, h, colortype, depth, pixels, interlace=False, palette=None, trns=None, level=9):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colortype]
    bpp = max(1, channels * depth // 8)

    def rows_of(xs, ys):
        rows = []
        for y in ys:
            samples = []
            for x in xs:
                samples.extend(pixels[y][x])
            rows.append(pack_row(samples, depth))
        return rows

    if not interlace:
        raw = filter_rows(rows_of(range(w), range(h)), bpp, 0)
    else:
        raw = b""
        for n, (x0, y0, dx, dy) in enumerate(ADAM7):
            xs, ys = list(range(x0, w, dx)), list(range(y0, h, dy))
            if xs and ys:
                raw += filter_rows(rows_of(xs, ys), bpp, n)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colortype, 0, 0, 1 if interlace else 0))
    if palette is not None:
        data += chunk(b"PLTE", b"".join(bytes(p) for p in palette))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    z = zlib.compress(raw, level)
    # Two IDAT chunks: decoders must join them.
    cut = len(z) // 2
    data += chunk(b"IDAT", z[:cut]) + chunk(b"IDAT", z[cut:]) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def png_cases():
    """(name, w, h, colortype, depth, interlace, pixels, palette, trns)"""
    cases = []
    w, h = 13, 11  # odd sizes leave partial Adam7 blocks
    for colortype, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colortype]
        for depth in depths:
            for interlace in (False, True):
                seed = colortype * 100 + depth
                palette = trns = None
                if colortype == 3:
                    n = 1 << depth
                    palette = [(sample(i, 0, 0, 255, 1), sample(i, 1, 1, 255, 2), sample(i, 2, 2, 255, 3)) for i in range(n)]
                    trns = bytes(sample(i, 3, 3, 255, 4) for i in range(n // 2))
                    px = [[(sample(x, y, 0, n - 1, seed),) for x in range(w)] for y in range(h)]
                elif depth == 16:
                    px = [[tuple(sample16(x, y, c, seed) for c in range(channels)) for x in range(w)] for y in range(h)]
                else:
                    m = (1 << depth) - 1
                    px = [[tuple(sample(x, y, c, m, seed) for c in range(channels)) for x in range(w)] for y in range(h)]
                name = "png_ct%d_%dbit%s" % (colortype, depth, "_interlaced" if interlace else "")
                cases.append((name, w, h, colortype, depth, interlace, px, palette, trns))

    # Colour-key transparency for grey and RGB.
    px = [[(sample(x, y, 0, 255, 7),) for x in range(w)] for y in range(h)]
    key = px[2][3][0]
    cases.append(("png_ct0_8bit_trns", w, h, 0, 8, False, px, None, struct.pack(">H", key)))
    px = [[tuple(sample(x, y, c, 255, 8) for c in range(3)) for x in range(w)] for y in range(h)]
    px[5][6] = px[1][1]
    cases.append(("png_ct2_8bit_trns", w, h, 2, 8, False, px, None, struct.pack(">HHH", *px[1][1])))
    cases.append(("png_1x1", 1, 1, 6, 8, False, [[(10, 20, 30, 40)]], None, None))
    return cases


def png_expected(w, h, colortype, depth, px, palette, trns):
    """RGBA8 by the PNG rules, 16-bit samples reduced to their high byte."""
    out = bytearray()
    scale = lambda v: v >> 8 if depth == 16 else v * 255 // ((1 << depth) - 1)
    key = None
    if trns is not None and colortype == 0:
        key = struct.unpack(">H", trns)[0]
    if trns is not None and colortype == 2:
        key = struct.unpack(">HHH", trns)
    for y in range(h):
        for x in range(w):
            p = px[y][x]
            if colortype == 0:
                g = scale(p[0])
                out += bytes((g, g, g, 0 if key == p[0] else 255))
            elif colortype == 2:
                out += bytes([scale(v) for v in p] + [0 if key == tuple(p) else 255])
            elif colortype == 3:
                r, g, b = palette[p[0]]
                a = trns[p[0]] if p[0] < len(trns) else 255
                out += bytes((r, g, b, a))
            elif colortype == 4:
                g = scale(p[0])
                out += bytes((g, g, g, scale(p[1])))
            else:
                out += bytes(scale(v) for v in p)
    return bytes(out)


# --- files through ImageMagick ----------------------------------------------

def magick_rgba(path, depth=8):
    # -auto-orient: ImageMagick keeps a TGA's bottom-up rows as stored unless told.
    return subprocess.run(["convert", path, "-auto-orient", "-depth", str(depth), "rgba:-"], check=True,
                          capture_output=True).stdout


def netpbm_rgb(path):
    """RGB of a TGA as netpbm's tgatoppm reads it: a second opinion on orientation."""
    ppm = subprocess.run(["tgatoppm", path], check=True, capture_output=True).stdout
    # P6 <w> <h> <maxval> then one whitespace byte.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    return ppm[pos + 1:]


def png_expected16(w, h, colortype, px):
    """16-bit RGBA, little-endian as ImageMagick writes it, for 16-bit files."""
    out = bytearray()
    for y in range(h):
        for x in range(w):
            p = px[y][x]
            if colortype == 0:
                v = (p[0], p[0], p[0], 65535)
            elif colortype == 2:
                v = tuple(p) + (65535,)
            elif colortype == 4:
                v = (p[0], p[0], p[0], p[1])
            else:
                v = tuple(p)
            out += struct.pack("<4H", *v)
    return bytes(out)


def write_pam(path, w, h, alpha, seed):
    depth = 4 if alpha else 3
    body = bytearray()
    for y in range(h):
        for x in range(w):
            # Smooth content: JPEG keeps it close, so the tolerance stays small.
            r = (x * 255) // (w - 1)
            g = (y * 255) // (h - 1)
            b = ((x + y) * 127) // (w + h) + (seed % 64)
            px = [r, g, b]
            if alpha:
                px.append(255 if (x + y) % 3 else (x * 7 + y * 5) % 256)
            body += bytes(px)
    header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (
        w, h, depth, "RGB_ALPHA" if alpha else "RGB")
    with open(path, "wb") as f:
        f.write(header.encode() + body)


def magick_cases():
    """(file name, convert arguments before the output, source has alpha, tolerance)"""
    return [
        ("jpeg_444.jpg", ["-quality", "95", "-sampling-factor", "1x1"], False, 3),
        ("jpeg_420.jpg", ["-quality", "90", "-sampling-factor", "2x2"], False, 3),
        ("jpeg_progressive.jpg", ["-quality", "92", "-interlace", "JPEG"], False, 3),
        ("jpeg_grey.jpg", ["-colorspace", "Gray", "-quality", "95"], False, 2),
        ("bmp_24bit.bmp", ["-type", "TrueColor"], False, 0),
        ("bmp_32bit_alpha.bmp", ["-define", "bmp:format=bmp4", "-type", "TrueColorAlpha"], True, 0),
        ("bmp_8bit_palette.bmp", ["-colors", "200", "-type", "Palette", "-compress", "None"], False, 0),
        ("tga_24bit.tga", ["-type", "TrueColor"], False, 0),
        ("tga_24bit_top_left.tga", ["-type", "TrueColor", "-orient", "TopLeft"], False, 0),
        ("tga_32bit_alpha.tga", ["-type", "TrueColorAlpha"], True, 0),
        ("tga_rle.tga", ["-compress", "RLE", "-type", "TrueColorAlpha"], True, 0),
        ("tga_grey.tga", ["-type", "Grayscale"], False, 0),
    ]


# --- compressed containers --------------------------------------------------

def payload(n, seed):
    return bytes((i * 7 + seed * 13 + (i >> 8)) & 0xFF for i in range(n))


def blocks(w, h, bw, bh):
    return -(-w // bw) * -(-h // bh)


def halve(v):
    return max(1, v // 2)


def dds_file(w, h, mips, fourcc=b"DXT1", dxgi=None, dimension=3, array=1, flags=0x4, block=8, levels=None,
             truncate=0, extra_header=None):
    hdr = bytearray(128)
    hdr[0:4] = b"DDS "
    struct.pack_into("<IIIIIII", hdr, 4, 124, 0x1007 | 0x20000, h, w, 0, 0, mips)
    struct.pack_into("<II", hdr, 76, 32, flags)
    hdr[84:88] = fourcc
    if extra_header:
        for off, data in extra_header:
            hdr[off:off + len(data)] = data
    data = bytes(hdr)
    if dxgi is not None:
        data += struct.pack("<IIIII", dxgi, dimension, 0, array, 0)
    start = len(data)
    count = max(1, mips) if levels is None else levels
    lv, lw, lh, off = [], w, h, start
    body = b""
    for i in range(count):
        size = blocks(lw, lh, 4, 4) * block
        lv.append((lw, lh, size, off))
        body += payload(size, i + 1)
        off += size
        lw, lh = halve(lw), halve(lh)
    data += body
    if truncate:
        data = data[:-truncate]
    return data, lv


PVR_BLOCKS = {0: (16, 8, 2), 1: (16, 8, 2), 2: (8, 8, 4), 3: (8, 8, 4)}
ASTC_FOOTPRINTS = [(4, 4), (5, 4), (5, 5), (6, 5), (6, 6), (8, 5), (8, 6), (8, 8), (10, 5), (10, 6), (10, 8),
                   (10, 10), (12, 10), (12, 12)]
ASTC_NAMES = ["ASTC%dx%d" % f for f in ASTC_FOOTPRINTS]


def pvr_level_size(fid, w, h):
    if 27 <= fid <= 40:
        bw, bh = ASTC_FOOTPRINTS[fid - 27]
        return blocks(w, h, bw, bh) * 16
    if fid in PVR_BLOCKS:
        bw, bh, bpp = PVR_BLOCKS[fid]
    elif fid in (6, 7, 12, 22, 24, 25):
        bw, bh, bpp = 4, 4, 4
    else:
        bw, bh, bpp = 4, 4, 8
    return blocks(w, h, bw, bh) * bw * bh * bpp // 8


def pvr3_file(fid, w, h, mips, colour=0, channel=0, depth=1, meta=b"", big=False, levels=None, truncate=0):
    e = ">" if big else "<"
    hdr = struct.pack(e + "IIQIIIIIIIII", 0x03525650, 0, fid, colour, channel, h, w, depth, 1, 1, mips, len(meta))
    data = hdr + meta
    lv, lw, lh = [], w, h
    for i in range(mips if levels is None else levels):
        size = pvr_level_size(fid, lw, lh)
        lv.append((lw, lh, size, len(data)))
        data += payload(size, i + 3)
        lw, lh = halve(lw), halve(lh)
    if truncate:
        data = data[:-truncate]
    return data, lv


def pvr2_file(ptype, w, h, mips_field, levels, big=False):
    e = ">" if big else "<"
    hdr = bytearray(struct.pack(e + "IIIIIIIIIII", 52, h, w, mips_field, ptype, 0, 0, 0, 0, 0, 0))
    hdr += b"PVR!" if not big else b"!RVP"
    hdr += struct.pack(e + "I", 1)
    fid = {24: 1, 25: 3, 32: 7, 34: 9, 36: 11, 54: 6}.get(ptype, 7)
    data = bytes(hdr)
    lv, lw, lh = [], w, h
    for i in range(levels):
        size = pvr_level_size(fid, lw, lh)
        lv.append((lw, lh, size, len(data)))
        data += payload(size, i + 5)
        lw, lh = halve(lw), halve(lh)
    return data, lv


KTX_ID = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])


def ktx_file(glformat, w, h, mips, sizes, big=False, depth=0, array=0, faces=1, kv=b"", truncate=0):
    e = ">" if big else "<"
    data = KTX_ID + struct.pack(e + "IIIIIIIIIIIII", 0x04030201, 0, 1, 0, glformat, 0, w, h, depth, array, faces,
                                mips, len(kv)) + kv
    lv, lw, lh = [], w, h
    for i, size in enumerate(sizes):
        off = len(data) + 4
        data += struct.pack(e + "I", size) + payload(size, i + 9)
        data += bytes((-size) % 4)
        lv.append((max(1, lw), max(1, lh), size, off))
        lw, lh = lw >> 1, lh >> 1
    if truncate:
        data = data[:-truncate]
    return data, lv


def pkm_file(version, ttype, w, h, size):
    data = b"PKM " + version + struct.pack(">HHHHH", ttype, (w + 3) & ~3, (h + 3) & ~3, w, h)
    return data + payload(size, 11), [(w, h, size, 16)]


def astc_file(bw, bh, bd, x, y, z, size=None, truncate=0):
    n = blocks(x, y, bw, bh) * -(-z // max(bd, 1)) * 16 if size is None else size
    data = struct.pack("<IBBB", 0x5CA1AB13, bw, bh, bd) + x.to_bytes(3, "little") + y.to_bytes(3, "little") + \
        z.to_bytes(3, "little") + payload(n, 13)
    if truncate:
        data = data[:-truncate]
    return data, [(x, y, n, 16)]


def compressed_cases():
    """(file name, bytes, expectation): ("ok", format, srgb, levels) or ("error", message)."""
    c = []

    def ok(name, made, fmt, srgb=False):
        c.append((name, made[0], ("ok", fmt, srgb, made[1])))

    def err(name, data, message):
        c.append((name, data if isinstance(data, bytes) else data[0], ("error", message)))

    # DDS
    ok("dds_dxt1_mips.dds", dds_file(64, 32, 7), "DXT1")
    ok("dds_dxt3.dds", dds_file(16, 16, 1, b"DXT3", block=16), "DXT3")
    ok("dds_dxt5_count0.dds", dds_file(20, 12, 0, b"DXT5", block=16), "DXT5")
    ok("dds_ati1.dds", dds_file(8, 8, 1, b"ATI1"), "BC4")
    ok("dds_bc4s.dds", dds_file(8, 8, 1, b"BC4S"), "BC4s")
    ok("dds_ati2.dds", dds_file(8, 8, 2, b"ATI2", block=16), "BC5")
    ok("dds_bc5s.dds", dds_file(8, 8, 1, b"BC5S", block=16), "BC5s")
    ok("dds_dxt1_3x3.dds", dds_file(3, 3, 2), "DXT1")
    ok("dds_dx10_bc6hs.dds", dds_file(16, 8, 1, b"DX10", dxgi=96, block=16), "BC6hs")
    ok("dds_dx10_bc6h.dds", dds_file(16, 8, 1, b"DX10", dxgi=95, block=16), "BC6h")
    ok("dds_dx10_bc7_srgb.dds", dds_file(8, 8, 4, b"DX10", dxgi=99, block=16), "BC7", True)
    ok("dds_dx10_bc1_srgb.dds", dds_file(8, 8, 1, b"DX10", dxgi=72, dimension=0), "DXT1")
    err("dds_many_mips.dds", dds_file(4, 4, 4), "Could not parse compressed data: Too many mipmap levels.")
    ok("dds_dxt1_full_chain.dds", dds_file(1, 9, 4), "DXT1")
    err("dds_truncated_mip.dds", dds_file(64, 64, 5, truncate=1), "Could not parse compressed data: No readable texture data.")
    err("dds_dx10_array.dds", dds_file(8, 8, 1, b"DX10", dxgi=71, array=2), "Could not parse compressed data: Unsupported format.")
    err("dds_dx10_volume.dds", dds_file(8, 8, 1, b"DX10", dxgi=71, dimension=4), "Could not parse compressed data: Unsupported format.")
    err("dds_zero_width.dds", dds_file(0, 8, 1, levels=0), "Could not parse compressed data: No readable texture data.")
    err("dds_huge.dds", dds_file(0xFFFFFFFF, 0xFFFFFFFF, 1, levels=0), "Could not parse compressed data: No readable texture data.")
    err("dds_uncompressed.dds", dds_file(8, 8, 1, b"\0\0\0\0", flags=0x40), "Could not parse compressed data: Unknown format.")
    err("dds_dxt2.dds", dds_file(8, 8, 1, b"DXT2"), "Could not parse compressed data: Unknown format.")
    # Also carries the legacy PVR tag at 44: only the DDS parser may answer.
    err("dds_with_pvr_tag.dds", dds_file(64, 64, 3, truncate=1, extra_header=[(44, b"PVR!")]),
        "Could not parse compressed data: No readable texture data.")

    # PVR version 3, both byte orders
    for big in (False, True):
        o = "be" if big else "le"
        ok("pvr3_pvrtc4_srgb_%s.pvr" % o, pvr3_file(3, 64, 64, 7, colour=1, big=big), "PVR1rgba4", True)
        ok("pvr3_pvrtc2_%s.pvr" % o, pvr3_file(0, 8, 8, 1, big=big), "PVR1rgb2")
        ok("pvr3_etc1_meta_%s.pvr" % o, pvr3_file(6, 32, 16, 1, meta=payload(12, 99), big=big), "ETC1")
        ok("pvr3_bc4s_%s.pvr" % o, pvr3_file(12, 16, 16, 2, channel=1, big=big), "BC4s")
        ok("pvr3_bc6h_sfloat_%s.pvr" % o, pvr3_file(14, 8, 8, 1, channel=12, big=big), "BC6hs")
        ok("pvr3_astc8x8_%s.pvr" % o, pvr3_file(34, 20, 20, 3, big=big), "ASTC8x8")
        ok("pvr3_eacrgs_%s.pvr" % o, pvr3_file(26, 8, 4, 1, channel=5, big=big), "EACrgs")
    err("pvr3_dxt5_40mips.pvr", pvr3_file(11, 4, 4, 40), "Could not parse PVR file: too many mipmap levels.")
    err("pvr3_depth2.pvr", pvr3_file(7, 8, 8, 1, depth=2), "Image depths greater than 1 in PVR files are unsupported.")
    err("pvr3_format5.pvr", pvr3_file(5, 8, 8, 1, levels=0) [0] + bytes(64), "Could not parse PVR file: unsupported image format.")
    err("pvr3_truncated.pvr", pvr3_file(7, 32, 32, 3, truncate=1), "Could not parse PVR file: invalid size calculation.")
    err("pvr3_huge.pvr", pvr3_file(7, 0xFFFFFFFF, 0xFFFFFFFF, 1, levels=0)[0] + bytes(64),
        "Could not parse PVR file: invalid size calculation.")
    err("pvr3_many_mips.pvr", pvr3_file(7, 4, 4, 0xFFFFFFFF, levels=3)[0], "Could not parse PVR file: too many mipmap levels.")
    ok("pvr3_dxt1_full_chain.pvr", pvr3_file(7, 5, 3, 3), "DXT1")
    err("pvr3_no_mips.pvr", pvr3_file(7, 4, 4, 0, levels=0)[0] + bytes(8), "Could not parse compressed data: No valid data?")

    # PVR legacy: the count leaves out the top level when the file holds one more
    for big in (False, True):
        o = "be" if big else "le"
        ok("pvr2_dxt1_nomips_%s.pvr" % o, pvr2_file(32, 16, 16, 0, 1, big), "DXT1")
        ok("pvr2_dxt1_mips_%s.pvr" % o, pvr2_file(32, 16, 16, 4, 5, big), "DXT1")
        ok("pvr2_pvrtc4_%s.pvr" % o, pvr2_file(25, 32, 32, 2, 2, big), "PVR1rgba4")
    ok("pvr2_dxt1_count_with_top.pvr", pvr2_file(32, 16, 16, 4, 4), "DXT1")
    ok("pvr2_etc1.pvr", pvr2_file(54, 8, 8, 1, 2), "ETC1")
    err("pvr2_dxt1_many_mips.pvr", pvr2_file(32, 16, 16, 6, 7), "Could not parse PVR file: too many mipmap levels.")
    err("pvr2_unsupported.pvr", pvr2_file(99, 8, 8, 0, 1), "Could not parse PVR file: unsupported image format.")

    # KTX, both byte orders
    for big in (False, True):
        o = "be" if big else "le"
        ok("ktx_etc1_mips_%s.ktx" % o, ktx_file(0x8D64, 32, 32, 6, [blocks(32 >> i, 32 >> i, 4, 4) * 8 for i in range(6)], big),
           "ETC1")
        ok("ktx_pad_%s.ktx" % o, ktx_file(0x83F0, 8, 8, 2, [5, 8], big, kv=payload(20, 1)), "DXT1")
    ok("ktx_etc2_srgb_count0.ktx", ktx_file(0x9275, 8, 8, 0, [32]), "ETC2rgb", True)
    ok("ktx_1d.ktx", ktx_file(0x83F0, 16, 0, 3, [32, 16, 8]), "DXT1")
    ok("ktx_astc_srgb.ktx", ktx_file(0x93D4, 12, 12, 1, [16 * 4]), "ASTC6x6", True)
    ok("ktx_bc6hs.ktx", ktx_file(0x8E8E, 4, 4, 1, [16]), "BC6hs")
    err("ktx_many_mips.ktx", ktx_file(0x83F0, 4, 0, 4, [8, 8, 8, 8]), "Could not parse KTX file: too many mipmap levels.")
    err("ktx_rgba8.ktx", ktx_file(0x8058, 4, 4, 1, [64]), "Unsupported image format in KTX file.")
    err("ktx_array.ktx", ktx_file(0x83F0, 4, 4, 1, [8], array=2), "Texture arrays in KTX files are not supported.")
    err("ktx_3d.ktx", ktx_file(0x83F0, 4, 4, 1, [8], depth=2), "3D textures in KTX files are not supported.")
    err("ktx_cube.ktx", ktx_file(0x83F0, 4, 4, 1, [8], faces=6), "Cubemap textures in KTX files are not supported.")
    err("ktx_truncated.ktx", ktx_file(0x83F0, 8, 8, 2, [32, 8], truncate=3), "Could not parse KTX file: unexpected EOF.")
    err("ktx_huge_kv.ktx", ktx_file(0x83F0, 8, 8, 1, [32], kv=b"")[0][:60] + struct.pack("<I", 0xFFFFFFF0) + bytes(8),
        "Could not parse KTX file: unexpected EOF.")
    err("ktx_huge_level.ktx", ktx_file(0x83F0, 8, 8, 1, [])[0] + struct.pack("<I", 0xFFFFFFFF) + bytes(8),
        "Could not parse KTX file: unexpected EOF.")

    # PKM
    ok("pkm_etc1.pkm", pkm_file(b"10", 0, 16, 8, 64), "ETC1")
    ok("pkm_type2.pkm", pkm_file(b"20", 2, 8, 8, 64), "ETC2rgba")
    ok("pkm_type3.pkm", pkm_file(b"20", 3, 8, 8, 64), "ETC2rgba")
    ok("pkm_eacrgs.pkm", pkm_file(b"20", 8, 5, 3, 32), "EACrgs")
    err("pkm_type9.pkm", pkm_file(b"20", 9, 8, 8, 32)[0], "Could not parse PKM file: unsupported texture format.")

    # .astc
    ok("astc_4x4.astc", astc_file(4, 4, 1, 17, 9, 1), "ASTC4x4")
    ok("astc_12x12.astc", astc_file(12, 12, 1, 30, 30, 1), "ASTC12x12")
    ok("astc_depth0.astc", astc_file(10, 8, 0, 20, 16, 1), "ASTC10x8")
    err("astc_4x4x2.astc", astc_file(4, 4, 2, 8, 8, 2)[0], "Could not parse .astc file: unsupported ASTC format 4x4x2.")
    err("astc_6x4.astc", astc_file(6, 4, 1, 8, 8, 1, size=32)[0], "Could not parse .astc file: unsupported ASTC format 6x4x1.")
    err("astc_truncated.astc", astc_file(4, 4, 1, 8, 8, 1, truncate=1)[0], "Could not parse .astc file: file is too small.")
    err("astc_huge.astc", astc_file(4, 4, 1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, size=16)[0], "Could not parse .astc file: file is too small.")
    err("astc_empty_z.astc", astc_file(4, 4, 1, 8, 8, 0, size=0)[0] + bytes(4), "Could not parse compressed data: No valid data?")

    # Nothing accepts these
    err("not_a_texture.bin", b"this is not a texture container at all", "Could not parse compressed data: Unknown format.")
    return c


# --- main -------------------------------------------------------------------

def main():
    args = sys.argv[1:]
    compressed_only = "--compressed" in args
    args = [a for a in args if a != "--compressed"]
    out = os.path.abspath(args[0]) if args else os.path.join(ROOT, "tests", "fixtures", "image")
    pixdir, compdir = os.path.join(out, "pixels"), os.path.join(out, "compressed")
    os.makedirs(pixdir, exist_ok=True)
    os.makedirs(compdir, exist_ok=True)
    if not compressed_only:
        write_pixels(out, pixdir)
    write_compressed(out, compdir)


def write_pixels(out, pixdir):
    manifest = []
    for name, w, h, ct, depth, interlace, px, palette, trns in png_cases():
        path = os.path.join(pixdir, name + ".png")
        write_png(path, w, h, ct, depth, px, interlace, palette, trns)
        expected = png_expected(w, h, ct, depth, px, palette, trns)
        # 16-bit files are checked at full depth: decoders differ in how they
        # reduce to 8 bits, and the engine takes the high byte.
        if depth == 16:
            good = magick_rgba(path, 16) == png_expected16(w, h, ct, px)
        else:
            good = magick_rgba(path) == expected
        if not good:
            sys.exit("%s: ImageMagick reads other pixels than were written" % name)
        with open(path[:-4] + ".rgba", "wb") as f:
            f.write(expected)
        manifest.append("%s.png\t%d\t%d\t0" % (name, w, h))

    # A flat image whose data inflates far beyond twice its compressed size.
    w = h = 64
    flat = [[(200, 100, 50, 255)] * w for _ in range(h)]
    path = os.path.join(pixdir, "png_flat_64.png")
    write_png(path, w, h, 6, 8, flat)
    with open(path[:-4] + ".rgba", "wb") as f:
        f.write(magick_rgba(path))
    manifest.append("png_flat_64.png\t%d\t%d\t0" % (w, h))

    for alpha in (False, True):
        write_pam(os.path.join(out, "source.pam"), 37, 29, alpha, 5)
        for name, args, want_alpha, tol in magick_cases():
            if want_alpha != alpha:
                continue
            path = os.path.join(pixdir, name)
            subprocess.run(["convert", os.path.join(out, "source.pam")] + args + [path], check=True)
            rgba = magick_rgba(path)
            if name.endswith(".tga"):
                rgb = bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
                if rgb != netpbm_rgb(path):
                    sys.exit("%s: ImageMagick and netpbm read different pixels" % name)
            with open(os.path.splitext(path)[0] + ".rgba", "wb") as f:
                f.write(rgba)
            manifest.append("%s\t37\t29\t%d" % (name, tol))
    os.remove(os.path.join(out, "source.pam"))

    with open(os.path.join(out, "pixels.txt"), "w") as f:
        f.write("# file\twidth\theight\ttolerance (made by tools/make_image_fixtures.py)\n")
        f.write("\n".join(sorted(manifest)) + "\n")


def write_compressed(out, compdir):
    lines = []
    for name, data, expect in compressed_cases():
        with open(os.path.join(compdir, name), "wb") as f:
            f.write(data)
        if expect[0] == "ok":
            _, fmt, srgb, levels = expect
            total = sum(l[2] + ((-l[2]) % 4 if name.endswith(".ktx") else 0) for l in levels)
            desc = ",".join("%dx%d:%d@%d" % l for l in levels)
            lines.append("%s\tok\t%s\t%d\t%d\t%d\t%s" % (name, fmt, 1 if srgb else 0, len(levels), total, desc))
        else:
            lines.append("%s\terror\t%s" % (name, expect[1]))
    with open(os.path.join(out, "compressed.txt"), "w") as f:
        f.write("# file\tok\tformat\tsRGB\tmipmaps\ttotal bytes\tw x h:size@offset,...  or  file\terror\tmessage\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
