; Timing loops of the board test. Each loop makes exactly five opcode fetches per iteration,
; so the board's fetch wait states add exactly two cycles per iteration.
; All routines use the stack calling convention (__sdcccall(0)); results in hl.

        .module bt_asm
        .globl _count_frame_reads, _sync_then_frame, _sync_then_port, _port_in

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
; counts 35-cycle iterations until the next main CPU interrupt.
_sync_then_frame:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        inc hl
        ld b,(hl)
stf_sync:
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

; u16 sync_then_port(u16 marker, u8 cmd): waits for the collision marker, sends cmd to the
; sound CPU, then counts 39-cycle iterations until the sound CPU has read it.
_sync_then_port:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        inc hl
        ld b,(hl)
        inc hl
        ld e,(hl)
stp_sync:
        ld a,(bc)
        rra
        jr nc,stp_sync
        ld a,e
        out (0x14),a
        ld de,#0
stp_loop:
        inc de                  ; 6
        in a,(0x16)             ; 11
        rla                     ; 4
        nop                     ; 4
        jr nc,stp_loop          ; 12 -> 37 + 2
        ex de,hl
        ret

; u8 port_in(u8 port): reads any port number (in a,(c)).
_port_in:
        ld hl,#2
        add hl,sp
        ld c,(hl)
        ld b,#0
        in l,(c)
        ret
