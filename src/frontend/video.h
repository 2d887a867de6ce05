// The video output: the SDL window, the OpenGL or software presentation path and its fallback.
#pragma once

#include "ui/front_end.h"  // init_video, switch_renderer

struct App;

// Releases the renderer objects and the window (the menu bar survives).
void teardown_video(App& app);
// Shows the board's current frame buffer (also while paused); nothing without a window or board.
void present_frame(App& app);

// OpenGL path (gl_renderer.cpp): setup on a new window, presentation, release.
bool gl_setup(App& app);
void gl_present(App& app);
void gl_release(App& app);
// Software path (software_renderer.cpp).
void software_present(App& app);
