// On-screen notices of the Windows build (no widget toolkit there): texts drawn by GDI, plates
// blended over the presented picture in both renderers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/notice_plates.h"

struct App;

// What the notice drawing keeps between frames (part of the Win32 menu view).
struct NoticeCache {
  std::vector<std::pair<std::string, TextMask>> masks;  // drawn texts by text and width limit
  std::string plates_reported;                          // the last "[notice] plates=" line
  uint32_t texture = 0;                                 // OpenGL texture of the plates (0 = none yet)
  int texture_w = 0;
  int texture_h = 0;
  std::vector<uint8_t> rgba;                            // one plate as an RGBA image
};

// Draws the current notices over the picture just drawn (software surface or OpenGL back buffer),
// before it is shown; screenshots are taken from the board's picture and never contain them.
void draw_notices_win32(App& app, NoticeCache& cache);
// Forgets the OpenGL texture (its context is going away with the window).
void forget_notice_texture(NoticeCache& cache);
