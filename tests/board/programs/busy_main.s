; Main CPU program of the busy ROM set (benchmarks and long runs): it never idles. It keeps
; rewriting the foreground tile map and the palette, shows eight sprites, and in every vertical
; blank sends the sound CPU a new command.
        .module busy_main
        .area CODE (ABS)

FRAME_COUNT = 0xC000
STACK_TOP   = 0xD000
SPRITES     = 0xD000
PALETTE     = 0xD800
VRAM        = 0xE000

        .org 0x0000
        di
        im 1
        ld sp, #STACK_TOP
        jp setup

        .org 0x0038
vblank: push af
        ld a, (FRAME_COUNT)
        inc a
        ld (FRAME_COUNT), a
        out (0x14), a           ; a sound command every frame
        pop af
        ei
        reti

        .org 0x0100
setup:  ld a, #0x9B
        out (0x17), a
        ld a, #0x01
        out (0x17), a
        ld hl, #sprite_list
        ld de, #SPRITES
        ld bc, #sprite_list_end - sprite_list
        ldir
        ei

        ld c, #0
fill:   ld hl, #VRAM            ; tile map rows 0-23 (the page-select bytes are left alone)
        ld de, #PALETTE + 0x200
        ld b, #0
row:    ld (hl), c
        inc hl
        ld (hl), b
        inc hl
        ld a, c
        ld (de), a
        inc e
        inc c
        djnz row
        ld a, h
        cp #0xE6                ; stop after rows 0-23
        jr nz, row
        jp fill

sprite_list:
        .db 20, 60, 0x00, 0x00, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 40, 80, 0x40, 0x00, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 60, 100, 0x80, 0x00, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 80, 120, 0xC0, 0x00, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 100, 140, 0x00, 0x01, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 120, 160, 0x40, 0x01, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 140, 180, 0x80, 0x01, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 160, 200, 0xC0, 0x01, 8, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 0xFF
sprite_list_end:
