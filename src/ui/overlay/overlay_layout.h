// Size and place of what is drawn over the picture (notices and state indicators), from the
// picture's size on screen: the text grows with the picture, notices stack upwards from its
// bottom-left corner above the game's status row, and the indicators sit in a row at its top-right
// corner below the game's score rows. Free of any window system; every front end measures its texts
// at font_px and places them with these functions.
#pragma once

#include <cstdint>

#include "ui/presentation/picture.h"

// The rows the game keeps for itself, in picture pixels: two text rows of scores at the top and
// one status row (ships, bombs, credits) at the bottom.
constexpr int kGameScoreRowsPx = 16;
constexpr int kGameStatusRowPx = 8;

// Sizes and bounds of the overlay for one picture rectangle (output pixels).
struct OverlayMetrics {
  int font_px = 0;           // the text's cell height
  int margin = 0;            // between the picture's edge (or the game's rows) and a plate
  int padding = 0;           // between a plate's edge and its text
  int spacing = 0;           // between two plates
  int text_width_limit = 0;  // notices wrap at this width
  int left = 0;              // picture left + margin (notices start here)
  int right = 0;             // picture right - margin (the indicator row ends here)
  int top = 0;               // below the score rows (the indicator row starts here)
  int bottom = 0;            // above the status row (the lowest notice ends here)
};

// The metrics for a picture drawn at picture (its height gives the text size: about one and a
// quarter of the game's own text rows, at least 13 and at most 64 pixels).
OverlayMetrics overlay_metrics(const PictureRect& picture);

// A measured text (output pixels).
struct TextExtent {
  int w = 0;
  int h = 0;
};

// One plate: its rectangle, padding, colour (0x00RRGGBB) and how opaque it is (0-1).
struct OverlayPlate {
  int x = 0, y = 0, w = 0, h = 0;
  float opacity = 1.0f;
  int padding = 0;
  uint32_t colour = 0;
};

// Places count indicator plates of the given text extents in a row, the last one at the top-right
// corner and the others to its left in order, wrapping onto a new row below when a row is full.
// Returns the highest y a notice may take: a spacing below the lowest plate (metrics.top when
// there is none).
int layout_indicator_plates(const OverlayMetrics& m, const TextExtent* texts, const uint32_t* colours, int count,
                            OverlayPlate* out);
// Places count notice plates listed top to bottom: the last one on the bottom-left corner, the
// others above it in order, none above top_limit. Returns the index of the first plate placed:
// the older ones that do not fit are left out (out[i] for i below it has zero size).
int layout_notice_plates(const OverlayMetrics& m, int top_limit, const TextExtent* texts, const float* opacity,
                         int count, OverlayPlate* out);
