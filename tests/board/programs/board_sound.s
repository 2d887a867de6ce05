; Sound CPU program of the board exercise ROM set.
; Counts its interrupts and answers sound commands: 1 starts a 488 Hz note on the 4 MHz chip,
; 2 the same period on the 2 MHz chip, 0 silences both.
        .module board_sound
        .area CODE (ABS)

IRQ_COUNT   = 0x8000            ; 16-bit count of accepted interrupts
LAST_CMD    = 0x8002
STACK_TOP   = 0x8800
PSG_2MHZ    = 0xA000
PSG_4MHZ    = 0xC000
COMMAND     = 0xE000

        .org 0x0000
        di
        im 1
        ld sp, #STACK_TOP
        ei
        jp loop

        .org 0x0038
tick:   push hl
        ld hl, (IRQ_COUNT)
        inc hl
        ld (IRQ_COUNT), hl
        pop hl
        ei
        reti

        .org 0x0066
command:
        push af
        push hl
        ld a, (COMMAND)
        ld (LAST_CMD), a
        ld hl, #PSG_4MHZ
        cp #1
        jr z, note
        ld hl, #PSG_2MHZ
        cp #2
        jr z, note
        ld a, #0x9F             ; anything else: channel 0 off on both chips
        ld (PSG_2MHZ), a
        ld (PSG_4MHZ), a
        jr done
note:   ld (hl), #0x80          ; channel 0 period 0x100
        ld (hl), #0x10
        ld (hl), #0x90          ; attenuation 0
done:   pop hl
        pop af
        retn

        .org 0x0100
loop:   halt
        jr loop
