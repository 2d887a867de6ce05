// Software presentation: the picture scaled by the CPU into the SDL window surface.
#include <SDL.h>

#include "board/board.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/shell.h"
#include "ui/presentation/picture.h"
#include "hosts/sdl/video.h"
#include "session/session.h"

// Scales the board's current picture on the CPU straight into the window surface's pixels, draws
// the menu over it and then shows the window. A frame whose surface cannot be fetched or locked is
// skipped.
void software_present(SdlHost& host) {
  // Fetched again for each frame, because SDL invalidates the surface when the window is resized
  // and a kept pointer would dangle.
  host.video.window_surface = SDL_GetWindowSurface(host.video.window);
  SDL_Surface* surface = host.video.window_surface;
  if (surface == nullptr) return;
  const bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) return;
  // Blackens whatever the picture rectangle leaves uncovered.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));

  const Settings& s = host.play.settings;
  const PictureRect r = output_picture_rect(host, surface->w, surface->h);
  const SDL_PixelFormat* f = surface->format;
  const PixelLayout layout{f->BytesPerPixel, f->Rloss, f->Gloss, f->Bloss, f->Rshift, f->Gshift, f->Bshift};
  extract_picture(host.play.session->board().frame_buffer, host.video.picture);
  draw_scaled_picture(host.video.picture, host.video.scale_tables, s.filter, s.scanline, r, layout,
                      static_cast<uint8_t*>(surface->pixels), surface->pitch);

  if (locked) SDL_UnlockSurface(surface);
  draw_menu(host);
  SDL_UpdateWindowSurface(host.video.window);
}
