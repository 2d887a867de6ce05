; Timing loops of the board test. The frame loops make exactly five opcode fetches per
; iteration, so the board's fetch wait states add exactly two cycles per iteration.
; All routines use the stack calling convention (__sdcccall(0)); results in hl.

        .module bt_asm
        .globl _count_frame_reads, _sync_then_frame, _sync_then_port, _port_in, _sum16

FRAME_COUNT = 0xC000

        .area _CODE

; u16 count_frame_reads(u16 target): iterations of a 38-cycle loop (plus video RAM wait
; cycles when target is video RAM) in one whole frame, each reading target once.
_count_frame_reads:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        inc hl
        ld b,(hl)
        ld hl,#FRAME_COUNT
        ld a,(hl)
cfr_wait:
        cp (hl)
        jr z,cfr_wait
        ld (hl),#0
        ld de,#0
cfr_loop:
        inc de                  ; 6
        ld a,(bc)               ; 7 (+ wait cycles in video RAM)
        ld a,(hl)               ; 7
        or a                    ; 4
        jr z,cfr_loop           ; 12  -> 36 + 2
        ex de,hl
        ret

; u16 sync_then_frame(u16 marker): waits until the collision entry at marker reads 1, then
; counts 35-cycle iterations until the next main CPU interrupt (0xFFFF: no marker).
_sync_then_frame:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        inc hl
        ld b,(hl)
        ld de,#0
stf_sync:
        inc de
        ld a,d
        cp #0x10
        jr z,timeout            ; no marker within about two frames
        ld a,(bc)
        rra
        jr nc,stf_sync
        ld hl,#FRAME_COUNT
        ld b,(hl)
        ld de,#0
stf_loop:
        inc de                  ; 6
        ld a,(hl)               ; 7
        cp b                    ; 4
        nop                     ; 4
        jr z,stf_loop           ; 12 -> 33 + 2
        ex de,hl
        ret
timeout:
        ld hl,#0xFFFF
        ret

; u16 sync_then_port(u16 marker, u8 cmd): waits for the collision marker, sends cmd to the
; sound CPU, then counts 48-cycle iterations (six fetches, 2.4 wait cycles on average) until
; the sound CPU has read it. 0xFFFF when the marker or the read never comes.
_sync_then_port:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        inc hl
        ld b,(hl)
        inc hl
        ld e,(hl)
        ld d,#0
        push de
        ld de,#0
stp_sync:
        inc de
        ld a,d
        cp #0x10
        jr z,stp_timeout
        ld a,(bc)
        rra
        jr nc,stp_sync
        pop de
        ld a,e
        out (0x14),a
        ld de,#0
stp_loop:
        inc de                  ; 6
        in a,(0x16)             ; 11
        rla                     ; 4
        bit 5,d                 ; 8 (gives up after 8,192 iterations)
        jr nz,timeout
        jr nc,stp_loop          ; 12
        ex de,hl
        ret
stp_timeout:
        pop de
        jr timeout

; u8 port_in(u8 port): reads any port number (in a,(c)).
_port_in:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        ld b,#0
        in l,(c)
        ret

; u16 sum16(u16 start, u16 count): 16-bit sum of count bytes from start.
_sum16:
        ld hl,#2
        add hl,sp
        ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        ld c,(hl)
        inc hl
        ld b,(hl)
        ex de,hl                ; hl = start, bc = count
        ld de,#0
sum_loop:
        ld a,(hl)
        add a,e
        ld e,a
        jr nc,sum_nc
        inc d
sum_nc:
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,sum_loop
        ex de,hl
        ret
