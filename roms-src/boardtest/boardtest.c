/* Board test program: checks memories, ROM banks, video RAM paging and its wait cycles, the
   PPI, the sound command handshake, both interrupt schedules, collisions, flip screen and
   display off; then shows a pass/fail report and keeps watching every input and DIP bit.
   Results stay in work RAM as described in result_block.h. */
#include "hw.h"
#include "gfx.h"
#include "result_block.h"

/* Volatile, so that polling, clearing and reading back hardware bytes survive optimisation. */
#define RB(a) (*(volatile u8 *)(a))

u16 count_frame_reads(u16 target) __sdcccall(0);
u16 sync_then_frame(u16 marker) __sdcccall(0);
u16 sync_then_port(u16 marker, u8 cmd) __sdcccall(0);
u8 port_in(u8 port) __sdcccall(0);
u16 sum16(u16 start, u16 count) __sdcccall(0);

/* Indexed by the BT_ check numbers, so the order must match result_block.h. */
static const char *const names[BT_CHECKS] = {
    "CPU TIMING", "WORK RAM", "SPRITE RAM", "PALETTE RAM", "ROM SUM", "ROM BANKS",
    "VRAM PAGING", "VRAM DELAY", "PPI PORTS", "SOUND HANDSHAKE", "MAIN IRQ LINE",
    "SOUND IRQ LINES", "SPRITE COLLISION", "BG COLLISION", "FLIP SCREEN", "DISPLAY OFF",
    "INPUT PORTS"};

static u16 frame_iterations;

/* Call once per check, as the counters only go up. A detail of 1750 (0x06D6) is stored as 0xD6,
   0x06. */
static void result(u8 check, u8 pass, u16 detail) {
  RB(BT_RESULT + check) = pass ? BT_RESULT_PASS : BT_RESULT_FAIL;
  RB(BT_DETAIL + 2 * check) = (u8)detail;
  RB(BT_DETAIL + 2 * check + 1) = (u8)(detail >> 8);
  if (pass) RB(BT_PASSED)++;
  else RB(BT_FAILED)++;
}

/* Writes a pattern that differs in every 256-byte block, reads it back, then its inverse. */
static u8 ram_test(volatile u8 *base, u16 size, u8 seed) {
  u16 i;
  u8 pass, ok = 1;
  for (pass = 0; pass < 2; pass++) {
    u8 flip = pass ? 0xFF : 0x00;
    /* The whole area is written before it is read, so blocks sharing memory spoil each other. With
       seed 0x11, offset 0x0023 gets 0x32 and 0x0123 gets 0x33. */
    for (i = 0; i < size; i++) base[i] = (u8)((u8)i ^ (u8)(i >> 8) ^ seed ^ flip);
    for (i = 0; i < size; i++)
      if (base[i] != (u8)((u8)i ^ (u8)(i >> 8) ^ seed ^ flip)) ok = 0;
  }
  return ok;
}

static void check_memories(void) {
  u16 i;
  /* The test destroys what it covers, so 0xC800-0xCBFF avoids the system bytes and the result
     block. */
  result(BT_WORK_RAM, ram_test(WORK_RAM + 0x800, 0x400, 0x11), 0);
  result(BT_SPRITE_RAM, ram_test(SPRITE_RAM, 0x800, 0x22), 0);
  for (i = 0; i < 0x200; i++) SPRITE_RAM[i] = 0xFE;
  sprite_end(0);
  result(BT_PALETTE_RAM, ram_test(PALETTE_RAM, 0x800, 0x33), 0);
  for (i = 0; i < 0x800; i++) PALETTE_RAM[i] = 0;
}

static void check_roms(void) {
  /* The count stops before the last two bytes, which hold the expected sum. */
  u16 s = sum16(0, 0x7FFE);
  u8 bank, bad = 0;
  result(BT_ROM_SUM, s == *(const volatile u16 *)0x7FFE, s);
  for (bank = 0; bank < 4; bank++) {
    const volatile u8 *b = (const volatile u8 *)0x8000;
    u8 got;
    /* This replaces everything at 0x8000-0xBFFF, so the code here must run from the fixed ROM. */
    set_bank(bank);
    got = ((u8(*)(void))0x8010)();   /* code in the bank returns its number */
    if (b[0] != 'B' || b[3] != 'K' || b[4] != bank || b[0x2000] != bank || got != bank ||
        sum16(0x8000, 0x3FFE) != *(const volatile u16 *)0xBFFE)
      bad |= (u8)(1 << bank);
  }
  set_bank(0);
  result(BT_ROM_BANKS, bad == 0, bad);
}

static void check_vram(void) {
  u8 q, ok = 1;
  static const u16 offs[4] = {0x000, 0x555, 0x9AA, 0xFFF};
  u8 k;
  /* All quarters are filled before any is read, so two that share memory are caught; the 16 values
     differ, from 1 to 205. */
  for (q = 0; q < 4; q++) {
    vram_quarter(q);
    for (k = 0; k < 4; k++) VRAM[offs[k]] = (u8)(q * 61 + k * 7 + 1);
  }
  for (q = 0; q < 4; q++) {
    vram_quarter(q);
    for (k = 0; k < 4; k++)
      if (VRAM[offs[k]] != (u8)(q * 61 + k * 7 + 1)) ok = 0;
  }
  vram_quarter(0);
  result(BT_VRAM_PAGING, ok && (io_ppi_c & 6) == 0, 0);
}

static void check_timing(void) {
  u16 wram, vram;
  /* Both runs must agree exactly, so an unsteady frame length fails even within the range. */
  frame_iterations = count_frame_reads(0xC800);
  wram = count_frame_reads(0xC800);
  /* 66,560 cycles per frame at 38 cycles per iteration, less the interrupt handler */
  result(BT_CPU_TIMING, wram >= 1745 && wram <= 1752 && wram == frame_iterations, wram);
  vram = count_frame_reads(0xE800);
  /* about 1.7 wait cycles per video RAM read: some 1,675 iterations */
  result(BT_VRAM_DELAY, vram >= 1655 && vram <= 1700, vram);
}

/* Returns the first failing step, or 0. It needs quarter 0 with sound on, so that port C starts at
   1, and may leave another bank or quarter selected for check_ppi to undo. */
static u8 ppi_steps(void) {
  u8 v;
  io_ppi_b = 0x00;
  if (io_ppi_b != 0x00) return 1;
  io_ppi_b = 0x0C;                               /* bank 3 */
  if (io_ppi_b != 0x0C) return 2;
  /* Shows that the port really switches the ROM and does not merely read back. */
  if (*(const volatile u8 *)0x8004 != 3) return 3;
  io_ppi_b = 0x00;
  /* With bit 7 clear, bits 1-3 name a port C bit and bit 0 is its new value: 5 sets bit 2, taking
     the low bits from 1 to 5. */
  io_ppi_ctl = 0x05;                             /* set port C bit 2 */
  if ((io_ppi_c & 7) != 5) return 4;
  io_ppi_ctl = 0x07;                             /* bit 3: ignored */
  if ((io_ppi_c & 7) != 5) return 5;
  io_ppi_ctl = 0x04;                             /* clear bit 2 */
  if ((io_ppi_c & 7) != 1) return 6;
  __asm__("in a,(0x17)");
  __asm__("ld (0xC0F0),a");
  if (RB(0xC0F0) != 0xFF) return 7;
  __asm__("in a,(0x34)");                        /* mirrors port 0x14 */
  __asm__("ld (0xC0F0),a");
  if (RB(0xC0F0) != io_ppi_a) return 8;
  io_ppi_ctl = 0x80;                             /* mode set clears the ports */
  v = io_ppi_c;
  if (v != 0x80 || io_ppi_b != 0) return 9;
  return 0;
}

static void check_ppi(void) {
  u8 step = ppi_steps();
  /* The steps bypassed the shadow, so it is reset too. vram_quarter also restores the sound bit
     that the mode set cleared. */
  PORT_B_SHADOW = 0;
  io_ppi_b = 0;
  vram_quarter(0);
  result(BT_PPI, step == 0, step);
}

static void check_handshake(void) {
  u8 pending, taken = 0;
  u16 guard;
  wait_frame();
  io_ppi_a = 0x00;
  pending = (u8)(io_ppi_c & 0x80);     /* the sound CPU cannot have run yet */
  /* An answer at the first poll gives 1; a timeout ends at 2000. */
  for (guard = 0; guard < 2000 && !taken; guard++) taken = (u8)(io_ppi_c & 0x80);
  result(BT_SOUND_HANDSHAKE, pending == 0 && taken && io_ppi_a == 0, guard);
}

/* Two small blocks overlapping on line 64 only: collision entry 1 x 32 + 0 marks that line. */
#define MARKER 0xF820
static void marker_on(void) {
  sprite_put(0, 40, 63, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 1);
  sprite_put(1, 44, 63, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 1);
  sprite_end(2);
}

/* Adds instead of subtracting, so nothing goes below zero. For 160 it accepts 158 to 162; the
   timeout value 0xFFFF wraps to 1 and fails. */
static u8 near(u16 lines, u16 expect) { return lines + 2 >= expect && lines <= expect + 2; }

static void check_interrupts(void) {
  static const u16 expect[4] = {33, 97, 161, 229};
  u16 n, lines, last = 0;
  u8 k, ok = 1;
  marker_on();
  wait_frame();
  /* Cleared after the wait, because the pair sets it again each frame. */
  RB(MARKER) = 0;
  n = sync_then_frame(MARKER);
  /* At 35 cycles per iteration and 256 per line, 1171 iterations are 160 lines; larger counts
     overflow 16 bits, hence the long. */
  lines = n == 0xFFFF ? 0xFFFF : (u16)((unsigned long)n * 35 / 256);
  result(BT_MAIN_IRQ, near(lines, 160), lines);
  for (k = 1; k <= 4; k++) {
    sound((u8)(0xF0 + k));            /* the next command is read at the k-th interrupt */
    wait_frame();
    wait_frame();
    RB(MARKER) = 0;
    n = sync_then_port(MARKER, 0x00);
    last = n == 0xFFFF ? 0xFFFF : (u16)((unsigned long)n * 127 / 640);   /* 50.8 cycles each */
    if (!near(last, expect[k - 1])) ok = 0;
    RB(0xC0E0 + 2 * k) = (u8)last;
    RB(0xC0E1 + 2 * k) = (u8)(last >> 8);
  }
  result(BT_SOUND_IRQ, ok, last);
}

/* Bit 0 is the entry itself; bit 7 shows the shared flag. */
static u8 entry(u16 addr) { return (u8)(RB(addr) & 1); }

/* Entries 7 x 32 + 3 and the reverse of two overlapping sprites, 5 over nothing. */
static void place_pair(u8 y) {
  u8 i;
  for (i = 0; i < 8; i++) sprite_hide(i);
  sprite_put(3, 100, y, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 8);
  sprite_put(7, 104, (u8)(y + 2), SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 8);
  sprite_put(5, 180, y, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 8);
  sprite_end(8);
}

/* Entries stay set until written, so old hits must go before a frame is judged. */
static void clear_pair_entries(void) {
  RB(0xF800 + 7 * 32 + 3) = 0;
  RB(0xF800 + 3 * 32 + 7) = 0;
  RB(0xF800 + 7 * 32 + 5) = 0;
  RB(0xFC00) = 0;
}

static void check_sprite_collision(void) {
  u8 ok;
  place_pair(100);
  /* The first wait lets the new sprites take effect, the clear drops earlier hits, and the second
     wait gives one full frame of fresh ones. The checks below repeat this sequence. */
  wait_frame();
  clear_pair_entries();
  wait_frame();
  /* The hit is filed under the higher slot first; the reverse entry reads 0xFE, with only its own
     bit clear. */
  ok = RB(0xF800 + 7 * 32 + 3) == 0xFF && RB(0xF800 + 3 * 32 + 7) == 0xFE && entry(0xF800 + 7 * 32 + 5) == 0;
  RB(0xFC00) = 0;                                 /* the flag clears, the entry stays */
  ok = ok && RB(0xF800 + 7 * 32 + 3) == 0x7F;
  RB(0xF800 + 7 * 32 + 3) = 0;
  ok = ok && RB(0xF800 + 7 * 32 + 3) == 0x7E;
  result(BT_SPRITE_COLLISION, ok, 0);
}

/* Background page 1: columns 0-9 solid walls (priority 1), 10-19 pads (priority 3), the rest
   empty. */
static void bg_setup(void) {
  u8 r, c;
  vram_quarter(0);
  for (r = 0; r < 32; r++)
    for (c = 0; c < 32; c++) {
      u16 w = c < 10 ? (TILE_SOLID | (1 << 11)) : c < 20 ? (TILE_SOLID | (3 << 11)) : 0;
      VRAM[0x800 + 2 * (32 * r + c)] = (u8)w;
      VRAM[0x801 + 2 * (32 * r + c)] = (u8)(w >> 8);
    }
  for (r = 0; r < 4; r++) vram_reg(VR_PAGE_SEL + 2 * r, 1);
}

static void check_bg_collision(void) {
  u8 i, ok;
  /* This also overwrites the end mark place_pair left in slot 8, which would cut off slots 10-12. */
  for (i = 0; i < 16; i++) sprite_hide(i);
  sprite_put(10, 24, 150, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 8);    /* over a wall */
  sprite_put(11, 120, 150, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 8);   /* over a pad */
  sprite_put(12, 200, 150, SPR_BLOCK8_ADDR, SPR_BLOCK8_STRIDE, 8);   /* over nothing */
  sprite_end(16);
  wait_frame();
  for (i = 0; i < 64; i++) RB(0xF000 + i) = 0;
  RB(0xF400) = 0;
  wait_frame();
  /* Wall hits are at 0xF000 + slot and pad hits 32 bytes further, so slot 10 sets only the first
     kind and slot 11 only the second; 0xF04A must repeat 0xF00A. */
  ok = RB(0xF000 + 10) == 0xFF && entry(0xF000 + 32 + 10) == 0 && entry(0xF000 + 32 + 11) == 1 &&
       entry(0xF000 + 11) == 0 && entry(0xF000 + 12) == 0 && entry(0xF000 + 32 + 12) == 0 &&
       entry(0xF040 + 10) == 1;
  RB(0xF400) = 0;
  ok = ok && RB(0xF000 + 10) == 0x7F;
  for (i = 0; i < 16; i++) sprite_hide(i);
  result(BT_BG_COLLISION, ok, 0);
}

/* Sprites on lines 101-108 normally; flipped they sit on lines 147-154. A pair placed on
   lines 231-238 only shows when flipped (as lines 17-24). */
static void check_flip(void) {
  u8 ok;
  place_pair(100);
  wait_frame();
  clear_pair_entries();
  /* Bypasses set_flip, so FLIPPED stays 0 and coordinates are not shifted. */
  io_ppi_b = VM_FLIP;
  wait_frame();
  clear_pair_entries();
  wait_frame();
  ok = entry(0xF800 + 7 * 32 + 3) == 1;        /* still on screen, mirrored */
  /* Line n flips to 255 - n, so 231 becomes 24 and 238 becomes 17. */
  SPRITE_RAM[16 * 3] = 230;
  SPRITE_RAM[16 * 3 + 1] = 238;
  SPRITE_RAM[16 * 7] = 230;
  SPRITE_RAM[16 * 7 + 1] = 238;
  wait_frame();
  clear_pair_entries();
  wait_frame();
  ok = ok && entry(0xF800 + 7 * 32 + 3) == 1;  /* visible only in flip mode */
  /* Without flip the same sprites must not hit, which ties the last result to the flip bit. */
  io_ppi_b = 0;
  wait_frame();
  clear_pair_entries();
  wait_frame();
  ok = ok && entry(0xF800 + 7 * 32 + 3) == 0;
  result(BT_FLIP, ok, 0);
}

static void check_display_off(void) {
  u8 ok;
  place_pair(100);
  io_ppi_b = VM_DISPLAY_OFF;
  wait_frame();
  clear_pair_entries();
  wait_frame();
  ok = entry(0xF800 + 7 * 32 + 3) == 0;
  /* Hits must return with the display, or the clear entry could just mean misplaced sprites. */
  io_ppi_b = 0;
  wait_frame();
  wait_frame();
  ok = ok && entry(0xF800 + 7 * 32 + 3) == 1;
  clear_pair_entries();
  result(BT_DISPLAY_OFF, ok, 0);
}


static void check_inputs(void) {
  u8 ok = 1, p, i;
  /* Each row is a port and others that must read the same; bit 5 is not decoded, so 0x20 repeats
     0x00. An input changing between reads counts as a failure. */
  static const u8 groups[5][6] = {{0x00, 0x01, 0x02, 0x03, 0x20, 0x23},
                                  {0x04, 0x05, 0x06, 0x07, 0x24, 0x27},
                                  {0x08, 0x09, 0x0A, 0x0B, 0x28, 0x2B},
                                  {0x0C, 0x0E, 0x2C, 0x2E, 0x4C, 0x0C},
                                  {0x0D, 0x0F, 0x10, 0x11, 0x12, 0x13}};
  for (p = 0; p < 5; p++) {
    u8 v = port_in(groups[p][0]);
    for (i = 1; i < 6; i++)
      if (port_in(groups[p][i]) != v) ok = 0;
  }
  result(BT_INPUT_PORTS, ok, 0);
}

static void watch_inputs(void) {
  static const u8 ports[5] = {0x00, 0x04, 0x08, 0x0C, 0x0D};
  u8 i, b, n = 0;
  for (i = 0; i < 5; i++) {
    u8 v = port_in(ports[i]);
    RB(BT_SEEN_LOW + i) |= (u8)~v;
    RB(BT_SEEN_HIGH + i) |= v;
    /* Each turn drops the lowest set bit, so 0x90 goes to 0x80, then 0, and adds 2. */
    for (b = RB(BT_SEEN_LOW + i) & RB(BT_SEEN_HIGH + i); b; b &= (u8)(b - 1)) n++;
  }
  RB(BT_TOGGLED) = n;
}

/* Prints on the debug port (shown by the emulator's developer mode, ignored by the board). */
static void dev_print(const char *text) {
  while (*text) io_debug = *text++;
}

static void dev_number(u16 n) {
  char buf[6];
  u8 i = 5;
  buf[5] = 0;
  /* The body runs at least once, so 0 prints as a digit. */
  do {
    buf[--i] = (char)('0' + n % 10);
    n /= 10;
  } while (n && i);
  dev_print(buf + i);
}

static void report(void) {
  u8 i;
  fg_clear();
  for (i = 0; i < 4; i++) vram_reg(VR_PAGE_SEL + 2 * i, 7);   /* empty background */
  for (i = 0; i < 32; i++) sprite_hide(i);
  sprite_end(0);
  /* check_memories zeroed the palette, so the text colours have to be set again. */
  pal_set(PAL_FG + 1, RGB(7, 7, 3));
  pal_set(PAL_FG + 2, RGB(1, 7, 1));
  pal_set(PAL_FG + 3, RGB(7, 1, 1));
  pal_set(PAL_FG + 9, RGB(7, 7, 3));
  pal_set(PAL_FG + 10, RGB(1, 7, 1));
  pal_set(PAL_FG + 11, RGB(7, 1, 1));
  pal_set(0, RGB(0, 0, 1));
  fg_text(7, 0, 0, "VTRN BOARD TEST");
  for (i = 0; i < BT_CHECKS; i++) {
    u8 r = RB(BT_RESULT + i);
    u16 d = RB(BT_DETAIL + 2 * i) | (RB(BT_DETAIL + 2 * i + 1) << 8);
    fg_text(1, (u8)(2 + i), 0, names[i]);
    fg_text(18, (u8)(2 + i), r == BT_RESULT_PASS ? 1 : 2, r == BT_RESULT_PASS ? "PASS" : "FAIL");
    if (d) fg_number(24, (u8)(2 + i), 0, d, 5);
  }
  if (RB(BT_FAILED) == 0) {
    fg_text(6, 20, 1, "ALL CHECKS PASSED");
  } else {
    fg_number(6, 20, 2, RB(BT_FAILED), 2);
    fg_text(9, 20, 2, "CHECKS FAILED");
  }
  fg_text(1, 22, 0, "P1");
  fg_text(1, 23, 0, "P2");
  fg_text(1, 24, 0, "SYSTEM");
  fg_text(1, 25, 0, "DIP A");
  fg_text(1, 26, 0, "DIP B");
  fg_text(1, 27, 0, "BITS TOGGLED");
  for (i = 0; i < BT_CHECKS; i++) {
    dev_print(names[i]);
    dev_print(RB(BT_RESULT + i) == BT_RESULT_PASS ? " PASS " : " FAIL ");
    dev_number(RB(BT_DETAIL + 2 * i) | (RB(BT_DETAIL + 2 * i + 1) << 8));
    dev_print("\n");
  }
  dev_print(RB(BT_FAILED) == 0 ? "ALL CHECKS PASSED\n" : "CHECKS FAILED\n");
}

/* Bit 7 comes first: 0x90 prints as 10010000. Inputs are active low, so a pressed one shows 0. */
static void bits(u8 row, u8 v) {
  u8 i;
  char buf[9];
  for (i = 0; i < 8; i++) buf[i] = (v & (0x80 >> i)) ? '1' : '0';
  buf[8] = 0;
  fg_text(10, row, 0, buf);
}

void main(void) {
  u8 i;
  hw_init();
  RB(BT_MAGIC0) = BT_MAGIC_VALUE0;
  RB(BT_MAGIC1) = BT_MAGIC_VALUE1;
  RB(BT_VERSION) = 1;
  RB(BT_COUNT) = BT_CHECKS;
  fg_text(7, 12, 0, "BOARD TEST RUNNING");
  pal_set(PAL_FG + 1, RGB(7, 7, 3));
  /* wait_frame sleeps in halt, so interrupts must be on before its first call. */
  __asm__("ei");
  wait_frame();
  check_memories();
  check_roms();
  check_vram();
  fg_text(7, 12, 0, "BOARD TEST RUNNING");
  check_timing();
  check_ppi();
  check_handshake();
  check_interrupts();
  /* Must follow check_vram, which writes into the same page. */
  bg_setup();
  check_sprite_collision();
  check_bg_collision();
  check_flip();
  check_display_off();
  check_inputs();
  report();
  /* Set last, so a reader that sees 1 finds all results in place. */
  RB(BT_STATE) = 1;
  for (;;) {
    wait_frame();
    watch_inputs();
    bits(22, io_p1);
    bits(23, io_p2);
    bits(24, io_system);
    bits(25, io_dip_a);
    bits(26, io_dip_b);
    fg_number(14, 27, 0, RB(BT_TOGGLED), 2);
    fg_text(17, 27, 0, "OF 40");
    i = RB(BT_FRAMES);
    RB(BT_FRAMES) = (u8)(i + 1);
    if (i == 0xFF) RB(BT_FRAMES + 1)++;
  }
}
