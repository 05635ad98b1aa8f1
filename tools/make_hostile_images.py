#!/usr/bin/env python3
"""Writes image files built to hurt a decoder, and what loading each must give.

    tools/make_hostile_images.py FOLDER           every file, and FOLDER/hostile.txt
    tools/make_hostile_images.py --corpus FOLDER  only the small made ones (the fuzz seeds)

hostile.txt has one line per file: name <TAB> loader <TAB> expectation, where
loader is "image" (dido.image.newImageData) or "compressed"
(dido.image.newCompressedData), and expectation is "ok WxH" or the end of the
error message. Every file is made here from its bytes, except what the fuzz
target found (found_*), which is committed in its corpus and copied from there.
"""

import os
import struct
import sys
import zlib

CAP = 1 << 26  # pixels a decoder accepts
CORPUS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "tests", "fuzz", "image", "corpus", "imagedata")


def too_large(w, h):
    return "image too large: %dx%d pixels, more than %d" % (w, h, CAP)


def stb(reason):
    return "Could not decode image with stb_image (%s)." % reason


# --- JPEG -------------------------------------------------------------------

def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def dht(table_class, table_id, counts, symbols):
    return segment(0xC4, bytes([table_class << 4 | table_id]) + bytes(counts) + bytes(symbols))


def one_code_table(table_class):
    # A single code of one bit, for symbol 0: DC difference 0, or end of block.
    return dht(table_class, 0, [1] + [0] * 15, [0])


def jpeg(w, h, before_frame=b"", after_scan=b"", scan_bytes=None, scan_tables=0x00):
    """Baseline grey JPEG whose every block is DC 0 then end of block: two zero bits."""
    blocks = ((w + 7) // 8) * ((h + 7) // 8)
    if scan_bytes is None:
        scan_bytes = (blocks * 2 + 7) // 8
    data = b"\xFF\xD8"
    data += segment(0xDB, b"\x00" + bytes([1] * 64))
    data += before_frame
    data += segment(0xC0, struct.pack(">BHHB", 8, h, w, 1) + b"\x01\x11\x00")
    data += one_code_table(0) + one_code_table(1)
    data += segment(0xDA, b"\x01\x01" + bytes([scan_tables]) + b"\x00\x3F\x00")
    data += bytes(scan_bytes)
    data += after_scan
    return data + b"\xFF\xD9"


# Counts that declare 510 codes where stb keeps room for 256.
OVERSIZED = dht(0, 1, [0] * 14 + [255, 255], [7] * 510)
# The same table as the second of one segment, after a good one.
OVERSIZED_SECOND = segment(0xC4, bytes([0x00, 1] + [0] * 15 + [0]) + bytes([0x01] + [0] * 14 + [255, 255]) + bytes([7] * 510))


# --- BMP and TGA --------------------------------------------------------------

def bmp(w, h, bpp=24, pixel_bytes=0):
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, 0, 2835, 2835, 0, 0)
    body = header + bytes(pixel_bytes)
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 40) + body


def tga(w, h, image_type, bpp, pixel_bytes):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, w, h, bpp, 0x20)
    return header + bytes(pixel_bytes)


# --- PNG ----------------------------------------------------------------------

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, extra=b"", idat=None):
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    if idat is None:
        idat = zlib.compress(b"\x00" + bytes(4 * w) * 1)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def zlib_of_zeros(total, piece=1 << 20):
    """A zlib stream of `total` zero bytes, built from one deflated piece
    repeated: each piece ends with a full flush, so all compress alike."""
    assert total % piece == 0
    c = zlib.compressobj(9)
    first = c.compress(bytes(piece)) + c.flush(zlib.Z_FULL_FLUSH)
    again = c.compress(bytes(piece)) + c.flush(zlib.Z_FULL_FLUSH)
    assert first[2:] == again, "zlib did not repeat itself"
    adler = 1
    zeros = bytes(piece)
    for _ in range(total // piece):
        adler = zlib.adler32(zeros, adler)
    # An empty final stored block, then the checksum.
    return first[:2] + again * (total // piece) + b"\x01\x00\x00\xff\xff" + struct.pack(">I", adler)


# --- compressed textures ------------------------------------------------------

def pvr_1x1_dxt1(levels):
    header = struct.pack("<IIQIIIIIIIII", 0x03525650, 0, 7, 0, 0, 1, 1, 1, 1, 1, levels, 0)
    return header + bytes(8 * levels)


def ktx_1x1_dxt1(levels, width=1, height=1):
    ident = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
    header = ident + struct.pack("<IIIIIIIIIIIII", 0x04030201, 0, 1, 0, 0x83F0, 0, width, height, 0, 0, 1, levels, 0)
    return header + (struct.pack("<I", 8) + bytes(8)) * levels


def dds_1x1_dxt1(levels):
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<IIIIIII", header, 4, 124, 0x1007 | 0x20000, 1, 1, 0, 0, levels)
    struct.pack_into("<II", header, 76, 32, 0x4)
    header[84:88] = b"DXT1"
    return bytes(header) + bytes(8 * levels)


# --- the table ----------------------------------------------------------------

def cases():
    """(name, loader, expectation, bytes or a function making them, small enough to seed a fuzzer)."""
    c = []

    def add(name, loader, expect, data, small=True):
        c.append((name, loader, expect, data, small))

    add("jpeg_ok.jpg", "image", "ok 16x8", jpeg(16, 8))
    add("jpeg_huffman_overflow.jpg", "image", stb("bad Huffman table"), jpeg(16, 8, before_frame=OVERSIZED))
    add("jpeg_huffman_overflow_after_scan.jpg", "image", stb("bad Huffman table"), jpeg(16, 8, after_scan=OVERSIZED))
    # stb also reads a table after fill bytes, after stray bytes between segments, and second in its segment.
    add("jpeg_huffman_overflow_fill.jpg", "image", stb("bad Huffman table"), jpeg(16, 8, before_frame=b"\xFF\xFF" + OVERSIZED))
    add("jpeg_huffman_overflow_stray.jpg", "image", stb("bad Huffman table"), jpeg(16, 8, before_frame=b"stray" + OVERSIZED))
    add("jpeg_huffman_overflow_second.jpg", "image", stb("bad Huffman table"), jpeg(16, 8, before_frame=OVERSIZED_SECOND))
    # Stray bytes and fill bytes stb skips, with good tables: it decodes.
    add("jpeg_stray_ok.jpg", "image", "ok 16x8", jpeg(16, 8, before_frame=b"stray\xFF"))
    # The scan names AC table 3, which no segment defined; its codes then all read as 0.
    add("jpeg_undefined_table.jpg", "image", "ok 16x8", jpeg(16, 8, scan_tables=0x03, scan_bytes=64))
    add("jpeg_16000.jpg", "image", stb(too_large(16000, 16000)), jpeg(16000, 16000, scan_bytes=16))
    add("jpeg_4000_tiny.jpg", "image", stb("file too short for a 4000x4000 image"), jpeg(4000, 4000, scan_bytes=16))

    add("bmp_20000.bmp", "image", stb(too_large(20000, 20000)), bmp(20000, 20000, pixel_bytes=16))
    add("bmp_4000_short.bmp", "image", stb("file too short for a 4000x4000 image"), bmp(4000, 4000, pixel_bytes=16))
    add("bmp_bpp2.bmp", "image", stb("bad bpp"), bmp(8000, 8000, bpp=2, pixel_bytes=16))
    add("bmp_ok.bmp", "image", "ok 3x2", bmp(3, 2, pixel_bytes=2 * 12))

    add("tga_rle_20000.tga", "image", stb(too_large(20000, 20000)), tga(20000, 20000, 10, 32, 10))
    add("tga_rle_4000_short.tga", "image", stb("file too short for a 4000x4000 image"), tga(4000, 4000, 10, 32, 10))
    add("tga_raw_1000_short.tga", "image", stb("file too short for a 1000x1000 image"), tga(1000, 1000, 2, 24, 12))
    # 256 pixels in two run packets of 128: the least such a file can hold.
    add("tga_rle_ok.tga", "image", "ok 16x16", tga(16, 16, 10, 32, 0) + (b"\xFF\x10\x20\x30\x40") * 2)

    add("png_40000.png", "image", "Could not decode PNG image (" + too_large(40000, 40000) + ")",
        png(40000, 40000, idat=zlib.compress(bytes(100))))
    add("png_text_bomb.png", "image", "Could not decode PNG image (compressed text unreasonably large)",
        lambda: png(1, 1, extra=chunk(b"zTXt", b"Comment\x00\x00" + zlib_of_zeros(1 << 30))), small=False)
    add("png_icc_bomb.png", "image", "Could not decode PNG image (ICC profile unreasonably large)",
        lambda: png(1, 1, extra=chunk(b"iCCP", b"icc\x00\x00" + zlib_of_zeros(256 << 20))), small=False)

    # Found by the fuzz target. Scans naming Huffman tables no segment defined yet:
    add("found_undefined_huffman_table.jpg", "image", stb("unknown marker"), None)
    # A BMP whose compression field reads negative, which stb takes as none.
    add("found_bmp_negative_compression.bmp", "image", stb("file too short for a 8000x8064 image"), None)

    add("pvr_1x1_65536_levels.pvr", "compressed", "Could not parse PVR file: too many mipmap levels.",
        lambda: pvr_1x1_dxt1(65536), small=False)
    add("ktx_1x1_65536_levels.ktx", "compressed", "Could not parse KTX file: too many mipmap levels.",
        lambda: ktx_1x1_dxt1(65536), small=False)
    # Found by the fuzz target: a width past the int range, and the levels it allows.
    add("found_ktx_width_past_int.ktx", "compressed", "Could not parse KTX file: image too large.",
        ktx_1x1_dxt1(32, width=0xFFF80008, height=8))
    add("dds_1x1_65536_levels.dds", "compressed", "Could not parse compressed data: Too many mipmap levels.",
        lambda: dds_1x1_dxt1(65536), small=False)
    return c


def main():
    args = sys.argv[1:]
    corpus = "--corpus" in args
    args = [a for a in args if a != "--corpus"]
    if len(args) != 1:
        sys.exit(__doc__)
    out = args[0]
    os.makedirs(out, exist_ok=True)
    lines = []
    for name, loader, expect, data, small in cases():
        if data is None:
            if corpus:
                continue
            with open(os.path.join(CORPUS, name), "rb") as f:
                data = f.read()
        if corpus and not small:
            continue
        if callable(data):
            data = data()
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        lines.append("%s\t%s\t%s" % (name, loader, expect))
    if not corpus:
        with open(os.path.join(out, "hostile.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
