// The video output: the SDL window, the OpenGL or software presentation path and its fallback.
#pragma once

#include "ui/presentation/picture.h"

class SdlHost;

// (Re)creates the window and one presentation path for the current settings (the OpenGL renderer
// falls back to the software one with an error box); false when none works.
bool init_video(SdlHost& host);
// Releases the renderer objects and the window (the menu bar survives).
void teardown_video(SdlHost& host);
// Shows the board's current frame buffer (also while paused); nothing without a window or board.
void present_frame(SdlHost& host);

// Where the picture lies in an output of ow x oh pixels (y from the top): below the menu bar in
// a window, less the room an open menu added at the right and bottom as far as the window grew.
PictureRect output_picture_rect(const SdlHost& host, int ow, int oh);

// OpenGL path (gl_renderer.cpp): setup on a new window, presentation, release.
bool gl_setup(SdlHost& host);
void gl_present(SdlHost& host);
void gl_release(SdlHost& host);
// Software path (software_renderer.cpp).
void software_present(SdlHost& host);
