// Actions of the front end shared by the hot keys and the menu commands, and the video calls
// the menu code needs. Defined by the interactive driver, the window and the presentation code.
#pragma once

struct App;

// Pause on/off; updates the title and the menu check marks.
void toggle_pause(App& app);
// Sound on/off: host mute, queued sound dropped, settings saved, check marks refreshed.
void toggle_sound(App& app);
// Fullscreen on/off through init_video (reverted when that fails); saved; checks refreshed.
void toggle_fullscreen(App& app);
// Board reset with mute, DIP switches and cheats applied again (nothing saved).
void front_end_reset(App& app);
// (Re)creates the whole video output for the current settings; false on failure.
bool init_video(App& app);
// Switches to renderer 0 (software) or 1 (OpenGL); saves and refreshes the checks itself.
void switch_renderer(App& app, int renderer);
// Saves the current picture as a PNG file in the screenshots folder.
void save_screenshot(App& app);
// Shows window_title_text as the window's title.
void update_window_title(App& app);
// Shows the board's frame buffer in the window (with the menu bar drawn over it).
void present_frame(App& app);
