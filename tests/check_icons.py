#!/usr/bin/env python3
"""Checks the icons that tools/make_icon.cpp draws, with Python's zlib as the
independent decoder of their deflate streams.

A PNG file: the signature, each chunk's CRC, the header (SIZE by SIZE, 8-bit
RGBA, not interlaced), image data that zlib inflates with its Adler-32
holding, rows of the right length under one of PNG's five filters, and the
drawing itself at a few points (clear outside the sheet, its border, white
paper, the title bar and the first line).

The icon file (--ico): images of 16, 24, 32 and 48 pixels as 32-bit bitmaps
with their mask, in bounds, with the same points of the drawing, and one of
256 pixels (written 0 in the directory) that is such a PNG image.

Usage: check_icons.py SIZE FILE [SIZE FILE...] | check_icons.py --ico FILE;
prints one line per image and ends with status 1 when any check fails.
"""
import struct
import sys
import zlib

CLEAR = (0, 0, 0, 0)
BORDER = (0x40, 0x40, 0x40, 0xFF)
PAPER = (0xFF, 0xFF, 0xFF, 0xFF)
TITLE = (0xC0, 0x30, 0x30, 0xFF)
LINE = (0x20, 0x60, 0xC0, 0xFF)


def drawing_mismatch(size, pixel):
    """Why the drawing at SIZE pixels, read through pixel(x, y) as RGBA, is
    not zorep's, or None. The drawing lies on a 16 by 16 grid whose lines
    fall on the nearest pixel."""

    def grid(line):
        return (line * size + 8) // 16

    expected = {
        (0, 0): CLEAR,  # clear around the sheet
        (size - 1, size - 1): CLEAR,
        (grid(3), grid(8)): BORDER,  # the left border
        (grid(6), grid(6)): PAPER,
        (grid(6), grid(4)): TITLE,  # the title bar
        (grid(6), grid(7)): LINE,  # the first line
    }
    for (x, y), colour in expected.items():
        if pixel(x, y) != colour:
            return "pixel (%d, %d) is %s, expected %s" % (x, y, pixel(x, y), colour)
    return None


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        yield kind, body, crc == zlib.crc32(kind + body)
        at += 12 + length


def unfiltered(raw, size):
    """The rows of RGBA bytes under their filters, or None when a row is of
    the wrong length or names no filter."""
    stride = 4 * size
    if len(raw) != size * (1 + stride):
        return None
    rows = []
    above = bytes(stride)
    for y in range(size):
        start = y * (1 + stride)
        kind = raw[start]
        if kind > 4:
            return None
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = above[i]
            up_left = above[i - 4] if i >= 4 else 0
            if kind == 1:
                predicted = left
            elif kind == 2:
                predicted = up
            elif kind == 3:
                predicted = (left + up) // 2
            elif kind == 4:
                estimate = left + up - up_left
                to_left, to_up = abs(estimate - left), abs(estimate - up)
                to_up_left = abs(estimate - up_left)
                if to_left <= to_up and to_left <= to_up_left:
                    predicted = left
                elif to_up <= to_up_left:
                    predicted = up
                else:
                    predicted = up_left
            else:
                predicted = 0
            line[i] = (line[i] + predicted) & 0xFF
        rows.append(bytes(line))
        above = line
    return rows


def check_png(size, data):
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return "no PNG signature"
    found = list(chunks(data))
    if [kind for kind, _, _ in found] != [b"IHDR", b"IDAT", b"IEND"]:
        return "chunks %s" % [kind for kind, _, _ in found]
    if not all(ok for _, _, ok in found):
        return "a chunk's CRC does not hold"
    if found[0][1] != struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0):
        return "header %r" % found[0][1]
    try:
        inflater = zlib.decompressobj()
        raw = inflater.decompress(found[1][1]) + inflater.flush()  # checks the Adler-32
    except zlib.error as error:
        return "the image data does not inflate: %s" % error
    if not inflater.eof or inflater.unused_data:
        return "the image data's stream does not end where the chunk does"
    rows = unfiltered(raw, size)
    if rows is None:
        return "rows of the wrong length or with an unknown filter"
    return drawing_mismatch(size, lambda x, y: tuple(rows[y][4 * x:4 * x + 4]))


def check_bitmap(size, data):
    header = struct.unpack("<IiiHHIIiiII", data[:40])
    if header[:6] != (40, size, 2 * size, 1, 32, 0):
        return "bitmap header %s" % (header[:6],)
    mask_row = (size + 31) // 32 * 4
    if len(data) != 40 + 4 * size * size + mask_row * size:
        return "%d bytes for pixels and mask" % (len(data) - 40)

    def pixel(x, y):  # rows from the bottom up, in blue, green, red, alpha
        at = 40 + 4 * ((size - 1 - y) * size + x)
        blue, green, red, alpha = data[at:at + 4]
        return (red, green, blue, alpha)

    return drawing_mismatch(size, pixel)


def check_icon(data):
    """One (size, why) for each image of the icon file, why None when it
    holds; the first size None when the file itself is wrong."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind) != (0, 1) or len(data) < 6 + 16 * count:
        return [(None, "not an icon file")]
    results = []
    for index in range(count):
        entry = data[6 + 16 * index:22 + 16 * index]
        width, height, colours, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", entry)
        size = width or 256
        if (height or 256) != size or (colours, planes, bits) != (0, 1, 32):
            results.append((size, "directory entry %s" % (entry.hex(),)))
        elif offset + length > len(data):
            results.append((size, "image out of the file's bounds"))
        else:
            image = data[offset:offset + length]
            check = check_png if size == 256 else check_bitmap
            results.append((size, check(size, image)))
    sizes = [size for size, _ in results]
    if sizes != [16, 24, 32, 48, 256]:
        results.append((None, "images of %s pixels, expected 16, 24, 32, 48 and 256" % sizes))
    return results


def report(name, why):
    print("%s %s%s" % ("FAIL" if why else "PASS", name, ": " + why if why else ""))
    return 1 if why else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--ico":
        path = argv[2]
        failed = 0
        for size, why in check_icon(open(path, "rb").read()):
            failed += report(path if size is None else "%s (%d pixels)" % (path, size), why)
        return 1 if failed else 0
    if len(argv) < 3 or len(argv) % 2 == 0:
        sys.stderr.write(__doc__)
        return 2
    failed = 0
    for size, path in zip(argv[1::2], argv[2::2]):
        failed += report(path, check_png(int(size), open(path, "rb").read()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
