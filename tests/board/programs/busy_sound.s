; Sound CPU program of the busy ROM set: plays a rising scale on both chips, one step per
; interrupt, and turns each sound command into a noise burst.
        .module busy_sound
        .area CODE (ABS)

STEP        = 0x8000
STACK_TOP   = 0x8800
PSG_2MHZ    = 0xA000
PSG_4MHZ    = 0xC000
COMMAND     = 0xE000

        .org 0x0000
        di
        im 1
        ld sp, #STACK_TOP
        ld a, #0x92             ; channel 0 of both chips audible, noise at half level
        ld (PSG_2MHZ), a
        ld (PSG_4MHZ), a
        ld a, #0xF4
        ld (PSG_4MHZ), a
        ei
        jp loop

        .org 0x0038
tick:   push af
        push bc
        ld a, (STEP)
        inc a
        ld (STEP), a
        ld b, a
        and #0x0F
        or #0x80                ; channel 0 period, low nibble
        ld (PSG_2MHZ), a
        ld (PSG_4MHZ), a
        ld a, b
        rrca
        rrca
        rrca
        rrca
        and #0x0F
        or #0x04                ; high bits: periods 0x040-0x0FF
        ld (PSG_2MHZ), a
        ld (PSG_4MHZ), a
        pop bc
        pop af
        ei
        reti

        .org 0x0066
command:
        push af
        ld a, (COMMAND)
        and #0x07
        or #0xE0                ; noise control from the command
        ld (PSG_4MHZ), a
        pop af
        retn

        .org 0x0100
loop:   halt
        jr loop
