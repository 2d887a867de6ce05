/* Sky Patrol's banked code module (ROM bank 0): title screen, play screen texts, messages and
   the test mode screen. Called through the jump table at 0x8000. */
#define GFX_WANT_LOGO
#include "hw.h"
#include "gfx.h"
#include "game.h"

static const char *const lives_text[4] = {"FREE PLAY", "3", "5", "4"};
static const char *const coin_text[16] = {
    "1C 1CR", "1C 1CR 2C 3CR", "1C 1CR 4C 5CR", "1C 1CR 5C 6CR", "2C 1CR 4C 3CR", "2C 1CR 5C 3CR",
    "2C 3CR", "4C 1CR", "3C 1CR", "2C 1CR", "1C 6CR", "1C 5CR", "1C 4CR", "1C 3CR", "1C 2CR", "1C 1CR"};

void bank_entry0(void) {
  u8 r, c;
  fg_clear();
  for (r = 0; r < LOGO_ROWS; r++)
    for (c = 0; c < 32; c++) fg_put(c, (u8)(4 + r), logo_map[r][c]);
  fg_text(6, 10, 0, "VTRN DEMO ROM SET");
  fg_text(5, 12, 2, ROM_VARIANT == 'O' ? "KOREAN JAPAN OLD VER." : "KOREAN JAPAN NEW VER.");
  fg_text(5, 19, 0, "BONUS");
  fg_text(11, 19, 0, (io_dip_a & DIP_BONUS_EASY) ? "30000 100000 200000" : "50000 150000 250000");
  fg_text(6, 21, 0, (io_dip_a & DIP_EASY) ? "DIFFICULTY  EASY" : "DIFFICULTY  HARD");
  fg_text(4, 24, 2, "@ 2026 VTRN PROJECT");
  /* title colours: white ink, yellow prompt, cyan third ink, dark shadows */
  for (c = 0; c < 2; c++) {
    pal_set(PAL_FG + 8 * c + 1, RGB(7, 7, 3));
    pal_set(PAL_FG + 8 * c + 2, RGB(7, 7, 0));
    pal_set(PAL_FG + 8 * c + 3, RGB(2, 6, 3));
    pal_set(PAL_FG + 8 * c + 4, RGB(1, 1, 0));
    pal_set(PAL_FG + 8 * c + 5, RGB(1, 1, 0));
    pal_set(PAL_FG + 8 * c + 6, RGB(1, 1, 0));
  }
}

/* The solid block character in each of the three font inks. */
static const u16 solid[3] = {FONT_WORD_0 + 3, FONT_WORD_1 + 3, FONT_WORD_2 + 3};

/* Label and value; the value is padded so that the row is rewritten in place every frame. */
static void dip_line(u8 row, const char *label, const char *value) {
  u8 n = 0;
  fg_text(1, row, 1, label);
  fg_text(14, row, 0, value);
  while (value[n]) n++;
  if (n < 18) fg_text((u8)(14 + n), row, 0, "                  " + n);
}

static void bits(u8 col, u8 row, u8 v) {
  u8 i;
  char buf[9];
  for (i = 0; i < 8; i++) buf[i] = (v & (0x80 >> i)) ? '1' : '0';
  buf[8] = 0;
  fg_text(col, row, 0, buf);
}

/* Test mode: DIP switches as the game reads them, live inputs, colour bars and a sound test.
   Leaving test mode (switch back off) restarts the program. */
void bank_entry1(void) {
  u8 i, t = 0, prev = 0xFF;
  sprite_end(0);
  fg_clear();
  for (i = 0; i < 4; i++) vram_reg(VR_PAGE_SEL + 2 * i, 7);   /* an empty page */
  fg_text(10, 0, 1, "TEST MODE");
  fg_text(5, 12, 0, ROM_VARIANT == 'O' ? "KOREAN JAPAN OLD VER." : "KOREAN JAPAN NEW VER.");
  fg_text(1, 14, 1, "P1");
  fg_text(1, 15, 1, "P2");
  fg_text(1, 16, 1, "SYSTEM");
  fg_text(1, 17, 1, "DIP A");
  fg_text(1, 18, 1, "DIP B");
  fg_text(1, 20, 1, "COLOUR");
  for (i = 0; i < 24; i++) fg_put((u8)(8 + i), 20, solid[i >> 3]);
  fg_text(1, 22, 0, "1P BUTTON 1  SOUND TEST");
  fg_text(1, 23, 0, "1P BUTTON 2  SOUND OFF");
  fg_text(1, 25, 0, "TEST SWITCH OFF TO EXIT");
  for (i = 0; i < 2; i++) {
    pal_set(PAL_FG + 8 * i + 1, RGB(7, 7, 3));
    pal_set(PAL_FG + 8 * i + 2, RGB(7, 6, 0));
    pal_set(PAL_FG + 8 * i + 4, RGB(1, 1, 1));
    pal_set(PAL_FG + 8 * i + 5, RGB(1, 1, 1));
  }
  for (;;) {
    u8 a = io_dip_a, b = io_dip_b, p1 = io_p1;
    wait_frame();
    t++;
    pal_set(PAL_FG + 3, t);                         /* the third bar runs through every colour */
    pal_set(PAL_FG + 11, t);
    dip_line(2, "CABINET", (a & DIP_COCKTAIL) ? "COCKTAIL" : "UPRIGHT");
    dip_line(3, "DEMO SOUND", (a & DIP_DEMO_SOUND) ? "ON" : "OFF");
    dip_line(4, "LIVES", lives_text[(a & DIP_LIVES) >> 2]);
    dip_line(5, "BONUS", (a & DIP_BONUS_EASY) ? "30000 100000" : "50000 150000");
    dip_line(6, "DIFFICULTY", (a & DIP_EASY) ? "EASY" : "HARD");
    dip_line(7, "TEST MODE", (a & DIP_TEST_OFF) ? "OFF" : "ON");
    dip_line(8, "COIN A", coin_text[b & 15]);
    dip_line(9, "COIN B", coin_text[b >> 4]);
    bits(10, 14, p1);
    bits(10, 15, io_p2);
    bits(10, 16, io_system);
    bits(10, 17, a);
    bits(10, 18, b);
    if ((prev & IN_B1) && !(p1 & IN_B1)) sound(SND_TEST_B);
    if ((prev & IN_B2) && !(p1 & IN_B2)) sound(SND_STOP);
    prev = p1;
    if (a & DIP_TEST_OFF) {
      __asm__("di");
      __asm__("rst 0");
    }
  }
}

/* Fixed texts of the play screen. */
void bank_entry2(void) {
  u8 c;
  fg_text(1, 0, G->current == 0 ? 1 : 2, "1UP");
  fg_text(12, 0, 2, "HI-SCORE");
  if (G->players == 2) fg_text(25, 0, G->current == 1 ? 1 : 2, "2UP");
  for (c = 0; c < 2; c++) {
    pal_set(PAL_FG + 8 * c + 1, RGB(7, 7, 3));
    pal_set(PAL_FG + 8 * c + 2, RGB(7, 6, 0));
    pal_set(PAL_FG + 8 * c + 3, RGB(7, 2, 1));
    pal_set(PAL_FG + 8 * c + 4, RGB(0, 0, 0));
    pal_set(PAL_FG + 8 * c + 5, RGB(0, 0, 0));
    pal_set(PAL_FG + 8 * c + 6, RGB(0, 0, 0));
  }
}

/* A centred message, or a cleared row for an empty text. */
void bank_entry3(void) {
  const char *s = G->msg;
  u8 n = 0;
  fg_text(0, G->msg_row, 0, "                                ");
  while (s[n]) n++;
  if (n) fg_text((u8)((32 - n) / 2), G->msg_row, G->msg_colour, s);
}
