// The window title text.
#include "ui/run/window_title.h"

// Uses only its arguments, the time included; at exactly screenshot_message_until the screenshot
// words are already gone.
std::string window_title_text(Release release, bool paused, int64_t now_ns, int64_t screenshot_message_until) {
  std::string title = std::string("Veltrona Korean - ") + release_title_word(release);
  if (paused) title += " [PAUSE]";
  if (now_ns < screenshot_message_until) title += " [Screenshot saved]";
  return title;
}
