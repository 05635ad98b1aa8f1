#!/usr/bin/env python3
"""Writes game archives built to hurt the code that mounts them, and fair ones
near the same limits; and games in formats other than zip, which are refused.

    tools/make_hostile_archives.py FOLDER

FOLDER/archives.txt has one line per archive: name <TAB> expectation, where
expectation is "ok" (it mounts and its main.lua reads back as
"print('<name>')") or the end of the error that refuses it. Each main.lua
prints its archive's name.
"""

import io
import os
import stat
import struct
import sys
import warnings
import zipfile

# The archives that hold a name twice do so on purpose.
warnings.filterwarnings("ignore", "Duplicate name")

MAX_NODES = 131072
MAX_DEPTH = 64
MAX_SYMLINKS = 256
MAX_PATH_MIB = 64

NOT_RELATIVE = "it holds an entry whose name is not a relative path (%s)."


def link(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3  # Unix
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    z.writestr(info, target)


def folder(z, name):
    info = zipfile.ZipInfo(name.rstrip("/") + "/")
    info.external_attr = (stat.S_IFDIR | 0o755) << 16
    z.writestr(info, "")


def main_lua(name):
    return "print('%s')\n" % name


# Each writer fills an open ZipFile for the archive called name.

def link_chain(length):
    # main.lua is the first of `length` links, each to the next; the last
    # points at the code.
    def write(z, name):
        link(z, "main.lua", "l1" if length > 1 else "code.lua")
        for i in range(1, length):
            link(z, "l%d" % i, "l%d" % (i + 1) if i + 1 < length else "code.lua")
        z.writestr("code.lua", main_lua(name))
    return write


def deep(files, depth):
    # `files` files, each in its own chain of `depth` folders.
    def write(z, name):
        z.writestr("main.lua", main_lua(name))
        for i in range(files):
            z.writestr("a%d/" % i + "d/" * (depth - 1) + "f.txt", "")
    return write


def flat(entries):
    def write(z, name):
        z.writestr("main.lua", main_lua(name))
        for i in range(1, entries):
            z.writestr("e%d" % i, "")
    return write


def long_paths(files):
    # 64 folders of 1,000 bytes each above every file: about 2 MiB of
    # distinct paths per file.
    def write(z, name):
        z.writestr("main.lua", main_lua(name))
        for i in range(files):
            z.writestr("%04d" % i + ("/" + "x" * 1000) * (MAX_DEPTH - 1) + "/f", "")
    return write


def game(files_per_stage):
    # What a big game ships, as `zip -r` writes it: folders listed, a few
    # nesting levels, one short link (PhysicsFS reads its target from the root).
    def write(z, name):
        z.writestr("main.lua", main_lua(name))
        z.writestr("conf.lua", "")
        folder(z, "assets")
        for w in range(10):
            folder(z, "assets/world%d" % w)
            for s in range(50):
                stage = "assets/world%d/stage%d" % (w, s)
                folder(z, stage)
                for f in range(files_per_stage):
                    z.writestr("%s/tile%d.png" % (stage, f), "png %d %d %d" % (w, s, f))
        link(z, "assets/first.png", "assets/world0/stage0/tile0.png")
    return write


def exact_limits(z, name):
    # A chain of as many links as allowed and a path as deep as allowed.
    link_chain(MAX_SYMLINKS)(z, name)
    z.writestr("d/" * MAX_DEPTH + "deepest.txt", "deepest\n")


def named(*names):
    # The game's code and entries of the names given, as they stand: no tool
    # writes these, a hostile archive may. A NUL byte is put in afterwards.
    def write(z, name):
        z.writestr("main.lua", main_lua(name))
        for entry in names:
            z.writestr(zipfile.ZipInfo(entry.replace("\0", "?")), "")
    return write


def with_nul(data):
    # Both copies of the name, the local header's and the directory's.
    return data.replace(b"nul?byte", b"nul\0byte")


def zip64(entries):
    # More entries than a zip lists without its 64-bit records.
    def write(z, name):
        z.writestr("main.lua", main_lua(name))
        for i in range(1, entries):
            z.writestr("f%d/e%d" % (i % 70, i), "")
    return write


ARCHIVES = [
    # name, writer, stub bytes before the zip (a fused executable), expectation
    ("links.dido", link_chain(30000), b"", "it holds more than %d symbolic links." % MAX_SYMLINKS),
    ("links-257.dido", link_chain(MAX_SYMLINKS + 1), b"", "it holds more than %d symbolic links." % MAX_SYMLINKS),
    ("links-stub.dido", link_chain(30000), b"\x7fELF" + b"\0" * 4092, "it holds more than %d symbolic links." % MAX_SYMLINKS),
    ("deep.dido", deep(30, 4000), b"", "a path in it lies more than %d folders deep." % MAX_DEPTH),
    ("deep-65.dido", deep(1, MAX_DEPTH + 1), b"", "a path in it lies more than %d folders deep." % MAX_DEPTH),
    ("many.dido", flat(300000), b"", "it holds more than %d files and folders." % MAX_NODES),
    ("folders.dido", deep(4000, MAX_DEPTH), b"", "it holds more than %d files and folders." % MAX_NODES),
    ("long.dido", long_paths(40), b"", "its paths take more than %d MiB." % MAX_PATH_MIB),
    ("game.dido", game(40), b"", "ok"),
    ("game-stub.dido", game(2), b"\x7fELF" + b"\0" * 4092, "ok"),
    ("limits.dido", exact_limits, b"", "ok"),
    ("zip64.dido", zip64(70000), b"", "ok"),
    ("zip64-stub.dido", zip64(70000), b"\x7fELF" + b"\0" * 4092, "ok"),
    ("absolute.dido", named("/tmp/x/abs.txt"), b"", NOT_RELATIVE % '"/tmp/x/abs.txt"'),
    ("drive.dido", named("C:\\win.txt"), b"", NOT_RELATIVE % '"C:\\win.txt"'),
    ("doubled.dido", named("a//b.txt"), b"", NOT_RELATIVE % '"a//b.txt"'),
    ("parent.dido", named("../up.txt"), b"", NOT_RELATIVE % '"../up.txt"'),
    ("dot.dido", named("./main.lua"), b"", NOT_RELATIVE % '"./main.lua"'),
    ("dot-folder.dido", named("a/./"), b"", NOT_RELATIVE % '"a/./"'),
    ("empty-name.dido", named(""), b"", NOT_RELATIVE % '""'),
    ("root-folder.dido", named("/"), b"", NOT_RELATIVE % '"/"'),
    ("nul.dido", named("nul\0byte.txt"), b"", NOT_RELATIVE % '"nul\\x00byte.txt"'),
    ("twice.dido", named("a.txt", "a.txt"), b"", 'it holds two entries named "a.txt".'),
    ("folder-twice.dido", named("a/", "a/"), b"", 'it holds two entries named "a".'),
    # A long name is cut on a character's boundary: byte 100 falls inside one.
    ("twice-long.dido", named("a" + "\u00e9" * 60, "a" + "\u00e9" * 60), b"",
     'it holds two entries named "a%s...".' % ("\u00e9" * 49)),
    ("file-then-folder.dido", named("a", "a/b.txt"), b"", 'it holds a file and a folder both named "a".'),
    ("folder-then-file.dido", named("a/b.txt", "a"), b"", 'it holds a file and a folder both named "a".'),
    ("folder-entry-after.dido", named("a/b.txt", "a/", "A/"), b"", "ok"),
]


# Other formats. ISO 9660 images, written here record by record, so their
# folders can point wherever a hostile image would.

SECTOR = 2048


def both16(v):
    return struct.pack("<H", v) + struct.pack(">H", v)


def both32(v):
    return struct.pack("<I", v) + struct.pack(">I", v)


def dir_record(name, extent, size, folder):
    # name is b"\0" for the folder itself and b"\1" for its parent.
    length = 33 + len(name) + (len(name) + 1) % 2
    record = (bytes([length, 0]) + both32(extent) + both32(size) + bytes([126, 1, 1, 0, 0, 0, 0])
              + bytes([2 if folder else 0, 0, 0]) + both16(1) + bytes([len(name)]) + name)
    return record + b"\0" * (length - len(record))


def iso(folders, files):
    """An image whose folders are given by their sectors: folders maps a
    folder's first sector (the root's is 20) to its list of (name, sector)
    folders; files maps a sector to (name, bytes). Each folder takes one
    sector, so a folder's record may point at any other, as a loop's do."""
    ROOT = 20
    sectors = {}
    for sector, children in folders.items():
        # PhysicsFS takes a record of a folder's own sector as corrupt, "."
        # included: the two point at sector 0, which it skips by name.
        records = dir_record(b"\0", 0, SECTOR, True) + dir_record(b"\1", 0, SECTOR, True)
        for name, target in children:
            records += dir_record(name.encode(), target, SECTOR, True)
        for name, (where, text) in files.get(sector, {}).items():
            records += dir_record(name.encode() + b";1", where, len(text), False)
            sectors[where] = text
        assert len(records) <= SECTOR
        sectors[sector] = records
    total = max(sectors) + 1

    root = dir_record(b"\0", ROOT, SECTOR, True)
    path_table = bytes([1, 0]) + struct.pack("<I", ROOT) + struct.pack("<H", 1) + b"\0\0"
    path_table_m = bytes([1, 0]) + struct.pack(">I", ROOT) + struct.pack(">H", 1) + b"\0\0"
    pvd = (bytes([1]) + b"CD001" + bytes([1, 0]) + b" " * 32 + b"GAME".ljust(32) + b"\0" * 8
           + both32(total) + b"\0" * 32 + both16(1) + both16(1) + both16(SECTOR)
           + both32(len(path_table)) + struct.pack("<I", 18) + b"\0" * 4 + struct.pack(">I", 19) + b"\0" * 4
           + root + b" " * 128 * 4 + b" " * 37 * 3 + (b"0" * 16 + b"\0") * 4 + bytes([1]))
    image = bytearray(total * SECTOR)
    image[16 * SECTOR:16 * SECTOR + len(pvd)] = pvd
    image[17 * SECTOR:17 * SECTOR + 7] = bytes([255]) + b"CD001" + bytes([1])
    image[18 * SECTOR:18 * SECTOR + len(path_table)] = path_table
    image[19 * SECTOR:19 * SECTOR + len(path_table_m)] = path_table_m
    for sector, data in sectors.items():
        image[sector * SECTOR:sector * SECTOR + len(data)] = data
    return bytes(image)


def iso_loop(name):
    # Two folders that list each other, under a root with the game's code.
    return iso({20: [("A", 21)], 21: [("B", 22)], 22: [("A", 21)]}, {20: {"main.lua": (23, main_lua(name).encode())}})


def iso_tree(name):
    # Three levels of 50 folders, each level one sector every folder above
    # points at: 127,550 entries from four folder sectors.
    level = lambda target: [("D%02d" % i, target) for i in range(50)]
    return iso({20: level(21), 21: level(22), 22: level(23), 23: []}, {20: {"main.lua": (24, main_lua(name).encode())}})


def grp(name):
    # Build engine's group file: a signature, a count, 16-byte entries, data.
    text = main_lua(name).encode()
    return b"KenSilverman" + struct.pack("<I", 1) + b"main.lua".ljust(12, b"\0") + struct.pack("<I", len(text)) + text


def iso_with_end_record(name):
    # An image with a zip end record appended that claims one entry in the
    # image's last bytes: it looks like a zip until its directory is read.
    image = iso_loop(name)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, 1, 1, 46, len(image) - 46, 0)
    return image + end


OTHER_FORMAT = "it is not a zip archive."


def lying_size(name):
    """A zip whose stored a.txt holds 5 bytes and says it holds 0xFFFFFFF0:
    read as it says, it would go on into the archive's own records."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_STORED) as z:
        z.writestr("main.lua", main_lua(name))
        z.writestr("a.txt", "hello")
    raw = bytearray(data.getvalue())
    lied = struct.pack("<I", 0xFFFFFFF0)
    # The local header and the directory entry: signature, header length,
    # where the name's length is, where the size is.
    for sig, header, name_at, size_at in ((b"PK\x03\x04", 30, 26, 22), (b"PK\x01\x02", 46, 28, 24)):
        pos = 0
        while True:
            pos = raw.find(sig, pos)
            if pos < 0:
                break
            length = struct.unpack_from("<H", raw, pos + name_at)[0]
            if raw[pos + header:pos + header + length] == b"a.txt":
                raw[pos + size_at:pos + size_at + 4] = lied
            pos += 4
    return bytes(raw)


OTHER_FORMATS = [
    # name, writer returning the file's bytes, expectation
    ("loop.iso", iso_loop, OTHER_FORMAT),
    ("tree.dido", iso_tree, OTHER_FORMAT),
    ("game.grp", grp, OTHER_FORMAT),
    ("notes.txt", lambda name: main_lua(name).encode(), OTHER_FORMAT),
    ("end-record.iso", iso_with_end_record, "it could not be read as a zip archive (corrupted)."),
    # A zip, written whole here to make its sizes lie.
    ("lying-size.dido", lying_size, 'it holds an entry whose sizes do not agree ("a.txt").'),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    for name, write, stub, expectation in ARCHIVES:
        data = io.BytesIO()
        with zipfile.ZipFile(data, "w") as z:
            write(z, name)
        with open(os.path.join(out, name), "wb") as f:
            f.write(stub + with_nul(data.getvalue()))
        lines.append("%s\t%s\n" % (name, expectation))
    for name, write, expectation in OTHER_FORMATS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(write(name))
        lines.append("%s\t%s\n" % (name, expectation))
    with open(os.path.join(out, "archives.txt"), "w", encoding="utf-8") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
