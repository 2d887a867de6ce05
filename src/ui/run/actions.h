// The actions shared by the hot keys and the menu commands: pause, sound, fullscreen, renderer,
// reset and screenshots. They work on the platform-free record of the run and reach the window,
// the sound and the boxes through its host.
#pragma once

#include "ui/settings/display_modes.h"
#include "ui/run/host.h"

struct Play;

// Pauses or resumes emulation.
void toggle_pause(Play& play);
// The game waits (or goes on) because another window has (or gave back) the focus: the pause
// notice and the title say so.
void set_focus_hold(Play& play, bool held);
// Esc in a window: quits, but while recording only when a second Esc follows within a second
// (the first one says so), so a stray press never ends a recording.
void quit_by_escape(Play& play);
// Turns sound on or off (dropping queued sound) and saves.
void toggle_sound(Play& play);
// Switches between window and fullscreen, reverting when the new output cannot be created; saves.
void toggle_fullscreen(Play& play);
// Esc in fullscreen: back to the window (reverting on failure); saves.
void leave_fullscreen(Play& play);
// Switches to the software or OpenGL renderer, restoring the old one when that fails; saves.
void switch_renderer(Play& play, Renderer renderer);
// The reset button: board reset, dropped sound, DIP switches and cheats again.
void front_end_reset(Play& play);
// Saves the picture as a PNG file in the screenshots folder ("screenshots" beside the program,
// or the user's pictures folder for an installed program).
void save_screenshot(Play& play);
