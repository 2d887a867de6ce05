// ROM set loading: the ZIP reader and the two releases of the game's ROM set.
#pragma once

#include "romset/rom_set.h"
#include "romset/utf8_path.h"
#include "romset/zip_archive.h"
