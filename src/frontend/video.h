// The video output: the SDL window, the OpenGL or software presentation path and its fallback.
#pragma once

struct App;

// (Re)creates the window and one presentation path for the current settings; false when none works.
bool init_video(App& app);
// Releases the renderer objects and the window (the menu bar survives).
void teardown_video(App& app);
// Shows the board's current frame buffer (also while paused); nothing without a window or board.
void present_frame(App& app);
// Switches between software (0) and OpenGL (1), restoring the old renderer when that fails; saves.
void switch_renderer(App& app, int renderer);

// OpenGL path (gl_renderer.cpp): setup on a new window, presentation, release.
bool gl_setup(App& app);
void gl_present(App& app);
void gl_release(App& app);
// Software path (software_renderer.cpp).
void software_present(App& app);
