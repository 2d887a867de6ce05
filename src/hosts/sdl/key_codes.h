// SDL key codes (the values the settings store) and the Windows virtual-key codes the key window's
// capture logic understands.
#pragma once

#include <cstdint>

// The SDL keycode a captured virtual key assigns, or 0 when the key is ignored.
int32_t keycode_from_virtual_key(int virtual_key);
// The Windows virtual-key code of an SDL keycode (0 when it has none).
int virtual_key_from_sdl_keycode(int32_t keycode);
