/*
 * Carries points and rectangles between user space and device pixels through an affine matrix.
 * MapRect sends corners through MapPoint, DevicePixels rounds the resulting box outwards, and
 * PixelToUser goes the opposite way.
 */
#include "raster/filters/user_space.h"

#include <cmath>

using dorpane::HookMatrix;
using dorpane::HookRect;

HookRect MapRect(const HookMatrix& m, const HookRect& rect) {
  if (rect.width < 0 || rect.height < 0) return {0, 0, -1, -1};
  const float xs[4] = {rect.x, rect.x + rect.width, rect.x + rect.width, rect.x};
  const float ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
  float left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 0; i < 4; ++i) {
    float x = 0, y = 0;
    MapPoint(m, xs[i], ys[i], x, y);
    // The first corner seeds all four bounds; otherwise the initial zeros would stretch a box
    // lying away from the origin.
    if (i == 0 || x < left) left = x;
    if (i == 0 || x > right) right = x;
    if (i == 0 || y < top) top = y;
    if (i == 0 || y > bottom) bottom = y;
  }
  return {left, top, right - left, bottom - top};
}

void MapPoint(const HookMatrix& m, float x, float y, float& outX, float& outY) {
  outX = x * m.a + y * m.c + m.e;
  outY = x * m.b + y * m.d + m.f;
}

// The length of the mapped unit x vector, so rotation does not change it: a = 3, b = 4 gives 5.
float XScale(const HookMatrix& m) { return std::sqrt(m.a * m.a + m.b * m.b); }

float YScale(const HookMatrix& m) { return std::sqrt(m.c * m.c + m.d * m.d); }

HookMatrix PixelToUser(const HookMatrix& m, int32_t left, int32_t top) {
  const float determinant = m.a * m.d - m.b * m.c;
  HookMatrix inverse;
  if (determinant != 0.f) {
    const float scale = 1.f / determinant;
    inverse = {m.d * scale, -(m.b * scale), -(m.c * scale), m.a * scale,
               (m.c * m.f - m.d * m.e) * scale, (m.b * m.e - m.a * m.f) * scale};
  }
  // plutovg_matrix_multiply(translation, inverse), term by term.
  const HookMatrix t = {1, 0, 0, 1, float(left), float(top)};
  // The translation applies first: with m scaling by 2 and left = 10, pixel x = 4 becomes 14, then
  // 7.
  return {t.a * inverse.a + t.b * inverse.c, t.a * inverse.b + t.b * inverse.d,
          t.c * inverse.a + t.d * inverse.c, t.c * inverse.b + t.d * inverse.d,
          t.e * inverse.a + t.f * inverse.c + inverse.e,
          t.e * inverse.b + t.f * inverse.d + inverse.f};
}

PixelRect DevicePixels(const HookMatrix& m, const HookRect& user, int32_t originX,
                       int32_t originY) {
  const HookRect device = MapRect(m, user);
  // Partly covered pixels count: x = 2.3 and width 4 span 2 to 7 before the origin is subtracted.
  // A negative-sized rectangle ends with right below left, an empty area.
  return {int32_t(std::floor(device.x)) - originX, int32_t(std::floor(device.y)) - originY,
          int32_t(std::ceil(device.x + device.width)) - originX,
          int32_t(std::ceil(device.y + device.height)) - originY};
}
