// The actions shared by the hot keys and the menu commands are declared with the other front-end
// operations the platform-free code calls (ui/front_end.h).
#pragma once

#include "ui/front_end.h"
