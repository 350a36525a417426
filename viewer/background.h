// The backgrounds a viewer can composite a drawing onto, free of any window.
//
// B cycles White (the default) -> Checkerboard -> Dark -> White. The
// checkerboard's squares are 8 pixels at 96 DPI, counted from the raster's
// top-left pixel, which is a light one. The choice is kept in the host's
// settings file under its name (BackgroundName).
#pragma once

#include <cstdint>

#include "raster/composite.h"

enum class ViewerBackground : int32_t { White = 0, Checkerboard = 1, Dark = 2 };

ViewerBackground NextBackground(ViewerBackground background);

// What the raster is composited onto in a window of dpi.
Backdrop BackdropFor(ViewerBackground background, int32_t dpi);

// "white", "checkerboard", "dark"; any other name is White.
const char* BackgroundName(ViewerBackground background);
ViewerBackground BackgroundNamed(const char* name);
