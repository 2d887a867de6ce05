; Header of a banked code module: a jump table at 0x8000 through which the fixed program calls
; the module's routines after selecting its bank (entry n at 0x8000 + 3 n).

        .module bankhdr
        .globl _bank_entry0, _bank_entry1, _bank_entry2, _bank_entry3

        .area _HEADER (ABS)
        .org 0x8000
        jp _bank_entry0
        jp _bank_entry1
        jp _bank_entry2
        jp _bank_entry3

        .area _HOME
        .area _CODE
        .area _INITIALIZER
        .area _GSINIT
        .area _GSFINAL
        .area _DATA
        .area _INITIALIZED
        .area _BSS
        .area _HEAP
