#!/usr/bin/env python3
"""Joins raw files into one image of a fixed size, each at a given offset, the rest 0xFF.

Usage: blob.py OUT SIZE OFFSET=FILE ...
"""
import sys


def main():
    out, size = sys.argv[1], int(sys.argv[2], 0)
    img = bytearray([0xFF] * size)
    for placement in sys.argv[3:]:
        off, path = placement.split('=', 1)
        off = int(off, 0)
        with open(path, 'rb') as f:
            data = f.read()
        if off + len(data) > size:
            sys.exit('%s does not fit at 0x%X' % (path, off))
        img[off:off + len(data)] = data
    with open(out, 'wb') as f:
        f.write(img)


if __name__ == '__main__':
    main()
