; Start-up code of our main CPU programs: vectors, the vertical blank interrupt, RAM clearing,
; C data initialisation, then main(). The byte at 0x0084 names the ROM variant ('N' new,
; 'O' old); the archive builder patches it, so both variants share one link.

        .module crt0
        .globl _main
        .globl l__INITIALIZER, s__INITIALIZER, s__INITIALIZED

FRAME_COUNT = 0xC000    ; incremented by every main CPU interrupt (scanline 224)
IRQ_HOOK    = 0xC002    ; optional routine called from the interrupt (0 = none)

        .area _HEADER (ABS)
        .org 0x0000
        di
        ld sp,#0xD000
        im 1
        jp start

        .org 0x0038
        push af
        push hl
        ld hl,#FRAME_COUNT
        inc (hl)
        ld hl,(IRQ_HOOK)
        ld a,h
        or l
        jr z,irq_done
        push bc
        push de
        push ix
        push iy
        call call_hl
        pop iy
        pop ix
        pop de
        pop bc
irq_done:
        pop hl
        pop af
        ei
        reti
call_hl:
        jp (hl)

        .org 0x0066
        retn

        .org 0x0080
        .ascii "VTRN"
        .db 'N'                 ; ROM variant, patched per archive member
        .db 0

start:
        ld hl,#0xC000
        ld de,#0xC001
        ld bc,#0x0FFF
        ld (hl),#0
        ldir
        ld bc,#l__INITIALIZER
        ld a,b
        or c
        jr z,no_init
        ld de,#s__INITIALIZED
        ld hl,#s__INITIALIZER
        ldir
no_init:
        call gsinit
        call _main
hang:
        halt
        jr hang

        .area _HOME
        .area _CODE
        .area _INITIALIZER
        .area _GSINIT
gsinit::
        .area _GSFINAL
        ret
        .area _DATA
        .area _INITIALIZED
        .area _BSS
        .area _HEAP
