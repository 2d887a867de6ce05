#!/usr/bin/env python3
"""Writes the seed streams of the netplay packet fuzzer into fuzz/packet_corpus/: each stream is a
list of datagrams (a byte saying who sent it and to whom, a 2-byte length, the packet)."""
import os
import struct
import zlib

TOKEN = 0x01020304
NONCE = 0x05060708


def packet(kind, body, token=TOKEN):
    head = b"VN" + bytes([1, kind]) + struct.pack("<II", token, 0)
    whole = head + body
    crc = zlib.crc32(whole) & 0xFFFFFFFF
    return whole[:8] + struct.pack("<I", crc) + whole[12:]


def datagram(who, data):
    return bytes([who]) + struct.pack("<H", len(data)) + data


def hello(role=1):
    return packet(1, bytes([role]) + struct.pack("<HH", 1, 1) + bytes(1 + 60) + struct.pack("<I", NONCE), token=0)


def welcome(state_bytes=29090):
    return packet(2, struct.pack("<I", NONCE) + bytes([1, 0, 0xFF, 0xFF, 0]) + struct.pack("<II", 0, state_bytes) + b"\x01")


def inputs(first, count, ack, frame):
    return packet(4, struct.pack("<IB", first, count) + bytes([0xFE] * count) + bytes([0xFF] * count)
                  + struct.pack("<IIIIHB", ack, frame, 5000, 4000, 3, 0))


def chunk(frame, total, offset, data):
    return packet(5, struct.pack("<IIIH", frame, total, offset, len(data)) + data)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "packet_corpus")
    os.makedirs(out, exist_ok=True)
    streams = {
        "join.bin": [datagram(0, hello()), datagram(0, hello(2)), datagram(3 << 3, inputs(0, 4, 0, 4))],
        "client.bin": [datagram(5, welcome()), datagram(5, chunk(0, 29090, 0, bytes(1024))),
                       datagram(5 | 8, inputs(0, 8, 0, 8)), datagram(5, packet(8, b""))],
        "inputs.bin": [datagram(0, hello())] + [datagram(8, inputs(f, 10, 0, f + 10)) for f in range(0, 60, 10)],
        "sync.bin": [datagram(0, hello()), datagram(0, packet(7, struct.pack("<II", 60, 0x12345678))),
                     datagram(2, packet(6, struct.pack("<II", 0, 1024)))],
    }
    for name, stream in streams.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"".join(stream))


if __name__ == "__main__":
    main()
