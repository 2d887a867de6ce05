#!/usr/bin/env python3
"""Generates the graphics and PROM members of our ROM sets, plus the matching C header.

Usage: gfx.py OUT_DIR
Writes vk_tile0-2.bin, vk_spr0-3.bin, vk_red/grn/blu/pri.prm, stage1-3.bin (background pages
for the banked ROM) and gfx.h (tile codes, sprite addresses, logo map). Output depends only on
this file and gfx_font.py, so every build gives identical bytes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfx_font import GLYPHS  # noqa: E402

TILE_PLANE = 0x20000
SPRITE_BANK = 0x8000


class Lcg:
    """Small deterministic pseudo-random source for textures."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 16) % n


# ---------------------------------------------------------------- tiles
planes = [bytearray(TILE_PLANE) for _ in range(3)]


def put_tile(code, pixels):
    """pixels: 8 rows of 8 values 0-7 (0 transparent)."""
    for r in range(8):
        b0 = b1 = b2 = 0
        for c in range(8):
            v = pixels[r][c]
            bit = 0x80 >> c
            if v & 4:
                b0 |= bit
            if v & 2:
                b1 |= bit
            if v & 1:
                b2 |= bit
        planes[0][code * 8 + r] = b0
        planes[1][code * 8 + r] = b1
        planes[2][code * 8 + r] = b2


# Text font: three colour copies of 64 characters (ASCII 0x20-0x5F).
FONT_COPIES = [(0x0000, 0x0000, 1, 4), (0x3000, 0x6000, 2, 5), (0x3800, 0xE000, 3, 6)]
for code_base, _, ink, shadow in FONT_COPIES:
    for idx in range(64):
        ch = chr(0x20 + idx)
        px = [[0] * 8 for _ in range(8)]
        if ch == '#':
            px = [[ink] * 8 for _ in range(8)]
        else:
            rows = GLYPHS.get(ch, [0] * 7)
            for r in range(7):
                for c in range(5):
                    if rows[r] & (0x10 >> c):
                        px[r][c + 1] = ink
            for r in range(7, -1, -1):
                for c in range(7, -1, -1):
                    if px[r][c] == 0 and r > 0 and c > 0 and px[r - 1][c - 1] == ink:
                        px[r][c] = shadow
        put_tile(code_base + idx, px)

# Logo quarter-block tiles 0x80-0x8F (group 4): bit 3 top-left, 2 top-right, 1 bottom-left, 0 bottom-right.
LOGO_BASE = 0x80
for n in range(16):
    px = [[0] * 8 for _ in range(8)]
    for r in range(8):
        for c in range(8):
            q = (8 if c < 4 else 4) if r < 4 else (2 if c < 4 else 1)
            if n & q:
                px[r][c] = 1 + (r * 7) // 8
    put_tile(LOGO_BASE + n, px)

# Background tiles.
BG_WATER, BG_GRASS, BG_METAL, BG_ROCK, BG_PAD = 0x100, 0x120, 0x140, 0x160, 0x180


def texture(code, seed, base, spread):
    rnd = Lcg(seed)
    px = [[min(7, max(1, base + rnd.next(spread) - spread // 2)) for _ in range(8)] for _ in range(8)]
    put_tile(code, px)


for v in range(4):
    # water: horizontal ripples
    rnd = Lcg(100 + v)
    px = [[2 + ((r + v + (c // 3)) % 4 == 0) * 2 + rnd.next(2) for c in range(8)] for r in range(8)]
    put_tile(BG_WATER + v, px)
    texture(BG_GRASS + v, 200 + v, 4, 5)
    # metal: plates with rivets
    px = [[3 if (r == 0 or c == 0) else (6 if (r, c) in ((2, 2), (5, 5)) else 2 + ((r + c + v) % 5 == 0))
           for c in range(8)] for r in range(8)]
    put_tile(BG_METAL + v, px)
# rock: full tile, and two edges (transparent gaps show the backdrop colour)
for v in range(4):
    texture(BG_ROCK + v, 300 + v, 5, 5)
rnd = Lcg(400)
put_tile(BG_ROCK + 4, [[(5 + rnd.next(3) - 1) if c < 5 - (r % 3 == 0) else 0 for c in range(8)] for r in range(8)])
put_tile(BG_ROCK + 5, [[(5 + rnd.next(3) - 1) if c >= 3 + (r % 3 == 0) else 0 for c in range(8)] for r in range(8)])
# energy pad: diamond
put_tile(BG_PAD, [[0 if abs(r - 3.5) + abs(c - 3.5) > 4 else (7 if abs(r - 3.5) + abs(c - 3.5) < 2 else 5)
                   for c in range(8)] for r in range(8)])
# solid test tiles for the board test: one per bg priority
put_tile(0x1E0, [[7] * 8 for _ in range(8)])

# ---------------------------------------------------------------- sprites
sprite_rom = bytearray(4 * SPRITE_BANK)
sprites = {}
sprite_ptr = [0x0100]


def add_sprite(name, rows):
    width = max(len(r) for r in rows)
    width += width & 1
    stride = width // 2 + 1
    addr = sprite_ptr[0]
    for y, row in enumerate(rows):
        row = row.ljust(width, '.')
        for x in range(0, width, 2):
            hi = pix(row[x])
            lo = pix(row[x + 1])
            sprite_rom[addr + y * stride + x // 2] = (hi << 4) | lo
        sprite_rom[addr + y * stride + width // 2] = 0xFF
    sprites[name] = (addr, stride, len(rows), width)
    sprite_ptr[0] = addr + stride * len(rows) + 16


def pix(ch):
    if ch in '. ':
        return 0
    return int(ch, 16)


add_sprite('PLAYER', [
    '.......11.......',
    '......1221......',
    '......1221......',
    '.....112211.....',
    '.....124421.....',
    '.....124421.....',
    '....11222211....',
    '.1..12222221..1.',
    '.1.1122222211.1.',
    '.11122233222111.',
    '1112222332222111',
    '1122222332222211',
    '1.112222222211.1',
    '....11222211....',
    '.....56..65.....',
    '......5..5......',
])
add_sprite('SAUCER', [
    '................',
    '.....333333.....',
    '...3344444433...',
    '..334411114433..',
    '.33441111114433.',
    '3344444444444433',
    '3322222222222233',
    '.33252525252533.',
    '..333333333333..',
    '....3......3....',
    '...3........3...',
    '................',
])
add_sprite('DART', [
    '.1............1.',
    '.11..........11.',
    '.121........121.',
    '..1221....1221..',
    '..12221111222 1..'.replace(' ', ''),
    '...1222332221...',
    '...1223443221...',
    '....12344321....',
    '....12344321....',
    '.....123321.....',
    '.....112211.....',
    '......1221......',
    '......1551......',
    '.......55.......',
])
add_sprite('BULLET', [
    '.55.',
    '5665',
    '5665',
    '5665',
    '.66.',
    '.66.',
    '.66.',
    '..6.',
])
add_sprite('EBULLET', [
    '.77.',
    '7887',
    '7887',
    '.77.',
])
add_sprite('POWER', [
    '....99999999....',
    '..99aaaaaaaa99..',
    '.9aa11111aaaaa9.',
    '9aaa1aaaa1aaaaa9',
    '9aaa1aaaa1aaaaa9',
    '9aaa11111aaaaaa9',
    '9aaa1aaaaaaaaaa9',
    '9aaa1aaaaaaaaaa9',
    '.9aa1aaaaaaaaa9.',
    '..99aaaaaaaa99..',
    '....99999999....',
])
# explosions: two frames of rings made from deterministic noise
for frame in range(2):
    rnd = Lcg(900 + frame)
    rows = []
    for y in range(16):
        row = ''
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            ring = 3.0 + frame * 3.0
            if abs(d - ring) < 2.2 and rnd.next(4) != 0:
                row += '%x' % (11 + rnd.next(3))
            elif d < ring - 2 and rnd.next(3) == 0:
                row += 'd'
            else:
                row += '.'
        rows.append(row)
    add_sprite('BOOM%d' % frame, rows)
add_sprite('BLOCK16', ['1' * 16] * 16)
add_sprite('BLOCK8', ['2' * 8] * 8)

# ---------------------------------------------------------------- PROMs
red = bytearray(256)
grn = bytearray(256)
blu = bytearray(256)
for v in range(256):
    red[v] = (((v >> 5) & 7) * 15 + 3) // 7
    grn[v] = (((v >> 2) & 7) * 15 + 3) // 7
    blu[v] = (v & 3) * 5
pri = bytearray(256)
for idx in range(256):
    s_op = not (idx & 1)
    f_op = not (idx & 2)
    fp = (idx >> 2) & 3
    g_op = not (idx & 16)
    gp = (idx >> 5) & 3
    coll = s_op and g_op and gp in (1, 3)
    if f_op and fp != 1:
        sel = 1
    elif s_op and not (g_op and gp == 2):
        sel = 0
    elif f_op:
        sel = 1
    elif g_op:
        sel = 2
    else:
        sel = 0
    pri[idx] = sel | (0 if coll else 4) | (8 if coll and gp == 3 else 0)
    if idx >= 128:
        pri[idx] = 0x0F

# ---------------------------------------------------------------- stages
# Each stage: four 2 KB pages of background tile words. Page k+1 continues page k upwards.
WALL, PAD_PRIO = 1, 3


def stage_pages(floor_base, seed, wiggle):
    rnd = Lcg(seed)
    data = bytearray(4 * 0x800)
    for page in range(4):
        for r in range(32):
            u = page * 32 + (31 - r)
            wl = 3 + round(wiggle * (1 + math.sin(2 * math.pi * u / 64)))
            wr = 3 + round(wiggle * (1 + math.sin(2 * math.pi * u / 128 + 1.3)))
            for c in range(32):
                if c < wl - 1 or c > 31 - wr + 1:
                    w = (BG_ROCK + rnd.next(4)) | (WALL << 11)
                elif c == wl - 1:
                    w = (BG_ROCK + 4) | (WALL << 11)
                elif c == 31 - wr + 1:
                    w = (BG_ROCK + 5) | (WALL << 11)
                elif u % 16 == 8 and c == 16 + (u // 16) % 3 * 2 - 2:
                    w = BG_PAD | (PAD_PRIO << 11)
                else:
                    w = floor_base + rnd.next(4)
                o = page * 0x800 + 2 * (32 * r + c)
                data[o] = w & 0xFF
                data[o + 1] = w >> 8
    return data


stages = [stage_pages(BG_WATER, 11, 1.5), stage_pages(BG_GRASS, 22, 2.5), stage_pages(BG_METAL, 33, 3.5)]

# ---------------------------------------------------------------- logo map
LOGO_TEXT = 'SKY PATROL'
logo_cols = len(LOGO_TEXT) * 6 * 2   # half-tiles
logo = [[0] * 32 for _ in range(4)]
bits = [[0] * 64 for _ in range(8)]
for i, ch in enumerate(LOGO_TEXT):
    rows = GLYPHS.get(ch, [0] * 7)
    for r in range(7):
        for c in range(5):
            if rows[r] & (0x10 >> c):
                bits[r][i * 6 + c] = 1
for tr in range(4):
    for tc in range(30):
        n = 0
        for (dr, dc, q) in ((0, 0, 8), (0, 1, 4), (1, 0, 2), (1, 1, 1)):
            rr, cc = tr * 2 + dr, tc * 2 + dc
            if rr < 8 and bits[rr][cc]:
                n |= q
        logo[tr][tc + 1] = LOGO_BASE + n


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bytes(data))

    for k in range(3):
        write('vk_tile%d.bin' % k, planes[k])
    for k in range(4):
        write('vk_spr%d.bin' % k, sprite_rom[k * SPRITE_BANK:(k + 1) * SPRITE_BANK])
    write('vk_red.prm', red)
    write('vk_grn.prm', grn)
    write('vk_blu.prm', blu)
    write('vk_pri.prm', pri)
    for k, s in enumerate(stages):
        write('stage%d.bin' % (k + 1), s)
    lines = ['/* Generated by tools/gfx.py: tile codes, sprite shapes and the title logo. */',
             '#ifndef GFX_H', '#define GFX_H']
    for k, (_, wbase, ink, shadow) in enumerate(FONT_COPIES):
        lines.append('#define FONT_WORD_%d 0x%04X /* ink pixel %d, shadow %d */' % (k, wbase, ink, shadow))
    for name, code in (('WATER', BG_WATER), ('GRASS', BG_GRASS), ('METAL', BG_METAL), ('ROCK', BG_ROCK),
                       ('PAD', BG_PAD)):
        lines.append('#define TILE_%s 0x%03X' % (name, code))
    lines.append('#define TILE_SOLID 0x1E0')
    lines.append('#define TILE_LOGO 0x%03X' % LOGO_BASE)
    for name, (addr, stride, h, w) in sprites.items():
        lines.append('#define SPR_%s_ADDR 0x%04X' % (name, addr))
        lines.append('#define SPR_%s_STRIDE %d' % (name, stride))
        lines.append('#define SPR_%s_H %d' % (name, h))
        lines.append('#define SPR_%s_W %d' % (name, w))
    lines.append('#define LOGO_ROWS 4')
    lines.append('#ifdef GFX_WANT_LOGO')
    lines.append('static const unsigned char logo_map[4][32] = {')
    for row in logo:
        lines.append('  {' + ','.join('0x%02X' % (v & 0xFF) for v in row) + '},')
    lines.append('};')
    lines.append('#endif')
    lines.append('#endif')
    with open(os.path.join(out, 'gfx.h'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
