; Debugger test program: a counting loop, a call, a sound command, a video RAM write and a
; character on the debug print port, over and over; an interrupt handler counts frames.
        .module debug_main
        .area CODE (ABS)
        .org    0x0000
        di
        ld      sp, #0xD000
        im      1
        jp      start

        .org    0x0038
        push    af
        ld      a, (0xC010)
        inc     a
        ld      (0xC010), a
        pop     af
        ei
        reti

        .org    0x0100
start:  ei
loop:   ld      b, #3
count:  ld      hl, #0xC000
        inc     (hl)
        djnz    count
        call    sub
after:  ld      a, #0x22
        out     (0x14), a
        ld      (0xE123), a
        ld      a, #0x48
        out     (0x1F), a
        jp      loop

sub:    ld      a, (0xC000)
        inc     a
        ld      (0xC001), a
        ret
