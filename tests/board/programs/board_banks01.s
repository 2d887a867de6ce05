; Program ROM banks 0 and 1 of the board exercise ROM set (one 32 KB image, two 16 KB banks
; that both run at 0x8000): each starts with a routine returning the bank's marker in A.
        .module board_banks01
        .area CODE (ABS)

        .org 0x0000
        ld a, #0xB0
        ret

        .org 0x4000
        ld a, #0xB1
        ret
