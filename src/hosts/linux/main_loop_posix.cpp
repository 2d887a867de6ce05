// The interactive start-up's system-specific steps where there are none: the settings are used as
// loaded and the per-user folders are the usual place for the files, not worth a message.
#include "hosts/sdl/shell.h"

#include <SDL.h>

#include <algorithm>

#include "ui/presentation/picture.h"
#include "ui/settings/settings.h"

StartUpNotes note_user_files(const UserFileLocations& /*files*/) { return StartUpNotes{}; }

int largest_scale_on_screen() {
  // The usable area of the first display (without panels), where the window opens centred; the
  // window also needs its menu bar and the window manager's title bar.
  constexpr int kFrameRoom = 64;
  SDL_Rect area{};
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
    return 4;
  }
  int scale = 4;
  while (scale > 1 && (kPictureWidth * scale > area.w || kPictureHeight * scale + kFrameRoom > area.h)) --scale;
  return scale;
}

void fit_settings_to_screen(Settings& settings) { settings.scale = std::min(settings.scale, largest_scale_on_screen()); }

void announce_start_up(SdlHost& /*host*/, const UserFileLocations& /*files*/, const StartUpNotes& /*notes*/) {}
