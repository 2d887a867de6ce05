/* Result block the board test program leaves in work RAM (main CPU addresses). Shared by the
   program and by the host-side tests that read it. */
#ifndef VTRN_BOARDTEST_RESULT_BLOCK_H
#define VTRN_BOARDTEST_RESULT_BLOCK_H

#define BT_BLOCK 0xC100          /* start of the block */
#define BT_MAGIC0 0xC100         /* 'B' */
#define BT_MAGIC1 0xC101         /* 'T' */
#define BT_VERSION 0xC102        /* 1 */
#define BT_COUNT 0xC103          /* number of checks (BT_CHECKS) */
#define BT_STATE 0xC104          /* 0 running, 1 all checks done */
#define BT_PASSED 0xC105         /* checks passed */
#define BT_FAILED 0xC106         /* checks failed */
#define BT_RESULT 0xC108         /* one byte per check: 0 not run, 1 pass, 2 fail */
#define BT_DETAIL 0xC120         /* two bytes per check (little-endian): a measured value */
#define BT_SEEN_LOW 0xC160       /* 5 bytes: bits seen at 0 (P1, P2, SYSTEM, DIP A, DIP B) */
#define BT_SEEN_HIGH 0xC168      /* 5 bytes: bits seen at 1, same order */
#define BT_TOGGLED 0xC170        /* number of the 40 input and DIP bits seen both ways */
#define BT_FRAMES 0xC172         /* 16-bit count of report frames since the checks ended */

#define BT_MAGIC_VALUE0 0x42
#define BT_MAGIC_VALUE1 0x54
#define BT_RESULT_PASS 1
#define BT_RESULT_FAIL 2

/* Check numbers. */
#define BT_CPU_TIMING 0        /* detail: loop iterations in one frame */
#define BT_WORK_RAM 1
#define BT_SPRITE_RAM 2
#define BT_PALETTE_RAM 3
#define BT_ROM_SUM 4           /* detail: sum of the fixed ROM */
#define BT_ROM_BANKS 5         /* detail: bit n set when bank n failed */
#define BT_VRAM_PAGING 6
#define BT_VRAM_DELAY 7        /* detail: loop iterations with video RAM reads */
#define BT_PPI 8               /* detail: number of the first failing step */
#define BT_SOUND_HANDSHAKE 9
#define BT_MAIN_IRQ 10         /* detail: lines from the line-64 marker to the interrupt */
#define BT_SOUND_IRQ 11        /* detail: lines from line 64 to the fourth sound interrupt */
#define BT_SPRITE_COLLISION 12
#define BT_BG_COLLISION 13
#define BT_FLIP 14
#define BT_DISPLAY_OFF 15
#define BT_INPUT_PORTS 16
#define BT_CHECKS 17

#endif
