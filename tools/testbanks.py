#!/usr/bin/env python3
"""Writes the four 16 KB ROM banks of the board test program.

Usage: testbanks.py OUT_MAIN1 OUT_MAIN2
Bank n starts with "BANK" and n, holds at 0x10 a routine returning n in A (ld a,n / ret),
pseudo-random filler that differs per bank, and in its last two bytes the 16-bit sum of the
bytes before them.
"""
import sys


def bank(n):
    data = bytearray(0x4000)
    state = 0x1234 + n * 0x9E37
    for i in range(0x4000):
        state = (state * 25173 + 13849) & 0xFFFF
        data[i] = (state >> 8) ^ n
    data[0:5] = b'BANK' + bytes([n])
    data[0x10:0x13] = bytes([0x3E, n, 0xC9])
    data[0x2000] = n
    total = sum(data[:0x3FFE]) & 0xFFFF
    data[0x3FFE] = total & 0xFF
    data[0x3FFF] = total >> 8
    return data


def main():
    with open(sys.argv[1], 'wb') as f:
        f.write(bank(0) + bank(1))
    with open(sys.argv[2], 'wb') as f:
        f.write(bank(2) + bank(3))


if __name__ == '__main__':
    main()
