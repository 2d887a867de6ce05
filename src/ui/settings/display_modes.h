// The presentation choices of the "설정" menu: the renderer and the scaling filter. The settings
// file stores each as its integer value.
#pragma once

#include <cstdint>

// How the picture reaches the window.
enum class Renderer : uint8_t { Software = 0, OpenGL = 1 };

// How the picture is scaled to the window.
enum class Filter : uint8_t { Nearest = 0, Bilinear = 1 };
