#!/usr/bin/env python3
"""Prints the picture hash of an image file as the headless run's hash lines give it: the CRC-32
of its pixels as little-endian 32-bit XRGB words (X = 0), row by row, with its width and height.

    picture_hash.py IMAGE   ->   WIDTH HEIGHT CRC32 (8 hex digits)
"""
import sys
import zlib

from PIL import Image


def main():
    image = Image.open(sys.argv[1]).convert("RGB")
    width, height = image.size
    raw = image.tobytes()
    xrgb = bytearray(width * height * 4)
    xrgb[0::4] = raw[2::3]  # blue
    xrgb[1::4] = raw[1::3]  # green
    xrgb[2::4] = raw[0::3]  # red
    print(f"{width} {height} {zlib.crc32(bytes(xrgb)):08x}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
