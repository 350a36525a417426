// The library's own pixels for a drawing, for the tests of what our patches
// change in them.
#pragma once

#include <lunasvg.h>

#include <cstdint>
#include <string>
#include <vector>

// The premultiplied rows lunasvg draws a document into at width x height;
// empty when it loads or draws nothing.
inline std::vector<uint8_t> LibraryPixels(const std::string& svg, int width, int height) {
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return {};
  lunasvg::Bitmap bitmap = document->renderToBitmap(width, height);
  if (bitmap.isNull()) return {};
  return std::vector<uint8_t>(bitmap.data(), bitmap.data() + bitmap.stride() * bitmap.height());
}

// How many pixels carry any ink (alpha above zero).
inline size_t InkedPixels(const std::vector<uint8_t>& pixels) {
  size_t ink = 0;
  for (size_t i = 3; i < pixels.size(); i += 4) ink += pixels[i] != 0;
  return ink;
}
