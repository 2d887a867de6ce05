#!/usr/bin/env python3
"""Writes the program's Windows icon (vtrn.ico): a yellow delta-wing ship over a night-blue
disc, at 16, 32 and 48 pixels, as 32-bit BMP images with alpha. Same bytes on every run."""
import struct
import sys


def pixel(x, y, size):
    """RGBA of one pixel of the size x size picture (y = 0 is the top row)."""
    u = (x + 0.5) / size * 2 - 1
    v = (y + 0.5) / size * 2 - 1
    if u * u + v * v > 1.0:
        return (0, 0, 0, 0)
    # The ship: a triangle pointing up with a notch at the tail.
    if -0.75 <= v <= 0.65 and abs(u) <= (v + 0.75) * 0.55 and not (v > 0.35 and abs(u) < (v - 0.35) * 1.2):
        return (255, 214, 64, 255)
    # Stars.
    if (x * 7 + y * 13) % 23 == 0:
        return (220, 230, 255, 255)
    return (18, 32, 84, 255)


def bmp_entry(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for (r, g, b, a) in
                             (pixel(x, y, size) for x in range(size))))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # alpha does the masking
    return header + b"".join(rows) + mask


def main():
    sizes = [16, 32, 48]
    images = [bmp_entry(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
