#!/usr/bin/env python3
"""Draws the program icon: one 32 x 32 image, 16 colours (4 bits per pixel).

A parcel (the package) with a green arrow coming out of it: unpacking.
Run from this folder: python3 make_icon.py  (writes mainicon.ico)
"""
import struct

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # the standard 16 colours as (R, G, B)
BLACK, DARK_GREEN, OLIVE, SILVER, GREEN, YELLOW = 0, 2, 3, 7, 10, 11

SIZE = 32


def draw():
    """Returns rows top to bottom of (colour index or None for transparent)."""
    px = [[None] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = c

    # Parcel body with a dark outline, a lid and a string.
    rect(3, 13, 26, 30, BLACK)
    rect(4, 14, 25, 29, OLIVE)
    rect(2, 10, 27, 14, BLACK)
    rect(3, 11, 26, 13, YELLOW)
    rect(14, 11, 15, 29, SILVER)
    # Arrow rising out of the parcel.
    for i in range(6):
        y = 1 + i
        rect(21 - i, y, 22 + i, y, BLACK)
        if i > 0:
            rect(22 - i, y, 21 + i, y, GREEN)
    rect(16, 6, 27, 6, BLACK)
    rect(18, 6, 25, 12, BLACK)
    rect(19, 6, 24, 12, GREEN)
    rect(21, 7, 22, 12, DARK_GREEN)
    return px


def ico_bytes(px):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(px):  # bottom-up
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append((hi << 4) | lo)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)
    image = header + palette + bytes(xor) + bytes(mask)
    assert len(image) == 744
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open("mainicon.ico", "wb") as f:
        f.write(ico_bytes(draw()))
