// ROM set loading: the ZIP reader and the two releases of the game's ROM set.
#pragma once

#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "romset/zip_archive.h"
