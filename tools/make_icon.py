#!/usr/bin/env python3
"""Writes the program's icon, a bathroom scale with its dial, from the text
grid below: 32 x 32 pixels, 16 colours (4 bits a pixel), one image.

    python3 tools/make_icon.py app/mirokante.ico

Each grid character is one pixel: '.' is transparent, the others name a
colour of the standard 16-colour palette."""
import struct
import sys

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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "wb") as f:
        f.write(icon_bytes(GRID))
    return 0


if __name__ == "__main__":
    sys.exit(main())
