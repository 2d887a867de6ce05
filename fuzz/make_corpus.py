#!/usr/bin/env python3
"""Writes the fuzzer's seed archives into fuzz/corpus (small, made of our own bytes)."""
import io
import os
import struct
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def archive(members, method=zipfile.ZIP_DEFLATED, comment=b""):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        z.comment = comment
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data, compress_type=method)
    return buf.getvalue()


def main():
    os.makedirs(HERE, exist_ok=True)
    pattern = bytes((i * 7 + (i >> 3)) & 0xFF for i in range(300))
    seeds = {
        "empty.zip": struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0, 0, 0, 0, 0),
        "stored.zip": archive([("vk_red.prm", pattern[:256]), ("ROMS/VK_GRN.PRM", b"\x0f" * 64)], zipfile.ZIP_STORED),
        "deflated.zip": archive([("vk_snd0.bin", pattern), ("roms/", b""), ("a/x.bin", b"abc" * 40)]),
        "comment.zip": archive([("vk_pri.prm", b"\x01\x02" * 20)], zipfile.ZIP_STORED, b"seed comment"),
        # Signatures planted in the comment, near the end of the file where the bounds checks matter.
        "signatures.zip": archive([("x.bin", b"xyz" * 10)], zipfile.ZIP_STORED,
                                  b"PK\x01\x02" + bytes(20) + b"PK\x03\x04" + bytes(25)),
    }
    # A second central record reached through the first record's comment length, inside the end
    # record's comment: small changes of that length walk the second record towards the file end.
    walk = bytearray(archive([("x.bin", b"q" * 8)], zipfile.ZIP_STORED, b"PK\x01\x02" * 16))
    eocd = len(walk) - 22 - 64
    cd_offset = struct.unpack_from("<I", walk, eocd + 16)[0]
    struct.pack_into("<H", walk, cd_offset + 32, 22)
    struct.pack_into("<HH", walk, eocd + 8, 2, 2)
    seeds["walk.zip"] = bytes(walk)
    # A member whose local header offset points into a comment of local header signatures.
    local = bytearray(archive([("y.bin", b"r" * 8)], zipfile.ZIP_STORED, b"PK\x03\x04" * 16))
    eocd = len(local) - 22 - 64
    cd_offset = struct.unpack_from("<I", local, eocd + 16)[0]
    struct.pack_into("<I", local, cd_offset + 42, eocd + 22)
    seeds["local.zip"] = bytes(local)
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
