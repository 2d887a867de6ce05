// The video output: the SDL window, the OpenGL or software presentation path and its fallback.
#pragma once


class SdlHost;

// (Re)creates the window and one presentation path for the current settings (the OpenGL renderer
// falls back to the software one with an error box); false when none works.
bool init_video(SdlHost& host);
// Releases the renderer objects and the window (the menu bar survives).
void teardown_video(SdlHost& host);
// Shows the board's current frame buffer (also while paused); nothing without a window or board.
void present_frame(SdlHost& host);

// OpenGL path (gl_renderer.cpp): setup on a new window, presentation, release.
bool gl_setup(SdlHost& host);
void gl_present(SdlHost& host);
void gl_release(SdlHost& host);
// Software path (software_renderer.cpp).
void software_present(SdlHost& host);
