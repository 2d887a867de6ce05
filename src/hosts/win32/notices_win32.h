// On-screen notices and state indicators of the Windows build (no widget toolkit there): texts
// drawn by GDI, plates blended over the presented picture in both renderers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/overlay/notice_plates.h"
#include "ui/overlay/notices.h"

class SdlHost;

// One drawn text, kept while it is shown.
struct CachedTextMask {
  std::string text;
  int width_limit = 0;  // the width it was wrapped at
  int font_px = 0;      // the cell height it was drawn at
  TextMask mask;
};

// The plates of the last diagnostic line of one kind.
struct ReportedPlates {
  std::array<NoticePlate, NoticeBoard::kMaxTimed + 1> plates{};
  int count = -1;
};

// What the notice drawing keeps between frames (part of the Win32 menu view).
struct NoticeCache {
  static constexpr int kMaxPlates = NoticeBoard::kMaxTimed + 1;  // every notice shown at once
  std::vector<CachedTextMask> masks;
  unsigned dpi = 96;                                    // the DPI the masks were drawn for
  ReportedPlates reported_notices;     // the plates of the last "[notice] plates=" line
  ReportedPlates reported_indicators;  // the plates of the last "[indicator] plates=" line
  uint32_t texture = 0;                                 // OpenGL texture of the plates (0 = none yet)
  int texture_w = 0;
  int texture_h = 0;
  std::vector<uint8_t> rgba;                            // one plate as an RGBA image
};

// Draws the state indicators and the current notices over the picture just drawn (software surface or OpenGL back buffer),
// before it is shown; screenshots are taken from the board's picture and never contain them.
void draw_notices_win32(SdlHost& host, NoticeCache& cache);
// Forgets the OpenGL texture (its context is going away with the window).
void forget_notice_texture(NoticeCache& cache);
