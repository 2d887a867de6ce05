/* Video, sound and bank helpers shared by our main CPU programs. */
#include "hw.h"

/* Indexed by colour, which must be 0-2. */
static const u16 font_word[3] = {0x0000, 0x6000, 0xE000};

void hw_init(void) {
  u16 i;
  io_ppi_ctl = 0x80;               /* mode set: ports cleared, sound muted */
  PORT_B_SHADOW = 0;
  FLIPPED = 0;
  io_ppi_b = 0;
  vram_quarter(0);
  for (i = 0; i < 0x200; i++) SPRITE_RAM[i] = 0xFE;
  sprite_end(0);
  for (i = 0; i < 0x800; i++) PALETTE_RAM[i] = 0;
  for (i = 0; i < 4; i++) {
    vram_quarter((u8)i);
    {
      volatile u8 *p = VRAM;
      u16 n;
      for (n = 0; n < 0x1000; n++) p[n] = 0;
    }
  }
  /* The scroll and page registers are in quarter 0, so it must be back before they are set. */
  vram_quarter(0);
  for (i = 0; i < 4; i++) vram_reg(VR_PAGE_SEL + 2 * i, 1);
  vram_reg(VR_HSCROLL, 0xF6);
  /* Must follow vram_reg, which writes the plain high byte; 0x1F6 is 502. */
  VRAM[VR_HSCROLL + 1] = VR_REG_HIGH | 0x01;   /* 502: column 0 at the left edge */
  vram_reg(VR_HSCROLL_FLIP, 0);
  vram_reg(VR_VSCROLL, 0);
  vram_reg(VR_VSCROLL_FLIP, 0);
  BG_COLL_FLAG[0] = 0;
  SPR_COLL_FLAG[0] = 0;
}

/* The count is checked again after each halt, as any interrupt ends it. Interrupts must be on, or
   this sleeps forever. */
void wait_frame(void) {
  u8 f = FRAME_COUNT;
  while (FRAME_COUNT == f) {
    __asm__("halt");
  }
}

void set_bank(u8 bank) {
  /* Changes only bits 2-3, so flip and display stay: with flip on, bank 3 writes 0x8C. Callers
     must not run from the switched window. */
  PORT_B_SHADOW = (u8)((PORT_B_SHADOW & 0xF3) | ((bank & 3) << 2));
  io_ppi_b = PORT_B_SHADOW;
}

void set_display(u8 on) {
  PORT_B_SHADOW = on ? (u8)(PORT_B_SHADOW & ~VM_DISPLAY_OFF) : (u8)(PORT_B_SHADOW | VM_DISPLAY_OFF);
  io_ppi_b = PORT_B_SHADOW;
}

void set_flip(u8 on) {
  FLIPPED = on;
  PORT_B_SHADOW = on ? (u8)(PORT_B_SHADOW | VM_FLIP) : (u8)(PORT_B_SHADOW & ~VM_FLIP);
  io_ppi_b = PORT_B_SHADOW;
}

void vram_quarter(u8 q) {
  /* Bit 0 is set each time to keep the sound on; quarter 2 writes 5. */
  PORT_C_SHADOW = (u8)(((q & 3) << 1) | 1);
  io_ppi_c = PORT_C_SHADOW;
}

void sound(u8 cmd) {
  /* After 2000 polls the command is sent anyway, so a stopped sound CPU cannot hang the caller. */
  u16 guard = 2000;
  while (!(io_ppi_c & 0x80) && --guard) {
  }
  io_ppi_a = cmd;
}

/* In flip mode the foreground rows the viewer sees are 4-31 instead of 0-27. */
static volatile u8 *fg_cell(u8 col, u8 row) {
  if (FLIPPED) row += 4;
  return VRAM + 2 * (32 * (u16)row + col);
}

void fg_clear(void) {
  u16 i;
  volatile u8 *p = VRAM;
  /* Stops at 0x740, after 29 rows, where the registers begin. */
  for (i = 0; i < 0x740; i++) p[i] = 0;
}

void fg_put(u8 col, u8 row, u16 word) {
  volatile u8 *p = fg_cell(col, row);
  p[0] = (u8)word;
  p[1] = (u8)(word >> 8);
}

void fg_text(u8 col, u8 row, u8 colour, const char *s) {
  volatile u8 *p = fg_cell(col, row);
  u16 base = font_word[colour];
  while (*s && col < 32) {
    u8 c = (u8)*s++;
    if (c >= 'a' && c <= 'z') c = (u8)(c - 32);
    if (c < 0x20 || c > 0x5F) c = ' ';
    {
      u16 w = base + (u8)(c - 0x20);
      p[0] = (u8)w;
      p[1] = (u8)(w >> 8);
    }
    p += 2;
    col++;
  }
}

/* Zero-padded, and high digits that do not fit are lost: 123 gives 00123 in five digits, 23 in
   two. */
void fg_number(u8 col, u8 row, u8 colour, u16 value, u8 digits) {
  char buf[6];
  u8 i;
  if (digits > 5) digits = 5;
  buf[digits] = 0;
  for (i = digits; i > 0; i--) {
    buf[i - 1] = (char)('0' + value % 10);
    value /= 10;
  }
  fg_text(col, row, colour, buf);
}

void fg_hex(u8 col, u8 row, u8 colour, u8 value) {
  static const char digits[] = "0123456789ABCDEF";
  char buf[3];
  buf[0] = digits[value >> 4];
  buf[1] = digits[value & 15];
  buf[2] = 0;
  fg_text(col, row, colour, buf);
}

void vram_reg(u16 offset, u8 value) {
  VRAM[offset] = value;
  VRAM[offset + 1] = VR_REG_HIGH;
}

void pal_set(u16 index, u8 value) {
  PALETTE_RAM[index] = value;
}

/* x: left edge in screen pixels (8-247), y: top line (0-223). */
void sprite_put(u8 slot, u8 x, u8 y, u16 addr, u8 stride, u8 h) {
  volatile u8 *e = SPRITE_RAM + 16 * slot;
  u16 sx = (u16)(2 * (u16)x - 14) & 0x1FF;
  u16 start = addr - stride;
  u8 top = FLIPPED ? (u8)(y + 32) : y;
  e[0] = 0xFE;                      /* hidden while the entry changes */
  e[2] = (u8)sx;
  e[3] = (u8)(sx >> 8);
  e[4] = stride;
  e[5] = 0;
  e[6] = (u8)start;
  e[7] = (u8)(start >> 8);
  /* The top goes last, replacing the hidden mark only once the rest is complete; y 100 with h 8
     gives 100 and 108. */
  e[1] = (u8)(top + h);
  e[0] = top;
}

void sprite_hide(u8 slot) {
  volatile u8 *e = SPRITE_RAM + 16 * slot;
  e[0] = 0xFE;
  e[1] = 0xFE;
}

/* Filling or hiding this slot later removes the mark. */
void sprite_end(u8 slot) {
  SPRITE_RAM[16 * slot] = 0xFF;
}

/* Skips the slot's first colour, so n above 15 would run into the next slot. */
void sprite_palette(u8 slot, const u8 *colours, u8 n) {
  volatile u8 *p = PALETTE_RAM + 16 * slot + 1;
  while (n--) *p++ = *colours++;
}
