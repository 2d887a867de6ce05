/* The scrolling background: stage maps copied from the banked ROM into four video RAM pages,
   scrolled downwards one line per frame with the page selects following the scroll. */
#include <string.h>
#include "hw.h"
#include "gfx.h"
#include "game.h"

/* Counts down from 255 to 0, which moves the picture downwards. */
static u8 scroll_y;
/* Map page entering at the top, 0 to 3; `seq_bottom` is the one before it, on its way out. Video
   pages are numbered one higher. */
static u8 seq_top;
static u8 seq_bottom;
static u8 stage_now;
static u8 tick;

static const u8 water[8] = {0, RGB(0, 0, 1), RGB(0, 1, 2), RGB(0, 2, 2), RGB(1, 3, 3),
                            RGB(2, 4, 3), RGB(3, 5, 3), RGB(6, 7, 3)};
static const u8 grass[8] = {0, RGB(0, 1, 0), RGB(0, 2, 0), RGB(1, 3, 0), RGB(1, 4, 0),
                            RGB(2, 5, 0), RGB(3, 6, 1), RGB(5, 7, 1)};
static const u8 metal[8] = {0, RGB(1, 1, 1), RGB(2, 2, 1), RGB(3, 3, 1), RGB(3, 3, 2),
                            RGB(4, 4, 2), RGB(6, 6, 3), RGB(7, 7, 3)};
static const u8 rock[8] = {0, RGB(1, 0, 0), RGB(2, 1, 0), RGB(3, 1, 0), RGB(4, 2, 0),
                           RGB(5, 3, 1), RGB(6, 4, 1), RGB(7, 5, 2)};
static const u8 pad[8] = {0, 0, 0, 0, 0, RGB(7, 6, 0), 0, RGB(7, 7, 3)};
static const u8 backdrop[4] = {0, RGB(0, 0, 1), RGB(0, 1, 0), RGB(1, 1, 1)};

static void group_palette(u8 group, const u8 *c) {
  u8 i;
  /* Starts at 1, so the first colour of each table is not written. */
  for (i = 1; i < 8; i++) pal_set(PAL_BG + 8 * group + i, c[i]);
}

static void write_scroll(void) {
  u8 top = (u8)(1 + seq_top);
  u8 bottom = (u8)(1 + seq_bottom);
  if (FLIPPED && scroll_y < 32) {   /* flipped, the quadrant rows swap for these offsets */
    u8 t = top;
    top = bottom;
    bottom = t;
  }
  vram_reg(VR_PAGE_SEL + 0, top);
  vram_reg(VR_PAGE_SEL + 2, top);
  vram_reg(VR_PAGE_SEL + 4, bottom);
  vram_reg(VR_PAGE_SEL + 6, bottom);
  vram_reg(VR_VSCROLL, scroll_y);
  /* Adding 224 in 8 bits is the same as subtracting 32: 40 gives 8, but 10 wraps to 234. That wrap
     for values below 32 is where the page swap above applies. */
  vram_reg(VR_VSCROLL_FLIP, (u8)(scroll_y + 224));
}

void stage_load(u8 stage) {
  u8 k;
  u8 saved = PORT_B_SHADOW;
  set_display(0);
  set_bank(stage);
  for (k = 0; k < 4; k++) {
    u8 page = (u8)(k + 1);
    vram_quarter((u8)(page >> 1));
    /* Each video quarter holds two pages of 0x800 bytes. Map part 0 goes to page 1, the upper half
       of quarter 0, and part 3 to page 4, the lower half of quarter 2. */
    memcpy((u8 *)VRAM + (page & 1) * 0x800, (const u8 *)0x8000 + k * 0x800, 0x800);
  }
  vram_quarter(0);
  /* Puts the caller's ROM bank back; shadow and port are written together so they agree. */
  PORT_B_SHADOW = saved;
  io_ppi_b = saved;
  group_palette(8, water);
  group_palette(9, grass);
  group_palette(10, metal);
  group_palette(11, rock);
  group_palette(12, pad);
  pal_set(0, backdrop[stage & 3]);
  stage_now = stage;
  scroll_y = 255;
  seq_bottom = 0;
  seq_top = 1;
  write_scroll();
}

u8 stage_backdrop(void) { return backdrop[stage_now & 3]; }

void stage_scroll(void) {
  if (scroll_y == 0) {
    scroll_y = 255;
    /* Pages (top, bottom) go (1, 0), (2, 1), (3, 2), (0, 3), each for 256 frames, so the map
       repeats after 1024. */
    seq_bottom = seq_top;
    seq_top = (u8)((seq_top + 1) & 3);
  } else {
    scroll_y--;
  }
  write_scroll();
}

/* Water ripples: the four middle water colours rotate. */
void stage_palette_tick(void) {
  u8 i;
  tick++;
  if (stage_now != 1 || (tick & 7)) return;
  /* Each step comes 8 frames apart and shifts the colours by one, so the cycle takes 32 frames. */
  for (i = 0; i < 4; i++) pal_set(PAL_BG + 8 * 8 + 2 + i, water[2 + ((i + (tick >> 3)) & 3)]);
}
