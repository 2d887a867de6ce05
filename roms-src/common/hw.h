/* The board as our main CPU programs see it: memory map, I/O ports and small helpers. */
#ifndef HW_H
#define HW_H

typedef unsigned char u8;
typedef signed char s8;
typedef unsigned int u16;
typedef signed int s16;

/* I/O ports (only bits 0-4 of the port number are decoded). */
__sfr __at 0x00 io_p1;       /* player 1, active low */
__sfr __at 0x04 io_p2;       /* player 2, active low */
__sfr __at 0x08 io_system;   /* coins, starts, service, active low */
__sfr __at 0x0C io_dip_a;
__sfr __at 0x0D io_dip_b;
__sfr __at 0x14 io_ppi_a;    /* sound command */
__sfr __at 0x15 io_ppi_b;    /* video mode: bit 4 display off, bit 7 flip, bits 2-3 ROM bank */
__sfr __at 0x16 io_ppi_c;    /* bit 0 sound on, bits 1-2 video RAM quarter; read bit 7 = command taken */
__sfr __at 0x17 io_ppi_ctl;
__sfr __at 0x1F io_debug;    /* unused by the board: the emulator's developer mode prints what is written here */

/* Input bits (active low). */
#define IN_LEFT 0x80
#define IN_RIGHT 0x40
#define IN_UP 0x20
#define IN_DOWN 0x10
#define IN_B1 0x04
#define IN_B2 0x02
#define IN_COIN1 0x01
#define IN_COIN2 0x02
#define IN_SERVICE 0x08
#define IN_START1 0x10
#define IN_START2 0x20

/* DIP bank A. */
#define DIP_COCKTAIL 0x01
#define DIP_DEMO_SOUND 0x02
#define DIP_LIVES 0x0C
#define DIP_BONUS_EASY 0x10
#define DIP_EASY 0x20
#define DIP_TEST_OFF 0x40

#define VM_DISPLAY_OFF 0x10
#define VM_FLIP 0x80

/* Memory. */
#define WORK_RAM ((volatile u8 *)0xC000)
#define SPRITE_RAM ((volatile u8 *)0xD000)
#define PALETTE_RAM ((volatile u8 *)0xD800)
#define VRAM ((volatile u8 *)0xE000)
#define BG_COLL ((volatile u8 *)0xF000)
#define BG_COLL_FLAG ((volatile u8 *)0xF400)
#define SPR_COLL ((volatile u8 *)0xF800)
#define SPR_COLL_FLAG ((volatile u8 *)0xFC00)

/* Page-0 registers inside video RAM (quarter 0). */
#define VR_PAGE_SEL 0x740   /* four words, top-left, top-right, bottom-left, bottom-right */
#define VR_VSCROLL_FLIP 0x784
#define VR_VSCROLL 0x7BA
#define VR_HSCROLL 0x7C0
#define VR_HSCROLL_FLIP 0x7F6
/* High byte stored beside register bytes so that, seen as foreground tiles in flip mode,
   they name empty tiles. */
#define VR_REG_HIGH 0x98

/* Palette RAM blocks. */
#define PAL_FG 0x200
#define PAL_BG 0x400
#define RGB(r, g, b) ((u8)(((r) << 5) | ((g) << 2) | (b)))   /* r, g 0-7, b 0-3 */

/* System bytes kept by the start-up code. */
#define FRAME_COUNT (*(volatile u8 *)0xC000)
#define IRQ_HOOK (*(volatile u16 *)0xC002)
#define PORT_B_SHADOW (*(volatile u8 *)0xC004)
#define PORT_C_SHADOW (*(volatile u8 *)0xC005)
#define FLIPPED (*(volatile u8 *)0xC006)
#define ROM_VARIANT (*(volatile const u8 *)0x0084)

/* Helpers in video.c (each program links its own copy). */
void hw_init(void);                      /* PPI mode set, sound on, quarter 0, clears video */
void wait_frame(void);                   /* sleeps until the next vertical blank interrupt */
void set_bank(u8 bank);
void set_display(u8 on);
void set_flip(u8 on);                    /* screen flip plus the coordinate shift helpers use */
void vram_quarter(u8 q);
void sound(u8 cmd);                      /* sends a command once the last one was taken */
void fg_clear(void);
void fg_put(u8 col, u8 row, u16 word);
void fg_text(u8 col, u8 row, u8 colour, const char *s);   /* colour 0-2 */
void fg_number(u8 col, u8 row, u8 colour, u16 value, u8 digits);
void fg_hex(u8 col, u8 row, u8 colour, u8 value);
void vram_reg(u16 offset, u8 value);     /* a register byte plus its harmless high byte */
void pal_set(u16 index, u8 value);
void sprite_put(u8 slot, u8 x, u8 y, u16 addr, u8 stride, u8 h);
void sprite_hide(u8 slot);
void sprite_end(u8 slot);
void sprite_palette(u8 slot, const u8 *colours, u8 n);

#endif
