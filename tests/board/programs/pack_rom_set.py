#!/usr/bin/env python3
"""Packs assembled Z80 programs into a ROM set archive of the new release ("vtrndk.zip" layout).

Usage: pack_rom_set.py OUT.zip MAIN.bin SOUND.bin [BANKS01.bin [BANKS23.bin]]

Graphics and PROMs are generated exactly as tests/board/programs/test_rom.h does: tile 0 solid
pixel 4, tile 1 solid pixel 7, other tiles a fixed pattern; sprite bank 0 repeats an 8-byte row
of eight colour-1 pixels and the end marker; red = low nibble, green = high nibble, blue 0;
the priority PROM lets an opaque sprite win, then a foreground tile of priority 1 or more,
then the background.
"""
import sys
import zipfile

PLANE = 0x20000


def program(path, size=0x8000):
    data = bytearray(b"\xff" * size)
    if path:
        with open(path, "rb") as f:
            content = f.read(size)
        data[: len(content)] = content
    return bytes(data)


def tile_planes():
    planes = [bytearray(PLANE) for _ in range(3)]
    for code in range(0x4000):
        for row in range(8):
            for plane in range(3):
                if code == 0:
                    bits = 0xFF if plane == 0 else 0x00
                elif code == 1:
                    bits = 0xFF
                else:
                    bits = (code * 37 + row * 11 + plane * 5) & 0xFF
                planes[plane][code * 8 + row] = bits
    return [bytes(p) for p in planes]


def priority_decision(index):
    sprite_clear = index & 1
    fg_clear = index & 2
    fg_priority = (index >> 2) & 3
    bg_clear = index & 16
    if not sprite_clear:
        return 0x04 if bg_clear else 0x00
    if not fg_clear and fg_priority >= 1:
        return 0x05
    if not bg_clear:
        return 0x06
    return 0x06 if fg_clear else 0x05


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    out, main_bin, sound_bin = argv[1], argv[2], argv[3]
    banks01 = argv[4] if len(argv) > 4 else None
    banks23 = argv[5] if len(argv) > 5 else None
    tiles = tile_planes()
    sprite_row = bytes([0x11, 0x11, 0x11, 0x11, 0xFF, 0x00, 0x00, 0x00])
    members = [
        ("vk_main0_n.bin", program(main_bin)),
        ("vk_main1.bin", program(banks01)),
        ("vk_main2.bin", program(banks23)),
        ("vk_snd0.bin", program(sound_bin)),
        ("vk_tile0.bin", tiles[0]),
        ("vk_tile1.bin", tiles[1]),
        ("vk_tile2.bin", tiles[2]),
        ("vk_spr0.bin", sprite_row * (0x8000 // 8)),
        ("vk_spr1.bin", bytes(0x8000)),
        ("vk_spr2.bin", bytes(0x8000)),
        ("vk_spr3.bin", bytes(0x8000)),
        ("vk_red.prm", bytes(v & 15 for v in range(256))),
        ("vk_grn.prm", bytes(v >> 4 for v in range(256))),
        ("vk_blu.prm", bytes(256)),
        ("vk_pri.prm", bytes(priority_decision(v & 0x7F) for v in range(256))),
    ]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
