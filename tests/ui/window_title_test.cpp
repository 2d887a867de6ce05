// The window title: the release, the pause and the screenshot notice while it lasts.
#include <gtest/gtest.h>

#include "ui/run/window_title.h"

namespace {

TEST(WindowTitle, Texts) {
  EXPECT_EQ(window_title_text(Release::New, false, 0, 0), "Veltrona Korean - New");
  EXPECT_EQ(window_title_text(Release::Old, true, 0, 0), "Veltrona Korean - Old [PAUSE]");
  EXPECT_EQ(window_title_text(Release::New, true, 5, 6), "Veltrona Korean - New [PAUSE] [Screenshot saved]");
  EXPECT_EQ(window_title_text(Release::Old, false, 6, 6), "Veltrona Korean - Old");
}

}  // namespace
