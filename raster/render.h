// The DIB section that a render's rows become: the one Windows object both
// the renderer client and the viewer need from the raster glue.
#pragma once

#include <windows.h>

#include <cstdint>

// A top-down 24-bit DIB section of width x height, on the section memory's
// bytes from offset 0 when memory is given, else on memory of its own; its
// rows start at *pixels. Null when it cannot be made.
HBITMAP CreateBgrSection(int32_t width, int32_t height, HANDLE memory, void** pixels);
