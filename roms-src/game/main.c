/* Sky Patrol: start-up, coins and credits, the title screen and the attract cycle. */
#include <string.h>
#include "hw.h"
#include "gfx.h"
#include "game.h"

u8 attract;
u8 rnd_state;
static u8 sys_prev;
static u8 coin_phase[2];

/* Credits awarded at each coin of a cycle, per coinage code (DIP bank B nibble). */
static const u8 coinage[16][7] = {
    {1, 1},             /* 0: 1 coin 1 credit */
    {2, 1, 2},          /* 1: 1/1, 2 coins 3 credits */
    {4, 1, 1, 1, 2},    /* 2: 1/1, 4 coins 5 credits */
    {5, 1, 1, 1, 1, 2}, /* 3: 1/1, 5 coins 6 credits */
    {4, 0, 1, 0, 2},    /* 4: 2/1, 4 coins 3 credits */
    {6, 0, 1, 0, 1, 1, 1}, /* 5: 2/1, 5 coins 3, 6 coins 4 */
    {2, 1, 2},          /* 6: 2 coins 3 credits */
    {4, 0, 0, 0, 1},    /* 7: 4/1 */
    {3, 0, 0, 1},       /* 8: 3/1 */
    {2, 0, 1},          /* 9: 2/1 */
    {1, 6},             /* 10: 1/6 */
    {1, 5},             /* 11 */
    {1, 4},             /* 12 */
    {1, 3},             /* 13 */
    {1, 2},             /* 14 */
    {1, 1},             /* 15: 1/1 */
};

u8 rnd(void) {
  rnd_state = (u8)(rnd_state * 5 + 17);
  return (u8)(rnd_state ^ (rnd_state >> 3));
}

void bank_call(u8 bank, u8 entry) {
  u8 saved = PORT_B_SHADOW;
  set_bank(bank);
  ((void (*)(void))(0x8000 + 3 * (u16)entry))();
  PORT_B_SHADOW = (u8)((PORT_B_SHADOW & 0xF3) | (saved & 0x0C));
  io_ppi_b = PORT_B_SHADOW;
}

void game_sound(u8 cmd) {
  if (attract && !(io_dip_a & DIP_DEMO_SOUND)) return;
  EV_LAST_SOUND = cmd;
  sound(cmd);
}

static void add_credits(u8 slot, u8 code) {
  const u8 *c = coinage[code];
  u8 add = c[1 + coin_phase[slot]];
  coin_phase[slot]++;
  if (coin_phase[slot] >= c[0]) coin_phase[slot] = 0;
  if (G->credits + add > 99) add = (u8)(99 - G->credits);
  G->credits += add;
}

static void count_coins(void) {
  u8 now = (u8)~io_system;
  u8 pressed = (u8)(now & ~sys_prev);
  u8 dip_b = io_dip_b;
  sys_prev = now;
  G->sys_pressed = pressed;
  G->free_play = (io_dip_a & DIP_LIVES) == 0;
  if (pressed & (IN_COIN1 | IN_COIN2 | IN_SERVICE)) {
    if (pressed & IN_COIN1) add_credits(0, dip_b & 0x0F);
    if (pressed & IN_COIN2) add_credits(1, dip_b >> 4);
    if ((pressed & IN_SERVICE) && G->credits < 99) G->credits++;
    EV_LAST_SOUND = SND_COIN;
    sound(SND_COIN);
  }
}

/* The test switch is watched all the time: turning it on shows the test screen at once. */
static void test_mode(void) {
  sound(SND_STOP);
  set_flip(0);
  set_display(1);
  bank_call(0, ENTRY_TEST);   /* leaves by restarting the program */
}

void frame(void) {
  wait_frame();
  count_coins();
  rnd();
  if (!(io_dip_a & DIP_TEST_OFF)) test_mode();
}

/* Title colours: the logo shimmers, the prompt blinks. */
static const u8 logo_colours[8] = {RGB(7, 0, 0), RGB(7, 2, 0), RGB(7, 4, 0), RGB(7, 6, 0),
                                   RGB(7, 7, 1), RGB(7, 6, 0), RGB(7, 4, 0), RGB(7, 2, 0)};

static void title_tick(u16 t) {
  u8 i;
  if ((t & 3) == 0) {
    for (i = 1; i < 8; i++) pal_set(PAL_FG + 32 + i, logo_colours[(i + (t >> 2)) & 7]);
  }
  pal_set(PAL_FG + 2, (t & 32) ? RGB(7, 7, 0) : RGB(2, 2, 1));
  pal_set(PAL_FG + 8 + 2, (t & 32) ? RGB(7, 7, 0) : RGB(2, 2, 1));
  if (G->free_play) {
    fg_text(0, 27, 0, "FREE PLAY  ");
  } else {
    fg_text(0, 27, 0, "CREDIT ");
    fg_number(7, 27, 0, G->credits, 2);
  }
  if (G->credits || G->free_play) {
    fg_text(0, 16, 1, (G->credits >= 2 || G->free_play) ? "   PUSH 1 OR 2 PLAYER START   "
                                                         : "     PUSH 1 PLAYER START      ");
  } else {
    fg_text(0, 16, 1, "         INSERT COIN          ");
  }
}

/* Returns 1 or 2 for a game start, 0 when the attract run is due. */
static u8 title_screen(void) {
  u16 t;
  EV_MODE = MODE_TITLE;
  attract = 1;
  set_flip(0);
  stage_load(1);
  sprite_end(0);
  bank_call(0, ENTRY_TITLE);
  game_sound(SND_TITLE);
  for (t = 0;; t++) {
    frame();
    stage_scroll();
    stage_palette_tick();
    title_tick(t);
    if ((G->sys_pressed & IN_START1) && (G->credits || G->free_play)) {
      if (!G->free_play) G->credits--;
      return 1;
    }
    if ((G->sys_pressed & IN_START2) && (G->credits >= 2 || G->free_play)) {
      if (!G->free_play) G->credits -= 2;
      return 2;
    }
    if (t >= 420 && G->credits == 0) return 0;
  }
}

void main(void) {
  hw_init();
  __asm__("ei");
  if (!(io_dip_a & DIP_TEST_OFF)) test_mode();
  sound(SND_STOP);
  G->hiscore = 2000;
  sys_prev = (u8)~io_system;
  for (;;) {
    u8 players = title_screen();
    attract = players == 0;
    if (!attract) sound(SND_STOP);
    play_game(players);
  }
}
