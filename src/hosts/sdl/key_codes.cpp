// SDL key codes <-> Windows virtual-key codes.
#include "hosts/sdl/key_codes.h"

#include <SDL.h>

// Translates key codes both ways between Windows virtual keys and SDL, using offsets for runs of
// consecutive codes and a switch for the rest, with 0 for no match. The two directions are not
// inverses: this one accepts fewer keys, so Esc, Delete, the keypad and F13 to F24 give 0 here but
// have a code the other way. Letters differ by 0x20, as 0x41 becomes 0x61, SDL's lower-case a.
int32_t keycode_from_virtual_key(int vk) {
  if (vk >= 0x41 && vk <= 0x5A) return vk + 0x20;
  if (vk >= 0x30 && vk <= 0x39) return vk;
  if (vk >= 0x70 && vk <= 0x7B) return SDLK_F1 + (vk - 0x70);
  switch (vk) {
    case 0x08: return SDLK_BACKSPACE;
    case 0x09: return SDLK_TAB;
    case 0x0D: return SDLK_RETURN;
    case 0x10: return SDLK_LSHIFT;
    case 0x11: return SDLK_LCTRL;
    case 0x12: return SDLK_LALT;
    case 0x20: return SDLK_SPACE;
    case 0x21: return SDLK_PAGEUP;
    case 0x22: return SDLK_PAGEDOWN;
    case 0x23: return SDLK_END;
    case 0x24: return SDLK_HOME;
    case 0x25: return SDLK_LEFT;
    case 0x26: return SDLK_UP;
    case 0x27: return SDLK_RIGHT;
    case 0x28: return SDLK_DOWN;
    case 0x2D: return SDLK_INSERT;
    default: return 0;
  }
}

int virtual_key_from_sdl_keycode(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return key - 0x20;
  if (key >= SDLK_0 && key <= SDLK_9) return key;
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  // SDL's code for F13 does not follow that of F12, so the function keys need two ranges.
  if (key >= SDLK_F13 && key <= SDLK_F24) return 0x7C + (key - SDLK_F13);
  // SDL places keypad 0 after keypad 9, so 0 is handled in the switch. Keypad 5 gives 0x61 + 4 =
  // 0x65.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: return 0x0D;
    // Left and right share one code, so a right Shift sent through both functions comes back as
    // the left one.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    default: return 0;
  }
}
