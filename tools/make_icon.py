#!/usr/bin/env python3
"""Writes the program's icon, a bathroom scale with its dial, from the text
grid below: 32 x 32 pixels, 16 colours (4 bits a pixel), one image; or the
web page's icons, the same pixels made larger, as PNG files.

    python3 tools/make_icon.py app/mirokante.ico
    python3 tools/make_icon.py --web-icons FOLDER

Each grid character is one pixel: '.' is transparent, the others name a
colour of the standard 16-colour palette. The web icons are
icon-192.png and icon-512.png (transparent around the scale),
icon-maskable-512.png (on the terminal's black, the scale inside the
circle a launcher may cut it to) and apple-touch-icon.png (180 x 180, on
black, as iOS shows it). The same bytes every time."""
import os
import struct
import sys
import zlib

PALETTE = [  # (red, green, blue), the usual 16-colour order
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
COLOURS = {"K": 0, "T": 6, "S": 7, "G": 8, "R": 9, "C": 14, "W": 15}

GRID = """
................................
................................
...KKKKKKKKKKKKKKKKKKKKKKKKKK...
..KTTTTTTTTTTTTTTTTTTTTTTTTTTK..
..KTCCCCCCCCCCCCCCCCCCCCCCCCTK..
..KTCTTTTTTTTTTTTTTTTTTTTTTCTK..
..KTCTKKKKKKKKKKKKKKKKKKKKTCTK..
..KTCTKWWWWWWWWWWWWWWWWWWKTCTK..
..KTCTKWKWWWKWWWKWWWKWWWKKTCTK..
..KTCTKWKWWWKWWWKWWWKWWWWKTCTK..
..KTCTKWWWWWWWWWWRWWWWWWWKTCTK..
..KTCTKWWWWWWWWWRWWWWWWWWKTCTK..
..KTCTKWWWWWWWWRWWWWWWWWWKTCTK..
..KTCTKKKKKKKKKKKKKKKKKKKKTCTK..
..KTCTTTTTTTTTTTTTTTTTTTTTTCTK..
..KTCTTTTTTTTTTTTTTTTTTTTTTCTK..
..KTCTTSSSSSSSTTTTSSSSSSSTTCTK..
..KTCTSSSSSSSSSTTSSSSSSSSSTCTK..
..KTCTSSGSSGSSSTTSSSGSSGSSTCTK..
..KTCTSSSSSSSSSTTSSSSSSSSSTCTK..
..KTCTSSSSSSSSSTTSSSSSSSSSTCTK..
..KTCTSSSSSSSSSTTSSSSSSSSSTCTK..
..KTCTSSSSSSSSSTTSSSSSSSSSTCTK..
..KTCTSSSSSSSSSTTSSSSSSSSSTCTK..
..KTCTTSSSSSSSTTTTSSSSSSSTTCTK..
..KTCTTTTTTTTTTTTTTTTTTTTTTCTK..
..KTCCCCCCCCCCCCCCCCCCCCCCCCTK..
..KTTTTTTTTTTTTTTTTTTTTTTTTTTK..
...KKKKKKKKKKKKKKKKKKKKKKKKKK...
....KKK..................KKK....
................................
................................
"""

SIZE = 32


def icon_bytes(grid):
    rows = [row for row in grid.strip().splitlines()]
    assert len(rows) == SIZE and all(len(row) == SIZE for row in rows), "grid must be 32 x 32"
    # Bitmaps are stored bottom row first.
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        indices = [COLOURS.get(c, 0) for c in row]
        for left, right in zip(indices[0::2], indices[1::2]):
            pixels.append(left << 4 | right)
        bits = 0
        for c in row:
            bits = bits << 1 | (1 if c == "." else 0)
        mask += bits.to_bytes(4, "big")
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(pixels) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


BLACK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)
# Each web icon: its size, how many of its pixels a grid pixel takes, and
# what stands behind the scale.
WEB_ICONS = {"icon-192.png": (192, 6, CLEAR), "icon-512.png": (512, 16, CLEAR),
             "icon-maskable-512.png": (512, 9, BLACK), "apple-touch-icon.png": (180, 5, BLACK)}


def png_bytes(grid, size, scale, background):
    """The grid made `scale` times larger, centred on a `size` square."""
    rows = grid.strip().splitlines()
    margin = (size - SIZE * scale) // 2
    lines = []
    before = bytes(size * 4)
    for y in range(size):
        pixels = bytearray()
        for x in range(size):
            gx, gy = (x - margin) // scale, (y - margin) // scale
            colour = background
            if 0 <= gx < SIZE and 0 <= gy < SIZE and rows[gy][gx] != ".":
                colour = PALETTE[COLOURS[rows[gy][gx]]] + (255,)
            pixels += bytes(colour)
        # Each row filtered "Up", as its difference from the one above: the
        # scale repeats every grid row, whose copies are then all zeros,
        # and the rest mostly so (a third of the file unfiltered).
        lines.append(b"\2" + bytes((now - above) & 0xFF for now, above in zip(pixels, before)))
        before = bytes(pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(lines), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--web-icons":
        for name, (size, scale, background) in WEB_ICONS.items():
            with open(os.path.join(sys.argv[2], name), "wb") as f:
                f.write(png_bytes(GRID, size, scale, background))
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "wb") as f:
        f.write(icon_bytes(GRID))
    return 0


if __name__ == "__main__":
    sys.exit(main())
