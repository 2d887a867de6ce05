; Main CPU program of the board exercise ROM set.
; Draws a foreground tile over the background, places two overlapping sprites, reads and clears
; the collision windows, calls a routine in every ROM bank, sends a sound command, changes the
; palette and a tile in the middle of a frame and finally flips the screen. Results go to work RAM.
        .module board_main
        .area CODE (ABS)

BANK_RESULTS      = 0xC000      ; 4 bytes: what the routine in banks 0-3 returned
COLLISION_RESULTS = 0xC010      ; 9 bytes of collision window reads
IRQ_COUNT         = 0xC020      ; 16-bit count of accepted vertical blank interrupts
STAGE             = 0xC022      ; 1 set up, 2 collisions read, 3 mid-frame change done, 4 flipped
STACK_TOP         = 0xD000
SPRITES           = 0xD000
PALETTE           = 0xD800
VRAM              = 0xE000
BANK_ROUTINE      = 0x8000

PPI_A             = 0x14
PPI_B             = 0x15
PPI_C             = 0x16
PPI_CONTROL       = 0x17

        .org 0x0000
        di
        im 1
        ld sp, #STACK_TOP
        jp setup

        .org 0x0038
vblank: push af
        push hl
        ld hl, (IRQ_COUNT)
        inc hl
        ld (IRQ_COUNT), hl
        pop hl
        pop af
        ei
        reti

        .org 0x0100
setup:  ld a, #0x9B             ; mode set: all ports 0, sound muted
        out (PPI_CONTROL), a
        ld a, #0x01             ; port C bit 0 set: sound on
        out (PPI_CONTROL), a

        ld a, #0x21             ; sprite 0, colour 1
        ld (PALETTE + 0x001), a
        ld a, #0x43             ; sprite 1, colour 1
        ld (PALETTE + 0x011), a
        ld a, #0x65             ; foreground group 0, pixel 7
        ld (PALETTE + 0x207), a
        ld a, #0x87             ; background group 0, pixel 4
        ld (PALETTE + 0x404), a

        ld a, #1                ; every background quadrant shows page 1
        ld (VRAM + 0x740), a
        ld (VRAM + 0x742), a
        ld (VRAM + 0x744), a
        ld (VRAM + 0x746), a

        ld hl, #0x0801          ; tile 1 with foreground priority 1
        ld (VRAM + 2 * (32 * 10 + 4)), hl    ; row 10, column 4
        ld (VRAM + 2 * (32 * 20 + 30)), hl   ; row 20, column 30

        ld hl, #sprite_list
        ld de, #SPRITES
        ld bc, #sprite_list_end - sprite_list
        ldir

        ld a, #1
        ld (STAGE), a
        ei
        call wait_vblank

        ; Vertical blank of the first frame: every line with sprites has been drawn.
        ld hl, #COLLISION_RESULTS
        ld a, (0xF800 + 1 * 32 + 0)  ; sprite 1 over sprite 0: entry and flag
        ld (hl), a
        inc hl
        ld a, (0xF800 + 0 * 32 + 1)  ; the other way round: flag only
        ld (hl), a
        inc hl
        ld a, (0xF000 + 0)           ; sprite 0 over the background
        ld (hl), a
        inc hl
        ld a, (0xF000 + 1)           ; sprite 1 over the background
        ld (hl), a
        inc hl
        ld a, (0xF000 + 2)           ; no sprite 2
        ld (hl), a
        inc hl
        ld (0xF800 + 1 * 32 + 0), a  ; clear the entry
        ld (0xFC00), a               ; clear the sprite flag
        ld a, (0xF800 + 1 * 32 + 0)
        ld (hl), a
        inc hl
        ld a, (0xF800 + 0 * 32 + 1)
        ld (hl), a
        inc hl
        ld (0xF400), a               ; clear the background flag only
        ld a, (0xF000 + 0)
        ld (hl), a
        inc hl
        ld (0xF000), a               ; clear background entry 0, read it through a mirror
        ld a, (0xF040)
        ld (hl), a

        ld c, #0                     ; call the routine at 0x8000 of banks 0-3
        ld hl, #BANK_RESULTS
bank_loop:
        ld a, c
        add a, a
        add a, a
        out (PPI_B), a
        call BANK_ROUTINE
        ld (hl), a
        inc hl
        inc c
        ld a, c
        cp #4
        jr nz, bank_loop

        ld a, #1                     ; sound command 1: the sound CPU starts a note
        out (PPI_A), a
        ld a, #2
        ld (STAGE), a
        call wait_vblank

        ; Wait about 136 scanlines: the writes below land near line 100 of the next frame.
        ld bc, #1260
delay:  dec bc
        ld a, b
        or c
        jr nz, delay
        ld a, #0xA9                  ; new background colour
        ld (PALETTE + 0x404), a
        ld hl, #0x0801
        ld (VRAM + 2 * (32 * 25 + 0)), hl    ; row 25, column 0 (lines 200-207)
        ld a, #3
        ld (STAGE), a
        call wait_vblank

        ld a, #0x88                  ; flip screen, bank 2
        out (PPI_B), a
        ld a, #4
        ld (STAGE), a
        jp idle

sprite_list:
        ; top, bottom, X (low, high with bank bits), stride, start address, 8 unused bytes
        .db 99, 115, 0x00, 0x01, 0, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 107, 123, 0x08, 0x01, 0, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0
        .db 0xFF
sprite_list_end:

        .org 0x0200
idle:   halt
        jr idle

        .org 0x0300
wait_vblank:
        halt
        ret
