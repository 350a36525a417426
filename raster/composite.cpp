#include "raster/composite.h"

namespace {

inline uint8_t OverWhite(uint32_t colour, uint32_t alpha, uint32_t whiteShare) {
  return static_cast<uint8_t>(DivideBy255(alpha * colour + whiteShare));
}

void CompositeRow(const uint8_t* rgba, int32_t width, uint8_t* bgr) {
  for (int32_t x = 0; x < width; ++x, rgba += 4, bgr += 3) {
    const uint32_t alpha = rgba[3];
    const uint32_t whiteShare = 255 * (255 - alpha);
    bgr[0] = OverWhite(rgba[2], alpha, whiteShare);
    bgr[1] = OverWhite(rgba[1], alpha, whiteShare);
    bgr[2] = OverWhite(rgba[0], alpha, whiteShare);
  }
}

}  // namespace

void CompositeOntoWhite(const uint8_t* rgba, size_t rgbaStride, int32_t width, int32_t height,
                        uint8_t* bgr, size_t bgrStride) {
  for (int32_t y = 0; y < height; ++y, rgba += rgbaStride, bgr += bgrStride) {
    CompositeRow(rgba, width, bgr);
  }
}
