// The window title text.
#pragma once

#include <cstdint>
#include <string>

#include "board/release.h"

// "Veltrona Korean - New|Old", then " [PAUSE]" when paused, then " [Screenshot saved]" while now < until.
std::string window_title_text(Release release, bool paused, int64_t now_ns, int64_t screenshot_message_until);
