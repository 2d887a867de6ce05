#!/usr/bin/env python3
"""Writes the state fuzzer's seeds into fuzz/state_corpus: a state of a board just after
power-on (raw and in the compressed file form), laid out as board/save_state.cpp writes it."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "state_corpus")


def cpu():
    # cycles, pc, sp, ix, iy, wz, 18 registers, ei_delay, im, irq_data, five status flags
    return struct.pack("<I5H", 12, 0x0100, 0xCFF0, 0, 0, 0) + bytes(18) + bytes([0, 1, 0xFF, 1, 1, 0, 0, 0])


def psg(period):
    return (struct.pack("<B3H4BB", 0, period, 0, 0, 3, 15, 15, 15, 5) + struct.pack("<4d", 0.25, 0.0, 0.5, 0.75)
            + struct.pack("<H", 0x8000)
            # band-limited output: level, output, 64 pending step parts, ring position
            + struct.pack("<2d", 0.0, 0.0) + struct.pack("<64d", *([0.0] * 64)) + struct.pack("<I", 0))


def payload():
    ram = bytes(0x1000) + bytes(0x800) + bytes(0x800) + bytes(0x800) + bytes(0x4000)
    collisions = bytes(64) + bytes(1024)
    latches = bytes([0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 1, 0, 0x81, 0, 0, 0, 0x9B, 0])
    flags = bytes([0, 0, 0])
    lines = struct.pack("<3i", 0, 223, 2)
    return cpu() + cpu() + ram + collisions + latches + flags + lines + psg(0x1FE) + psg(7) + struct.pack("<Q", 1 << 32)


def state():
    body = payload()
    header = b"VTRNSTAT" + struct.pack("<HH", 1, 0) + b"1.0".ljust(16, b"\0") + bytes([0, 15, 0, 0])
    header += bytes(60) + struct.pack("<QI", 60, len(body))
    assert len(header) == 104
    return header + body


def main():
    os.makedirs(HERE, exist_ok=True)
    raw = state()
    seeds = {"raw.state": raw, "file.state": b"VTRNSAVZ" + struct.pack("<I", len(raw)) + zlib.compress(raw, 9)}
    # An input recording from power-on: DIPs, then frames with inputs, a cheat write, a reset and a check.
    events = bytes([3, 0xFE, 0xFF]) + (bytes([2, 0xFF, 0xFF, 0xFE, 1]) * 3) + bytes([5, 0x10, 0xC0, 7, 0xFF, 4, 1])
    events += bytes([6]) + struct.pack("<QIII", 4, 0, 0, 0)
    body = zlib.compress(events, 9)
    seeds["power_on.vrp"] = (b"VTRNRPLY" + struct.pack("<HBB", 1, 0, 15) + bytes(60)
                             + struct.pack("<IIII", 4, 0, len(events), len(body)) + body)
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
