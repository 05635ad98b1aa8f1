#!/usr/bin/env python3
"""Writes a small four-channel ProTracker module: a song of four orders of one
pattern at one tick a row, a looped sample struck on row 0, each order left at
row 15 either by a break to the next (the song ends after the fourth, about
1.4 s) or by a jump back to the first (the song repeats for ever)."""
import struct
import sys


def module(ending):
    title = b"dido test".ljust(20, b"\0")
    # Sample 1: a 64-byte square wave, looped whole.
    wave = bytes([0x40] * 32 + [0xC0] * 32)
    samples = struct.pack(">22sHBBHH", b"square", len(wave) // 2, 0, 64, 0, len(wave) // 2)
    samples += struct.pack(">22sHBBHH", b"", 0, 0, 0, 0, 1) * 30
    orders = bytes([0] * 128)
    header = title + samples + bytes([4, 127]) + orders + b"M.K."

    rows = []
    for row in range(64):
        cells = [b"\0\0\0\0"] * 4
        if row == 0:
            period, sample = 428, 1
            cells[0] = bytes([(sample & 0xF0) | (period >> 8), period & 0xFF, (sample & 0x0F) << 4, 0])
            cells[1] = bytes([0, 0, 0xF, 1])
        if row == 15:
            cells[2] = bytes([0, 0, 0xD if ending else 0xB, 0])
        rows.append(b"".join(cells))
    return header + b"".join(rows) + wave


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    with open(out, "wb") as f:
        f.write(module(kind == "ending"))
