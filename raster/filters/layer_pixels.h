// Between the library's layers (premultiplied ARGB words) and the engine's
// images (premultiplied RGBA bytes). Areas are in the layer's own pixels
// and must lie inside it.
#pragma once

#include "lunasvg_hooks/filter_hooks.h"
#include "raster/filters/filter_image.h"

FilterImage ReadLayer(const dorpane::LayerPixels& layer, const PixelRect& area);

// Writes as much of `image` as fits in `area`.
void WriteLayer(const dorpane::LayerPixels& layer, const PixelRect& area, const FilterImage& image);

void ClearLayer(const dorpane::LayerPixels& layer);
