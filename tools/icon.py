#!/usr/bin/env python3
"""Draws the program's icon from our demo game's art: the player's ship over a night-sky disc.

Usage: icon.py OUT_DIR SIZE...   writes vtrn-SIZE.png for each SIZE (a multiple of 16)
       icon.py --ico OUT.ico       writes the Windows icon file (16, 32 and 48 pixels)
Pixel art scaled without smoothing. The output depends only on this file and gfx.py, so every
build gives identical bytes.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gfx  # noqa: E402


def rgb(r, g, b):
    """A colour of the board's palette: 3 bits of red and green, 2 bits of blue."""
    return (r * 255 // 7, g * 255 // 7, b * 255 // 3, 255)


# The ship's colours as the game sets them (sprite pixel values 1 to 6).
PLAYER_COLOURS = {1: rgb(7, 7, 3), 2: rgb(3, 5, 3), 3: rgb(1, 2, 2), 4: rgb(7, 1, 0), 5: rgb(7, 7, 0),
                  6: rgb(7, 4, 0)}
SKY = rgb(0, 1, 2)
RIM = rgb(2, 3, 3)


def ship_pixels():
    """The 16 x 16 pixel values of the player sprite, read back from the sprite ROM image."""
    addr, stride, height, width = gfx.sprites['PLAYER']
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            byte = gfx.sprite_rom[addr + y * stride + x // 2]
            row.append(byte >> 4 if x % 2 == 0 else byte & 0x0F)
        rows.append(row)
    return rows


def icon(size):
    """RGBA rows of the icon: a 20 x 20 grid (the ship with a two-pixel margin on a disc) scaled up."""
    grid = 20
    small = [[(0, 0, 0, 0)] * grid for _ in range(grid)]
    centre = (grid - 1) / 2
    for y in range(grid):
        for x in range(grid):
            d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            if d <= centre - 0.2:
                small[y][x] = RIM if d > centre - 1.3 else SKY
    for y, row in enumerate(ship_pixels()):
        for x, v in enumerate(row):
            if v:
                small[y + 2][x + 2] = PLAYER_COLOURS.get(v, rgb(7, 7, 3))
    scale = max(1, size // grid)
    offset = (size - grid * scale) // 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            gx, gy = (x - offset) // scale, (y - offset) // scale
            inside = 0 <= x - offset < grid * scale and 0 <= y - offset < grid * scale
            row.append(small[gy][gx] if inside else (0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    """A truecolour-with-alpha PNG of the rows."""
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


def ico_image(size):
    """One icon file image: a 32-bit bottom-up BMP with alpha and an empty AND mask."""
    rows = icon(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = bytes(((size + 31) // 32) * 4 * size)  # alpha does the masking
    return header + pixels + mask


def ico(sizes):
    """A Windows icon file with one image per size."""
    images = [ico_image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


def main():
    if sys.argv[1] == '--ico':
        with open(sys.argv[2], 'wb') as f:
            f.write(ico([16, 32, 48]))
        return
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for size in (int(s) for s in sys.argv[2:]):
        with open(os.path.join(out_dir, 'vtrn-%d.png' % size), 'wb') as f:
            f.write(png(icon(size)))


if __name__ == '__main__':
    main()
