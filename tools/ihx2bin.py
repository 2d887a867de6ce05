#!/usr/bin/env python3
"""Converts an Intel HEX file from the SDCC linker into a ROM image.

Usage: ihx2bin.py IN.ihx OUT.bin BASE SIZE [--patch ADDR=BYTE ...] [--sum16 ADDR]
Bytes outside BASE..BASE+SIZE-1 are an error (the program overflowed its ROM window); unused
bytes are 0xFF. --patch sets one byte; --sum16 stores the 16-bit sum of all bytes before ADDR
at ADDR (give it last, after any patch).
"""
import sys


def parse_int(text):
    return int(text, 0)


def main():
    args = sys.argv[1:]
    if len(args) < 4:
        sys.exit('usage: ihx2bin.py IN.ihx OUT.bin BASE SIZE [--patch ADDR=BYTE] [--sum16 ADDR]')
    src, dst, base, size = args[0], args[1], parse_int(args[2]), parse_int(args[3])
    rom = bytearray([0xFF] * size)
    used = bytearray(size)
    upper = 0
    with open(src) as f:
        for lineno, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            if not line.startswith(':'):
                sys.exit('%s:%d: not an Intel HEX record' % (src, lineno))
            raw = bytes.fromhex(line[1:])
            if sum(raw) & 0xFF:
                sys.exit('%s:%d: checksum error' % (src, lineno))
            count, addr, kind = raw[0], (raw[1] << 8) | raw[2], raw[3]
            data = raw[4:4 + count]
            if kind == 0:
                for i, b in enumerate(data):
                    a = upper + addr + i - base
                    if not 0 <= a < size:
                        sys.exit('%s: byte at 0x%X lies outside 0x%X-0x%X' % (src, upper + addr + i, base,
                                                                            base + size - 1))
                    if used[a] and rom[a] != b:
                        sys.exit('%s: two different bytes at 0x%X' % (src, upper + addr + i))
                    rom[a] = b
                    used[a] = 1
            elif kind == 1:
                break
            elif kind == 4:
                upper = ((data[0] << 8) | data[1]) << 16
    rest = args[4:]
    i = 0
    while i < len(rest):
        if rest[i] == '--patch':
            a, v = rest[i + 1].split('=')
            rom[parse_int(a) - base] = parse_int(v)
            i += 2
        elif rest[i] == '--sum16':
            # the 16-bit sum of every byte before ADDR, stored little-endian at ADDR
            at = parse_int(rest[i + 1]) - base
            if used[at] or used[at + 1]:
                sys.exit('%s: the program overlaps its checksum' % src)
            total = sum(rom[:at]) & 0xFFFF
            rom[at] = total & 0xFF
            rom[at + 1] = total >> 8
            i += 2
        else:
            sys.exit('unknown option ' + rest[i])
    with open(dst, 'wb') as f:
        f.write(rom)


if __name__ == '__main__':
    main()
