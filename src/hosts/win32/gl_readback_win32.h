// Test builds only: the OpenGL back buffer read back after a screenshot (gl_readback_win32.cpp).
#pragma once

#include <cstdint>

class SdlHost;

// Reads the frame about to be swapped and writes it as "readback_....png" when a screenshot was
// taken since the last call (last_screenshot holds App::screenshot_message_until as last seen).
void gl_readback_before_swap(SdlHost& host, int64_t& last_screenshot);
