; Sound program of our ROM sets (sound CPU, 4 MHz).
; Commands arrive by NMI (the handler reads the command latch at 0xE000 and queues the byte);
; the interrupt 4 times a frame runs the command queue, the music (2 MHz chip, three voices)
; and the effects (4 MHz chip, three tones and noise).
;
; Commands: 0x00 silence all, 0x01 coin, 0x02 shot, 0x03 explosion, 0x04 player lost,
; 0x05 bomb, 0x06 power-up/extra life, 0x0F stop music, 0x10 title tune, 0x11 game tune,
; 0x12 game over tune, 0x13 start jingle, 0x20 steady test tone on the 2 MHz chip (tone 0,
; period 256), 0x21 steady test tone on the 4 MHz chip (tone 0, period 256).
; 0xF1-0xF4: the next command is read only at the n-th interrupt after its NMI (the board
; test measures the sound CPU's interrupt schedule with it).

        .module sound

PSG_A   = 0xA000
PSG_B   = 0xC000
CMD     = 0xE000

QUEUE   = 0x8000        ; 16-byte command ring
QHEAD   = 0x8010
QTAIL   = 0x8011
DLY_ARM = 0x8012        ; n of a delayed read, 0 = off
DLY_PEND = 0x8013       ; a delayed command is waiting
DLY_CNT = 0x8014
TICKS   = 0x8016        ; 16-bit interrupt counter
MUSIC   = 0x8020        ; 3 voices x 8: ptr(2) start(2) timer env active pad
FX      = 0x8040        ; 4 slots x 8: ticks period(2) delta(2) att every count
STACK   = 0x8800

V_PTR = 0
V_START = 2
V_TIMER = 4
V_ENV = 5
V_ACTIVE = 6

F_TICKS = 0
F_PER = 1
F_DELTA = 3
F_ATT = 5
F_EVERY = 6
F_COUNT = 7

        .area SOUND (ABS)
        .org 0x0000
        di
        ld sp,#STACK
        im 1
        jp init

        .org 0x0038
        push af
        push bc
        push de
        push hl
        push ix
        call tick
        pop ix
        pop hl
        pop de
        pop bc
        pop af
        ei
        reti

        .org 0x0066
        push af
        push hl
        ld a,(DLY_ARM)
        or a
        jr z,nmi_read
        ld a,(DLY_PEND)
        or a
        jr nz,nmi_read          ; only one command is held back
        ld a,#1
        ld (DLY_PEND),a
        xor a
        ld (DLY_CNT),a
        jr nmi_done
nmi_read:
        ld a,(CMD)
        cp #0xF1
        jr c,nmi_queue
        cp #0xF5
        jr nc,nmi_queue
        sub #0xF0
        ld (DLY_ARM),a
        jr nmi_done
nmi_queue:
        call enqueue
nmi_done:
        pop hl
        pop af
        retn

; a = command; puts it into the ring (drops it when full).
enqueue:
        push bc
        ld c,a
        ld a,(QTAIL)
        ld l,a
        inc a
        and #0x0F
        ld b,a
        ld a,(QHEAD)
        cp b
        jr z,enq_full
        ld h,#>QUEUE
        ld a,l
        add a,#<QUEUE
        ld l,a
        ld (hl),c
        ld a,b
        ld (QTAIL),a
enq_full:
        pop bc
        ret

init:
        ld hl,#0x8000
        ld de,#0x8001
        ld bc,#0x07FF
        ld (hl),#0
        ldir
        call silence_all
        ei
idle:
        halt
        jr idle

; ---------------------------------------------------------------- interrupt tick
tick:
        ld hl,(TICKS)
        inc hl
        ld (TICKS),hl
        ; a held-back command is read on the n-th interrupt after its NMI
        ld a,(DLY_PEND)
        or a
        jr z,tick_queue
        ld a,(DLY_CNT)
        inc a
        ld (DLY_CNT),a
        ld hl,#DLY_ARM
        cp (hl)
        jr nz,tick_queue
        xor a
        ld (DLY_PEND),a
        ld (DLY_ARM),a
        ld a,(CMD)
        call enqueue
tick_queue:
        ld a,(QHEAD)
        ld hl,#QTAIL
        cp (hl)
        jr z,tick_run
        ld l,a
        inc a
        and #0x0F
        ld (QHEAD),a
        ld h,#>QUEUE
        ld a,l
        add a,#<QUEUE
        ld l,a
        ld a,(hl)
        call command
        jr tick_queue
tick_run:
        call music_tick
        jp fx_tick

; ---------------------------------------------------------------- commands
command:
        or a
        jp z,silence_all
        cp #0x0F
        jp z,music_stop
        cp #0x10
        jr c,cmd_fx
        cp #0x14
        jr c,cmd_music
        cp #0x20
        jp z,test_tone_a
        cp #0x21
        jp z,test_tone_b
        ret
cmd_fx:
        dec a
        cp #6
        ret nc
        add a,a
        ld e,a
        ld d,#0
        ld hl,#fx_table
        add hl,de
        ld e,(hl)
        inc hl
        ld d,(hl)
        ex de,hl                ; hl = effect records
fx_next:
        ld a,(hl)
        cp #0xFF
        ret z
        add a,a
        add a,a
        add a,a
        ld e,a
        ld d,#0
        ld ix,#FX
        add ix,de
        inc hl
        ld a,(hl)
        ld F_TICKS(ix),a
        inc hl
        ld a,(hl)
        ld F_PER(ix),a
        inc hl
        ld a,(hl)
        ld F_PER+1(ix),a
        inc hl
        ld a,(hl)
        ld F_DELTA(ix),a
        inc hl
        ld a,(hl)
        ld F_DELTA+1(ix),a
        inc hl
        ld a,(hl)
        ld F_ATT(ix),a
        inc hl
        ld a,(hl)
        ld F_EVERY(ix),a
        ld F_COUNT(ix),a
        inc hl
        jr fx_next

cmd_music:
        sub #0x10
        ld e,a
        add a,a
        add a,e
        add a,a                 ; 6 bytes per tune
        ld e,a
        ld d,#0
        ld hl,#tune_table
        add hl,de
        ld ix,#MUSIC
        ld b,#3
cm_voice:
        ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        ld V_PTR(ix),e
        ld V_PTR+1(ix),d
        ld V_START(ix),e
        ld V_START+1(ix),d
        ld V_TIMER(ix),#1
        ld V_ACTIVE(ix),#1
        ld de,#8
        add ix,de
        djnz cm_voice
        ret

test_tone_a:
        ld hl,#PSG_A
        jr test_tone
test_tone_b:
        ld hl,#PSG_B
test_tone:
        ld (hl),#0x80           ; tone 0 period low bits 0
        ld (hl),#0x10           ; period high bits: 0x10 << 4 = 256
        ld (hl),#0x90           ; attenuation 0
        ret

music_stop:
        xor a
        ld (MUSIC+V_ACTIVE),a
        ld (MUSIC+8+V_ACTIVE),a
        ld (MUSIC+16+V_ACTIVE),a
        ld hl,#PSG_A
        ld (hl),#0x9F
        ld (hl),#0xBF
        ld (hl),#0xDF
        ret

silence_all:
        call music_stop
        ld hl,#FX
        ld b,#32
sa_clear:
        ld (hl),#0
        inc hl
        djnz sa_clear
        ld hl,#PSG_A
        call psg_quiet
        ld hl,#PSG_B
psg_quiet:
        ld (hl),#0x9F
        ld (hl),#0xBF
        ld (hl),#0xDF
        ld (hl),#0xFF
        ret

; ---------------------------------------------------------------- music
music_tick:
        ld ix,#MUSIC
        ld c,#0                 ; voice number
mt_voice:
        ld a,V_ACTIVE(ix)
        or a
        jr z,mt_next
        dec V_TIMER(ix)
        jr nz,mt_env
        call voice_fetch
        jr mt_next
mt_env:
        ; decay one attenuation step every 16 ticks, down to 10
        ld a,V_TIMER(ix)
        and #0x0F
        jr nz,mt_next
        ld a,V_ENV(ix)
        cp #10
        jr nc,mt_next
        inc a
        ld V_ENV(ix),a
        call voice_att
mt_next:
        ld de,#8
        add ix,de
        inc c
        ld a,c
        cp #3
        jr nz,mt_voice
        ret

; ix = voice, c = voice number: reads the next note.
voice_fetch:
        ld l,V_PTR(ix)
        ld h,V_PTR+1(ix)
vf_again:
        ld a,(hl)
        cp #0xFF
        jr nz,vf_notloop
        ld l,V_START(ix)
        ld h,V_START+1(ix)
        jr vf_again
vf_notloop:
        cp #0xFE
        jr nz,vf_note
        ld V_ACTIVE(ix),#0
        ld a,#15
        ld V_ENV(ix),a
        jp voice_att
vf_note:
        inc hl
        ld b,(hl)
        inc hl
        ld V_PTR(ix),l
        ld V_PTR+1(ix),h
        ld V_TIMER(ix),b
        or a
        jr nz,vf_play
        ld V_ENV(ix),#15
        jp voice_att
vf_play:
        add a,a
        ld e,a
        ld d,#0
        ld hl,#note_periods
        add hl,de
        ld e,(hl)
        inc hl
        ld d,(hl)
        ; latch byte: 0x80 | voice << 5 | period low 4 bits
        ld a,c
        rrca
        rrca
        rrca
        or #0x80
        ld b,a
        ld a,e
        and #0x0F
        or b
        ld hl,#PSG_A
        ld (hl),a
        ; data byte: period bits 4-9
        ld a,e
        srl d
        rra
        srl d
        rra
        srl d
        rra
        srl d
        rra
        and #0x3F
        ld (hl),a
        ld a,c
        cp #2
        ld a,#2
        jr nz,vf_att
        ld a,#5                 ; the third voice plays softer
vf_att:
        ld V_ENV(ix),a
; writes the attenuation V_ENV of voice c
voice_att:
        ld a,c
        rrca
        rrca
        rrca
        or #0x90
        ld b,a
        ld a,V_ENV(ix)
        and #0x0F
        or b
        ld (PSG_A),a
        ret

; ---------------------------------------------------------------- effects
fx_tick:
        ld ix,#FX
        ld c,#0
ft_slot:
        ld a,F_TICKS(ix)
        or a
        jr z,ft_next
        dec a
        ld F_TICKS(ix),a
        jr nz,ft_live
        ld F_ATT(ix),#15        ; effect over: silence its channel
        call fx_att
        jr ft_next
ft_live:
        ; period += delta
        ld l,F_PER(ix)
        ld h,F_PER+1(ix)
        ld e,F_DELTA(ix)
        ld d,F_DELTA+1(ix)
        add hl,de
        ld a,h
        and #0x03
        ld h,a
        ld F_PER(ix),l
        ld F_PER+1(ix),h
        call fx_period
        dec F_COUNT(ix)
        jr nz,ft_att
        ld a,F_EVERY(ix)
        ld F_COUNT(ix),a
        ld a,F_ATT(ix)
        cp #15
        jr z,ft_att
        inc a
        ld F_ATT(ix),a
ft_att:
        call fx_att
ft_next:
        ld de,#8
        add ix,de
        inc c
        ld a,c
        cp #4
        jr nz,ft_slot
        ret

; writes the period of slot c (noise slot: its control byte)
fx_period:
        ld a,c
        cp #3
        jr nz,fp_tone
        ld a,F_PER(ix)
        and #0x07
        ld b,a
        ld a,(FX+F_TICKS+24)    ; write the noise control only once, on the first tick
        or a
        ret z
        ld a,F_EVERY(ix)
        cp F_COUNT(ix)
        ret nz
        ld a,b
        or #0xE0
        ld (PSG_B),a
        ret
fp_tone:
        rrca
        rrca
        rrca
        or #0x80
        ld b,a
        ld a,F_PER(ix)
        and #0x0F
        or b
        ld (PSG_B),a
        ld a,F_PER(ix)
        ld h,F_PER+1(ix)
        srl h
        rra
        srl h
        rra
        srl h
        rra
        srl h
        rra
        and #0x3F
        ld (PSG_B),a
        ret

; writes the attenuation of slot c
fx_att:
        ld a,c
        rrca
        rrca
        rrca
        or #0x90
        ld b,a
        ld a,F_ATT(ix)
        and #0x0F
        or b
        ld (PSG_B),a
        ret

; ---------------------------------------------------------------- tables
; effect records: slot, ticks, period (2), delta (2), attenuation, decay every n ticks; 0xFF ends
fx_table:
        .dw fx_coin, fx_shot, fx_boom, fx_lost, fx_bomb, fx_power
fx_coin:
        .db 1, 40
        .dw 120, -2
        .db 0, 5
        .db 0xFF
fx_shot:
        .db 0, 20
        .dw 90, 7
        .db 1, 3
        .db 0xFF
fx_boom:
        .db 3, 60
        .dw 6, 0
        .db 0, 5
        .db 0xFF
fx_lost:
        .db 2, 150
        .dw 200, 4
        .db 15, 255
        .db 3, 150
        .dw 7, 0
        .db 0, 12
        .db 0xFF
fx_bomb:
        .db 3, 200
        .dw 4, 0
        .db 0, 15
        .db 2, 100
        .dw 700, -6
        .db 2, 8
        .db 0xFF
fx_power:
        .db 1, 48
        .dw 300, -5
        .db 1, 8
        .db 0, 48
        .dw 400, -7
        .db 3, 8
        .db 0xFF

tune_table:
        .dw tune_title_0, tune_title_1, tune_title_2
        .dw tune_game_0, tune_game_1, tune_game_2
        .dw tune_gameover_0, tune_gameover_1, tune_gameover_2
        .dw tune_start_0, tune_start_1, tune_start_2

        .include "music.inc"
