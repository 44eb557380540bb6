#!/usr/bin/env python3
"""Checks the PNG icons that tools/make_icon.cpp draws, with Python's zlib as
the independent decoder: the signature, each chunk's CRC, the header (SIZE
by SIZE, 8-bit RGBA, not interlaced), image data in stored deflate blocks
only whose Adler-32 holds, rows without a filter, and the drawing itself at
a few points (clear outside the sheet, its border, white paper inside).

Usage: check_png.py SIZE FILE [SIZE FILE...]; prints one line per file and
ends with status 1 when any check fails.
"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        yield kind, body, crc == zlib.crc32(kind + body)
        at += 12 + length


def stored_blocks_only(stream):
    at = 2  # past the zlib header
    while True:
        header = stream[at]
        if header & 0b110:
            return False  # compressed with Huffman codes
        length, complement = struct.unpack("<HH", stream[at + 1:at + 5])
        if length ^ complement != 0xFFFF:
            return False
        at += 5 + length
        if header & 1:
            return at + 4 == len(stream)  # only the Adler-32 is left


def check(size, path):
    data = open(path, "rb").read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return "no PNG signature"
    found = list(chunks(data))
    if [kind for kind, _, _ in found] != [b"IHDR", b"IDAT", b"IEND"]:
        return "chunks %s" % [kind for kind, _, _ in found]
    if not all(ok for _, _, ok in found):
        return "a chunk's CRC does not hold"
    if found[0][1] != struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0):
        return "header %r" % found[0][1]
    stream = found[1][1]
    if stream[:2] != b"\x78\x01" or not stored_blocks_only(stream):
        return "the image data is not a zlib stream of stored blocks"
    raw = zlib.decompress(stream)  # checks the Adler-32
    row = 1 + 4 * size
    if len(raw) != size * row or any(raw[y * row] != 0 for y in range(size)):
        return "rows of the wrong length or with a filter"

    def pixel(x, y):
        at = y * row + 1 + 4 * x
        return tuple(raw[at:at + 4])

    cell = size // 16
    expected = {
        (0, 0): (0, 0, 0, 0),  # clear around the sheet
        (size - 1, size - 1): (0, 0, 0, 0),
        (3 * cell, 8 * cell): (0x40, 0x40, 0x40, 0xFF),  # the left border
        (6 * cell, 6 * cell): (0xFF, 0xFF, 0xFF, 0xFF),  # paper
        (6 * cell, 4 * cell): (0xC0, 0x30, 0x30, 0xFF),  # the title bar
        (6 * cell, 7 * cell): (0x20, 0x60, 0xC0, 0xFF),  # the first line
    }
    for (x, y), colour in expected.items():
        if pixel(x, y) != colour:
            return "pixel (%d, %d) is %s, expected %s" % (x, y, pixel(x, y), colour)
    return None


def main(argv):
    if len(argv) < 3 or len(argv) % 2 == 0:
        sys.stderr.write(__doc__)
        return 2
    failed = 0
    for size, path in zip(argv[1::2], argv[2::2]):
        why = check(int(size), path)
        print("%s %s%s" % ("FAIL" if why else "PASS", path, ": " + why if why else ""))
        failed += 1 if why else 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
