// The library's own drawing of a whole document into a width x height
// raster, placed there as the pipeline places it (PlaceDocument),
// premultiplied: what the pipeline's rows are made from, for tests and tools
// that check the rows against the library.
#pragma once

#include <lunasvg.h>

#include <cstdint>

#include "raster/document_load.h"

inline lunasvg::Bitmap PlacedDrawing(const lunasvg::Document& document, int32_t width,
                                     int32_t height) {
  lunasvg::Bitmap bitmap(width, height);
  if (bitmap.isNull()) return bitmap;
  bitmap.clear(0);
  const Placement place = PlaceDocument(document, width, height);
  document.render(bitmap, lunasvg::Matrix(place.scaleX, 0, 0, place.scaleY, place.x, place.y));
  return bitmap;
}
