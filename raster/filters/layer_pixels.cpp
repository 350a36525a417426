/*
 * Copies pixels between ARGB words and RGBA bytes, changing only the channel order; values stay
 * premultiplied. Layer rows are found by stride, image rows are packed.
 */
#include "raster/filters/layer_pixels.h"

#include <cstring>

FilterImage ReadLayer(const dorpane::LayerPixels& layer, const PixelRect& area) {
  FilterImage image = BlankImage(area.right - area.left, area.bottom - area.top);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = layer.data + size_t(area.top + y) * size_t(layer.stride);
    uint8_t* out = &image.pixels[size_t(y) * image.width * 4];
    for (int32_t x = 0; x < image.width; ++x) {
      uint32_t argb = 0;
      // memcpy avoids needing an aligned address. The word 0x80402010 comes out as bytes 40, 20,
      // 10, 80 in hex.
      std::memcpy(&argb, row + size_t(area.left + x) * 4, 4);
      out[x * 4] = uint8_t(argb >> 16);
      out[x * 4 + 1] = uint8_t(argb >> 8);
      out[x * 4 + 2] = uint8_t(argb);
      out[x * 4 + 3] = uint8_t(argb >> 24);
    }
  }
  return image;
}

void WriteLayer(const dorpane::LayerPixels& layer, const PixelRect& area, const FilterImage& image) {
  // Both limits are needed: neither image nor area may be overrun when their sizes differ.
  for (int32_t y = 0; y < image.height && y < area.bottom - area.top; ++y) {
    uint8_t* row = layer.data + size_t(area.top + y) * size_t(layer.stride);
    const uint8_t* in = &image.pixels[size_t(y) * image.width * 4];
    for (int32_t x = 0; x < image.width && x < area.right - area.left; ++x) {
      const uint32_t argb = uint32_t(in[x * 4 + 3]) << 24 | uint32_t(in[x * 4]) << 16 |
                            uint32_t(in[x * 4 + 1]) << 8 | in[x * 4 + 2];
      std::memcpy(row + size_t(area.left + x) * 4, &argb, 4);
    }
  }
}

void ClearLayer(const dorpane::LayerPixels& layer) {
  // Clears whole strides, so bytes past the width are zeroed too.
  std::memset(layer.data, 0, size_t(layer.stride) * size_t(layer.height));
}
