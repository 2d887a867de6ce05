/* Sky Patrol game play: the player ship, shots, bombs, enemies and their shots, a power-up,
   scoring and turns. Every hit is taken from the board's collision windows: sprite against
   sprite for shots, ships and the power-up, sprite against background for walls (group 0)
   and energy pads (group 1). */
#include "hw.h"
#include "gfx.h"
#include "game.h"

/* Sprite slots (a higher slot draws over a lower one; the board records hits of the higher
   slot over the lower one). */
#define S_ENEMY 1      /* 1-8 */
#define N_ENEMY 8
#define S_SHOT 9       /* 9-14 */
#define N_SHOT 6
#define S_PLAYER 16
#define S_EBULLET 17   /* 17-22 */
#define N_EBULLET 6
#define S_POWER 23
#define S_END 24

#define T_SAUCER 0
#define T_DART 1

/* `t` counts frames since spawning and restarts from 0 when the enemy starts to burst, so one
   field times both states. Only saucers use `dx`; darts steer from the ship's position instead. */
struct enemy {
  u8 state;  /* 0 free, 1 flying, 2 exploding */
  u8 type;
  u8 x, y;
  u8 t;
  s8 dx;
};
/* Shared by player shots, enemy shots and the power-up. Only enemy shots read `dx`; the other two
   move straight up or down. */
struct obj {
  u8 live;
  u8 x, y;
  s8 dx;
};

static struct enemy enemies[N_ENEMY];
static struct obj shots[N_SHOT];
static struct obj ebullets[N_EBULLET];
static struct obj power;
static u8 px, py;
static u8 player_state;   /* 1 flying, 2 exploding */
static u8 player_timer;
/* Set by the power-up and cleared whenever `play_life` starts, so it is lost with the ship and
   also at a stage change. */
static u8 double_shot;
static u8 fire_timer;
static u8 spawn_timer;
/* Enemies destroyed towards the 30 that clear a stage. `play_life` does not reset it on entry, so
   progress carries over a lost ship. */
static u8 kills;
static u8 flash;
static u8 pad_cooldown;
/* Last frame's inputs, active high. `play_life` presets it to 0xFF so that a bomb button still
   held from before does not count as a new press. */
static u8 in_prev;
static u16 attract_timer;
/* Index of each player's next entry in the bonus table; 3 means all the bonus ships have been
   passed. */
static u8 bonus_step[2];

static const u8 pal_player[] = {RGB(7, 7, 3), RGB(3, 5, 3), RGB(1, 2, 2), RGB(7, 1, 0), RGB(7, 7, 0), RGB(7, 4, 0)};
static const u8 pal_saucer[] = {RGB(7, 7, 3), RGB(2, 2, 3), RGB(4, 0, 2), RGB(7, 3, 3), RGB(0, 7, 2)};
static const u8 pal_dart[] = {RGB(7, 5, 0), RGB(5, 1, 0), RGB(7, 7, 1), RGB(7, 0, 0), RGB(7, 7, 3)};
static const u8 pal_shot[] = {0, 0, 0, 0, RGB(7, 7, 0), RGB(7, 7, 3)};
static const u8 pal_ebullet[] = {0, 0, 0, 0, 0, 0, RGB(7, 1, 1), RGB(7, 5, 2)};
static const u8 pal_power[] = {RGB(7, 7, 3), 0, 0, 0, 0, 0, 0, 0, RGB(0, 6, 1), RGB(0, 3, 0)};
static const u8 pal_boom[] = {RGB(7, 7, 1), RGB(7, 4, 0), RGB(6, 1, 0)};
static const u8 white[] = {RGB(7, 7, 3), RGB(7, 7, 3), RGB(7, 7, 3), RGB(7, 7, 3), RGB(7, 7, 3)};

/* In tens of points like `G->score`, so 3000 stands for 30000 points. */
static const u16 bonus_easy[3] = {3000, 10000, 20000};
static const u16 bonus_hard[3] = {5000, 15000, 25000};

static u8 hard(void) { return !(io_dip_a & DIP_EASY); }

static void slot_palettes(void) {
  u8 i;
  sprite_palette(S_PLAYER, pal_player, sizeof pal_player);
  for (i = 0; i < N_SHOT; i++) sprite_palette((u8)(S_SHOT + i), pal_shot, sizeof pal_shot);
  for (i = 0; i < N_EBULLET; i++) sprite_palette((u8)(S_EBULLET + i), pal_ebullet, sizeof pal_ebullet);
  sprite_palette(S_POWER, pal_power, sizeof pal_power);
  for (i = 0; i < N_ENEMY; i++) {
    /* The enemies' own colours are set at spawn. The burst colours sit apart at entries 11 to 13
       of each slot, so an exploding enemy or ship needs no palette load for them. */
    volatile u8 *p = PALETTE_RAM + 16 * (S_ENEMY + i) + 11;
    p[0] = pal_boom[0];
    p[1] = pal_boom[1];
    p[2] = pal_boom[2];
  }
  {
    volatile u8 *p = PALETTE_RAM + 16 * S_PLAYER + 11;
    p[0] = pal_boom[0];
    p[1] = pal_boom[1];
    p[2] = pal_boom[2];
  }
}

static void hud_scores(void) {
  /* Scores are held in tens, so a fixed "0" is printed after the digits: 1234 reads as 12340. */
  fg_number(1, 1, 0, G->score[0], 5);
  fg_text(6, 1, 0, "0");
  fg_number(12, 1, 0, G->hiscore, 5);
  fg_text(17, 1, 0, "0");
  if (G->players == 2) {
    fg_number(25, 1, 0, G->score[1], 5);
    fg_text(30, 1, 0, "0");
  }
}

static void hud_status(void) {
  u8 c = G->current;
  fg_text(0, 27, 2, "SHIPS");
  fg_number(6, 27, 0, G->lives[c], 1);
  fg_text(8, 27, 2, "BOMBS");
  fg_number(14, 27, 0, G->bombs[c], 1);
  if (G->free_play) {
    fg_text(20, 27, 0, "FREE PLAY");
  } else {
    fg_text(20, 27, 2, "CREDIT");
    fg_number(27, 27, 0, G->credits, 2);
  }
}

/* `tens` is the award divided by ten. An attract run returns before anything changes, so it cannot
   touch the high score. At most one bonus step is taken per call: on the easy table 2990 + 10
   reaches 3000, gives a ship and makes 10000 the next goal. The step is used up even when the
   player already holds 9 ships. */
static void add_score(u16 tens) {
  u8 c = G->current;
  const u16 *table = (io_dip_a & DIP_BONUS_EASY) ? bonus_easy : bonus_hard;
  if (attract) return;
  G->score[c] += tens;
  if (G->score[c] > G->hiscore) G->hiscore = G->score[c];
  if (bonus_step[c] < 3 && G->score[c] >= table[bonus_step[c]]) {
    bonus_step[c]++;
    if (G->lives[c] < 9) G->lives[c]++;
    game_sound(SND_POWER);
  }
  hud_scores();
}

/* `bank_call` passes only an entry number, so the arguments travel through `G`. The text must be
   readable while bank 0 is switched in, because the banked routine follows the pointer. */
static void message(const char *text, u8 row, u8 colour) {
  G->msg = text;
  G->msg_row = row;
  G->msg_colour = colour;
  bank_call(0, ENTRY_MESSAGE);
}

static void clear_objects(void) {
  u8 i;
  for (i = 0; i < N_ENEMY; i++) enemies[i].state = 0;
  for (i = 0; i < N_SHOT; i++) shots[i].live = 0;
  for (i = 0; i < N_EBULLET; i++) ebullets[i].live = 0;
  power.live = 0;
  for (i = 0; i < S_END; i++) sprite_hide(i);
  sprite_end(S_END);
}

/* Reads and clears one sprite-over-sprite entry. */
static u8 hit(u8 upper, u8 lower) {
  /* One row of 32 entries per upper slot: the power-up (23) over the player (16) is entry 32 * 23
     + 16 = 752. */
  volatile u8 *p = SPR_COLL + 32 * (u16)upper + lower;
  u8 v = *p & 1;
  if (v) *p = 0;
  return v;
}

static u8 bg_hit(u8 group, u8 slot) {
  volatile u8 *p = BG_COLL + 32 * group + slot;
  u8 v = *p & 1;
  if (v) *p = 0;
  return v;
}

/* Used for shots, ramming and bombs alike. Callers check that the state is 1 first, otherwise one
   enemy would score twice. */
static void explode_enemy(u8 i) {
  struct enemy *e = &enemies[i];
  e->state = 2;
  e->t = 0;
  EV_ENEMY_HITS++;
  kills++;
  add_score(e->type == T_DART ? 20 : 10);
  /* `sprite_slot_refresh` puts the normal colours back when `t` reaches 2. */
  sprite_palette((u8)(S_ENEMY + i), white, 5);   /* flash white as it bursts */
  /* Only a dart can drop the power-up, on one of four values of the low random bits, and only
     while none is falling, since there is a single slot for it. */
  if (e->type == T_DART && !power.live && (rnd() & 3) == 0) {
    power.live = 1;
    power.x = e->x;
    power.y = e->y;
  }
  game_sound(SND_BOOM);
}

/* Only starts the explosion. The ship is taken off the count in `play_game`, after `play_life` has
   run the timer out and returned 0. */
static void lose_player(void) {
  player_state = 2;
  player_timer = 0;
  EV_PLAYER_LOST++;
  game_sound(SND_LOST);
}

static void collisions(void) {
  u8 i, j;
  /* The summary flags are sampled before they are cleared, because the samples decide below
     whether the tables are scanned at all. */
  u8 spr_flag = (u8)(SPR_COLL[0] & 0x80);
  u8 bg_flag = (u8)(BG_COLL[0] & 0x80);
  SPR_COLL_FLAG[0] = 0;
  BG_COLL_FLAG[0] = 0;
  if (spr_flag) {
    /* every entry the game watches is read and cleared, so no stale hit survives a slot's reuse */
    for (j = 0; j < N_SHOT; j++) {
      volatile u8 *p = SPR_COLL + 32 * (S_SHOT + j) + S_ENEMY;
      for (i = 0; i < N_ENEMY; i++) {
        if (p[i] & 1) {
          p[i] = 0;
          /* A shot touching two enemies destroys only the first, as `live` is already 0 at the
             second; that second entry is still cleared. */
          if (enemies[i].state == 1 && shots[j].live) {
            shots[j].live = 0;
            sprite_hide((u8)(S_SHOT + j));
            explode_enemy(i);
          }
        }
      }
    }
    {
      volatile u8 *p = SPR_COLL + 32 * S_PLAYER + S_ENEMY;
      for (i = 0; i < N_ENEMY; i++) {
        if (p[i] & 1) {
          p[i] = 0;
          if (enemies[i].state == 1 && player_state == 1) {
            explode_enemy(i);
            lose_player();
          }
        }
      }
    }
    for (i = 0; i < N_EBULLET; i++) {
      /* `hit` must stay first in the condition: it clears the entry even when the bullet is
         already gone or the ship is exploding. Testing `live` first would leave a stale hit for
         the next bullet in this slot. The power-up and wall tests below rely on the same order. */
      if (hit((u8)(S_EBULLET + i), S_PLAYER) && ebullets[i].live && player_state == 1) {
        ebullets[i].live = 0;
        sprite_hide((u8)(S_EBULLET + i));
        lose_player();
      }
    }
    if (hit(S_POWER, S_PLAYER) && power.live && player_state == 1) {
      power.live = 0;
      sprite_hide(S_POWER);
      double_shot = 1;
      add_score(50);
      game_sound(SND_POWER);
    }
  }
  if (bg_flag) {
    for (j = 0; j < N_SHOT; j++) {
      if (bg_hit(0, (u8)(S_SHOT + j)) && shots[j].live) {
        shots[j].live = 0;
        sprite_hide((u8)(S_SHOT + j));
        EV_WALL_HITS++;
      }
    }
    if (bg_hit(0, S_PLAYER) && player_state == 1) lose_player();
    if (bg_hit(1, S_PLAYER) && player_state == 1 && !pad_cooldown) {
      /* Resting on a pad pays once every 60 frames instead of on every frame of contact. */
      pad_cooldown = 60;
      EV_PAD_BONUS++;
      add_score(10);
      game_sound(SND_COIN);
    }
  }
}

/* The attract run steers towards the lowest enemy and keeps firing. */
static u8 demo_input(void) {
  u8 i, target = 120, best = 0, in = IN_B1;
  for (i = 0; i < N_ENEMY; i++) {
    /* With `>=`, enemies on the same line resolve to the one with the higher index. */
    if (enemies[i].state == 1 && enemies[i].y >= best) {
      best = enemies[i].y;
      target = enemies[i].x;
    }
  }
  if (target < 96) target = 96;
  if (target > 144) target = 144;
  /* The margin of 2 matches the ship's step of 2 pixels, so it settles near the target instead of
     shaking from side to side. */
  if (px + 2 < target) in |= IN_RIGHT;
  if (px > target + 2) in |= IN_LEFT;
  if (py < 170) in |= IN_DOWN;
  /* True for one frame in 256 (200, 456, 712 and so on), which `move_player` sees as a fresh
     press. */
  if ((attract_timer & 255) == 200) in |= IN_B2;
  return in;
}

static void fire(void) {
  u8 i, n = double_shot ? 2 : 1;
  for (i = 0; i < N_SHOT && n; i++) {
    if (!shots[i].live) {
      shots[i].live = 1;
      /* `n` counts the shots still to place. With the ship at 120, a double shot starts at 121 and
         131, a single one at 126. If only one slot is free, just the left shot of a pair appears. */
      shots[i].x = (u8)(double_shot ? (n == 2 ? px + 1 : px + 11) : px + 6);
      shots[i].y = (u8)(py - 6);
      n--;
    }
  }
  game_sound(SND_SHOT);
}

static void bomb(void) {
  u8 i;
  if (!G->bombs[G->current]) return;
  G->bombs[G->current]--;
  EV_BOMBS_USED++;
  for (i = 0; i < N_ENEMY; i++)
    if (enemies[i].state == 1) explode_enemy(i);
  for (i = 0; i < N_EBULLET; i++) {
    ebullets[i].live = 0;
    sprite_hide((u8)(S_EBULLET + i));
  }
  flash = 16;
  game_sound(SND_BOMB);
  hud_status();
}

static void move_player(void) {
  u8 in;
  u8 pressed;
  if (player_state != 1) return;
  if (attract) {
    in = demo_input();
  } else {
    in = (u8)~(G->current == 1 ? io_p2 : io_p1);
  }
  /* Active-high inputs that were up last frame and are down now. */
  pressed = (u8)(in & ~in_prev);
  in_prev = in;
  /* The limits are tested before the step, and x starts at 120 and moves by 2, so it stays within
     10 to 230. The top limit of 24 also keeps new shots at 18 or lower on the screen, clear of the
     cut-off in `move_shots`. */
  if ((in & IN_LEFT) && px > 10) px -= 2;
  if ((in & IN_RIGHT) && px < 230) px += 2;
  if ((in & IN_UP) && py > 24) py -= 2;
  if ((in & IN_DOWN) && py < 196) py += 2;
  if (fire_timer) fire_timer--;
  /* A new press fires at once; holding the button repeats every 10 frames. */
  if ((pressed & IN_B1) || ((in & IN_B1) && !fire_timer)) {
    fire();
    fire_timer = 10;
  }
  if (pressed & IN_B2) bomb();
  EV_PLAYER_X = px;
  EV_PLAYER_Y = py;
}

static void spawn_enemy(void) {
  u8 i;
  for (i = 0; i < N_ENEMY; i++) {
    struct enemy *e = &enemies[i];
    if (e->state) continue;
    e->state = 1;
    e->type = (rnd() & 1) ? T_DART : T_SAUCER;
    /* The mask 95 has bit 5 clear, so it yields 0 to 31 or 64 to 95, and enemies enter at x 72 to
       103 or 136 to 167. */
    e->x = (u8)(72 + (rnd() & 95));
    e->y = 16;
    e->t = 0;
    e->dx = (rnd() & 1) ? 1 : -1;
    sprite_palette((u8)(S_ENEMY + i), e->type == T_DART ? pal_dart : pal_saucer, 5);
    return;
  }
}

static void enemy_fire(u8 x, u8 y) {
  u8 i;
  for (i = 0; i < N_EBULLET; i++) {
    if (!ebullets[i].live) {
      ebullets[i].live = 1;
      ebullets[i].x = (u8)(x + 6);
      ebullets[i].y = (u8)(y + 12);
      /* The direction is fixed at launch. From an enemy at 100, a ship right of 108 gives 1, one
         left of 92 gives -1, and anything between drops straight down. */
      ebullets[i].dx = px > x + 8 ? 1 : (px + 8 < x ? -1 : 0);
      return;
    }
  }
}

static void move_enemies(void) {
  u8 i;
  u8 speed = hard() ? 2 : 1;
  for (i = 0; i < N_ENEMY; i++) {
    struct enemy *e = &enemies[i];
    u8 slot = (u8)(S_ENEMY + i);
    if (e->state == 0) {
      sprite_hide(slot);
      continue;
    }
    e->t++;
    if (e->state == 2) {
      /* Frames 1 to 7 show the first burst picture and 8 to 15 the second; at 16 the slot becomes
         free for `spawn_enemy`. */
      if (e->t >= 16) {
        e->state = 0;
        sprite_hide(slot);
      } else {
        sprite_put(slot, e->x, e->y, e->t < 8 ? SPR_BOOM0_ADDR : SPR_BOOM1_ADDR, SPR_BOOM0_STRIDE, SPR_BOOM0_H);
      }
      continue;
    }
    if (e->type == T_SAUCER) {
      if ((e->t & 1) || hard()) e->y++;
      e->x = (u8)(e->x + e->dx);
      /* Reversing at 39 or 201 brings the next step back inside the range, so the direction does
         not flip twice. */
      if (e->x < 40 || e->x > 200) e->dx = (s8)-e->dx;
      if ((rnd() & (hard() ? 31 : 63)) == 0 && e->y < 150) enemy_fire(e->x, e->y);
      sprite_put(slot, e->x, e->y, SPR_SAUCER_ADDR, SPR_SAUCER_STRIDE, SPR_SAUCER_H);
    } else {
      e->y = (u8)(e->y + speed);
      if (e->x + 4 < px) e->x++;
      else if (e->x > px + 4) e->x--;
      sprite_put(slot, e->x, e->y, SPR_DART_ADDR, SPR_DART_STRIDE, SPR_DART_H);
    }
    /* An enemy that gets past the bottom is dropped without score and does not count towards
       clearing the stage. */
    if (e->y > 200) {
      e->state = 0;
      sprite_hide(slot);
    }
  }
}

static void move_shots(void) {
  u8 i;
  for (i = 0; i < N_SHOT; i++) {
    struct obj *s = &shots[i];
    if (!s->live) continue;
    /* Tested before the subtraction: y is unsigned and would wrap to the bottom of the screen if
       it went below 0. */
    if (s->y < 14) {
      s->live = 0;
      sprite_hide((u8)(S_SHOT + i));
      continue;
    }
    s->y -= 6;
    sprite_put((u8)(S_SHOT + i), s->x, s->y, SPR_BULLET_ADDR, SPR_BULLET_STRIDE, SPR_BULLET_H);
  }
  for (i = 0; i < N_EBULLET; i++) {
    struct obj *b = &ebullets[i];
    if (!b->live) continue;
    b->y += 3;
    b->x = (u8)(b->x + b->dx);
    if (b->y > 210 || b->x < 10 || b->x > 240) {
      b->live = 0;
      sprite_hide((u8)(S_EBULLET + i));
      continue;
    }
    sprite_put((u8)(S_EBULLET + i), b->x, b->y, SPR_EBULLET_ADDR, SPR_EBULLET_STRIDE, SPR_EBULLET_H);
  }
  if (power.live) {
    power.y++;
    if (power.y > 200) {
      power.live = 0;
      sprite_hide(S_POWER);
    } else {
      sprite_put(S_POWER, power.x, power.y, SPR_POWER_ADDR, SPR_POWER_STRIDE, SPR_POWER_H);
    }
  }
}

static void draw_player(void) {
  if (player_state == 1) {
    sprite_put(S_PLAYER, px, py, SPR_PLAYER_ADDR, SPR_PLAYER_STRIDE, SPR_PLAYER_H);
  } else if (player_timer < 32) {
    sprite_put(S_PLAYER, px, py, player_timer < 12 ? SPR_BOOM0_ADDR : SPR_BOOM1_ADDR, SPR_BOOM0_STRIDE,
               SPR_BOOM0_H);
  } else {
    sprite_hide(S_PLAYER);
  }
}

/* Bomb flash: the background palette goes white and comes back over 16 frames. */
static void flash_tick(void) {
  if (!flash) return;
  flash--;
  /* Steps down from RGB(7, 7, 3) at 15 through RGB(4, 4, 2) at 8; at 0 the stage's own colour
     returns. */
  pal_set(0, flash ? (u8)RGB(flash >> 1, flash >> 1, flash >> 2) : stage_backdrop());
}

/* Must run once per frame after `move_enemies`, which advances `t`; the match on exactly 2 would
   otherwise be missed and the burst would stay white. */
static void sprite_slot_refresh(void) {
  u8 i;
  for (i = 0; i < N_ENEMY; i++) {
    if (enemies[i].state == 2 && enemies[i].t == 2)
      sprite_palette((u8)(S_ENEMY + i), enemies[i].type == T_DART ? pal_dart : pal_saucer, 5);
  }
}

/* One life of the current player. Returns 0 when the ship was lost, 1 when the attract run ends. */
static u8 play_life(void) {
  u8 c = G->current;
  u16 t;
  set_flip((io_dip_a & DIP_COCKTAIL) && c == 1);
  fg_clear();
  stage_load(G->stage[c]);
  clear_objects();
  slot_palettes();
  bank_call(0, ENTRY_HUD);
  hud_scores();
  hud_status();
  px = 120;
  py = 180;
  player_state = 1;
  double_shot = 0;
  in_prev = 0xFF;
  spawn_timer = 60;
  pad_cooldown = 0;
  flash = 0;
  draw_player();
  set_display(1);
  if (!attract) {
    message(c ? "PLAYER 2" : "PLAYER 1", 12, 1);
    fg_text(12, 14, 0, "STAGE");
    fg_number(18, 14, 0, G->stage[c], 1);
    game_sound(SND_START);
    for (t = 0; t < 120; t++) {
      frame();
      stage_scroll();
      stage_palette_tick();
    }
    message("", 12, 0);
    message("", 14, 0);
    game_sound(SND_GAME);
  } else {
    message("DEMO PLAY", 12, 1);
  }
  for (;;) {
    frame();
    stage_scroll();
    stage_palette_tick();
    flash_tick();
    /* Runs before anything moves, so the hits are matched with the objects as they were last
       drawn. */
    collisions();
    move_player();
    /* The timer is decremented before the test, so it must be reloaded with a nonzero value; 0
       would wrap and wait 256 frames. */
    if (--spawn_timer == 0) {
      spawn_enemy();
      spawn_timer = hard() ? 28 : 45;
    }
    move_enemies();
    sprite_slot_refresh();
    move_shots();
    draw_player();
    if (pad_cooldown) pad_cooldown--;
    EV_LOOPS++;
    if (G->sys_pressed & (IN_COIN1 | IN_COIN2 | IN_SERVICE)) hud_status();
    if (attract) {
      attract_timer++;
      if (attract_timer == 120) message("", 12, 0);
      if (attract_timer > 1500 || G->credits) return 1;
    }
    /* The timer advances only while the ship explodes. `draw_player` hides it from 32 on, leaving
       a pause before the life ends at 90. */
    if (player_state == 2 && ++player_timer >= 90) return 0;
    if (kills >= 30) {
      kills = 0;
      /* Stages run 1, 2, 3 and back to 1: 3 % 3 + 1 = 1. */
      G->stage[c] = (u8)(G->stage[c] % 3 + 1);
      message("STAGE CLEAR", 12, 1);
      for (t = 0; t < 90; t++) frame();
      /* A third result, for a cleared stage: `play_game` calls again for the same player without
         taking a ship or refilling bombs. */
      return 2;
    }
  }
}

void play_game(u8 players) {
  u8 lives = (u8)((io_dip_a & DIP_LIVES) >> 2);
  static const u8 lives_table[4] = {3, 3, 5, 4};
  u8 i;
  G->players = players;
  EV_MODE = attract ? MODE_ATTRACT : MODE_PLAY;
  attract_timer = 0;
  kills = 0;
  for (i = 0; i < 2; i++) {
    /* Attract mode passes 0 players, so player 1 gets ships through the second test. An absent
       player 2 gets 0. */
    G->lives[i] = (i < players || (attract && i == 0)) ? lives_table[lives] : 0;
    G->bombs[i] = 3;
    G->stage[i] = 1;
    G->score[i] = 0;
    bonus_step[i] = 0;
  }
  G->current = 0;
  for (;;) {
    u8 r = play_life();
    u8 c = G->current;
    if (r == 1) break;
    if (r == 2) continue;
    G->lives[c]--;
    G->bombs[c] = 3;
    if (attract) break;
    if (G->lives[c] == 0) {
      EV_MODE = MODE_GAME_OVER;
      message(players == 2 ? (c ? "PLAYER 2 GAME OVER" : "PLAYER 1 GAME OVER") : "GAME OVER", 12, 1);
      game_sound(SND_GAME_OVER);
      for (i = 150; i; i--) frame();
    }
    /* The turn passes only if the other player has ships left. Otherwise the same player goes on,
       and the game ends once both have none. */
    if (players == 2 && G->lives[c ^ 1]) G->current = (u8)(c ^ 1);
    else if (!G->lives[c]) break;
  }
  sound(SND_STOP);
  set_flip(0);
  attract = 1;
}
