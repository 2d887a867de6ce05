// The ROM error report: the one place that tells the user at start-up that a ROM set could not be used.
#pragma once

#include "game/set_loading.h"
#include "romset/rom_error_text.h"

struct FrontEndHooks;

// Writes the report to standard error and, when the front end offers a dialog, shows it there too.
void show_rom_error(const SetFailure& failure, const FrontEndHooks* hooks);
