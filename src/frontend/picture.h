// The picture record and its scaling math live with the platform-free code (ui/picture.h).
#pragma once

#include "ui/picture.h"
