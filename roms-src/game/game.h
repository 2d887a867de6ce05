/* Sky Patrol, the demo game of our ROM sets: state shared by the fixed program and its banked
   module, and the routines of the fixed program. */
#ifndef GAME_H
#define GAME_H

#include "hw.h"

/* Bank 0 holds a code module (jump table at 0x8000); banks 1-3 hold the stage backgrounds. */
#define ENTRY_TITLE 0      /* draws the title screen */
#define ENTRY_TEST 1       /* the test mode screen; never returns */
#define ENTRY_HUD 2        /* draws the fixed texts of the play screen */
#define ENTRY_MESSAGE 3    /* centred message G->msg on row G->msg_row (empty text clears it) */

/* State both the fixed program and the bank module use, at a fixed address. */
struct game_state {
  u8 credits;
  u8 players;              /* 0 in attract mode */
  u8 current;              /* player taking a turn */
  u8 lives[2];
  u8 bombs[2];
  u8 stage[2];
  u16 score[2];            /* in tens of points */
  u16 hiscore;
  const char *msg;
  u8 msg_row;
  u8 msg_colour;
  u8 sys_pressed;          /* system input bits that went active this frame */
  u8 free_play;
};
#define G ((struct game_state *)0xC010)

/* Game events kept in work RAM for whoever watches the machine (tests, debugging). */
#define EV_ENEMY_HITS (*(volatile u16 *)0xC080)      /* enemies destroyed by shots or bombs */
#define EV_PLAYER_LOST (*(volatile u8 *)0xC082)     /* player ships lost */
#define EV_WALL_HITS (*(volatile u8 *)0xC083)       /* shots stopped by walls */
#define EV_PAD_BONUS (*(volatile u8 *)0xC084)       /* energy pads collected */
#define EV_MODE (*(volatile u8 *)0xC085)            /* 1 title, 2 attract, 3 play, 4 game over */
#define EV_PLAYER_X (*(volatile u8 *)0xC086)
#define EV_PLAYER_Y (*(volatile u8 *)0xC087)
#define EV_BOMBS_USED (*(volatile u8 *)0xC088)
#define EV_LAST_SOUND (*(volatile u8 *)0xC089)
#define EV_LOOPS (*(volatile u16 *)0xC08A)          /* game play frames processed */

#define MODE_TITLE 1
#define MODE_ATTRACT 2
#define MODE_PLAY 3
#define MODE_GAME_OVER 4

/* Sound commands. */
#define SND_STOP 0x00
#define SND_COIN 0x01
#define SND_SHOT 0x02
#define SND_BOOM 0x03
#define SND_LOST 0x04
#define SND_BOMB 0x05
#define SND_POWER 0x06
#define SND_MUSIC_OFF 0x0F
#define SND_TITLE 0x10
#define SND_GAME 0x11
#define SND_GAME_OVER 0x12
#define SND_START 0x13
#define SND_TEST_A 0x20
#define SND_TEST_B 0x21

/* main.c */
void frame(void);                /* waits for the next frame and counts coins */
void bank_call(u8 bank, u8 entry);
void game_sound(u8 cmd);         /* sound, unless an attract run with demo sounds off */
extern u8 attract;
extern u8 rnd_state;
u8 rnd(void);

/* stage.c */
void stage_load(u8 stage);
void stage_scroll(void);
void stage_palette_tick(void);
u8 stage_backdrop(void);         /* the stage's backdrop colour (palette entry 0) */

/* play.c */
void play_game(u8 players);

#endif
