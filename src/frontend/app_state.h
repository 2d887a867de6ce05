// The front end's state record lives with the platform-free code (ui/app_state.h).
#pragma once

#include "ui/app_state.h"
