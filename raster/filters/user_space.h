// The filtered element's user space as the library's matrix maps it to
// device pixels. Each function does the arithmetic in the library's own
// order (plutovg's matrix code), so regions land on the same pixels as
// the library's own shapes.
#pragma once

#include "lunasvg_hooks/filter_hooks.h"
#include "raster/filters/filter_image.h"

// The box around the mapped corners; a rectangle of negative size maps to
// the library's invalid one (0, 0, -1, -1).
dorpane::HookRect MapRect(const dorpane::HookMatrix& m, const dorpane::HookRect& rect);

void MapPoint(const dorpane::HookMatrix& m, float x, float y, float& outX, float& outY);

// How much a unit along user x (or y) grows on the device.
float XScale(const dorpane::HookMatrix& m);
float YScale(const dorpane::HookMatrix& m);

// From the pixels of an image whose top-left is device (left, top) back to
// user space; identity when the matrix has no inverse.
dorpane::HookMatrix PixelToUser(const dorpane::HookMatrix& m, int32_t left, int32_t top);

// The device pixels `user` touches, relative to (originX, originY).
PixelRect DevicePixels(const dorpane::HookMatrix& m, const dorpane::HookRect& user,
                       int32_t originX, int32_t originY);
