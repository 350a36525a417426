#include "raster/filters/blur.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBoxFactor = 1.87997120597325f;  // 3 * sqrt(2 * pi) / 4

// exp(-x) for x >= 0 from arithmetic alone (no library call), so both
// deliverables build the same kernel: a short series for x / 256, squared
// eight times.
float ExpNegative(float x) {
  const float t = -x / 256.f;
  float value = 1.f + t * (1.f + t * (0.5f + t * (1.f / 6.f + t / 24.f)));
  for (int i = 0; i < 8; ++i) value *= value;
  return value;
}

// Deviations past a million pixels blur like a million (and cost like one).
constexpr float kMaxDeviation = 1e6f;

int32_t BoxWidth(float deviation) {
  return int32_t(std::floor(std::min(deviation, kMaxDeviation) * kBoxFactor + 0.5f));
}

// One pass over `count` pixels `step` bytes apart: out[i] = sum of in[i + k]
// for k in [from, to], divided by the width, rounded.
void BoxPass(const uint8_t* in, uint8_t* out, int32_t count, size_t step, int32_t from,
             int32_t to) {
  const uint32_t width = uint32_t(to - from + 1);
  for (int channel = 0; channel < 4; ++channel) {
    uint32_t sum = 0;
    for (int32_t k = std::max(from, 0); k <= std::min(to, count - 1); ++k) {
      sum += in[size_t(k) * step + channel];
    }
    for (int32_t i = 0; i < count; ++i) {
      out[size_t(i) * step + channel] = uint8_t((sum + width / 2) / width);
      const int32_t leaving = i + from;
      const int32_t entering = i + to + 1;
      if (leaving >= 0 && leaving < count) sum -= in[size_t(leaving) * step + channel];
      if (entering >= 0 && entering < count) sum += in[size_t(entering) * step + channel];
    }
  }
}

// Kernel weights in 1/65536, summing to 65536, for a small deviation.
std::vector<uint32_t> GaussianKernel(float deviation, int32_t reach) {
  std::vector<float> weights(size_t(reach) * 2 + 1);
  float total = 0;
  for (int32_t k = -reach; k <= reach; ++k) {
    weights[size_t(k + reach)] = ExpNegative(float(k * k) / (2.f * deviation * deviation));
    total += weights[size_t(k + reach)];
  }
  std::vector<uint32_t> fixed(weights.size());
  uint32_t assigned = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    fixed[i] = uint32_t(weights[i] / total * 65536.f);
    assigned += fixed[i];
  }
  fixed[size_t(reach)] += 65536 - assigned;
  return fixed;
}

void KernelPass(const uint8_t* in, uint8_t* out, int32_t count, size_t step,
                const std::vector<uint32_t>& kernel) {
  const int32_t reach = int32_t(kernel.size() / 2);
  for (int32_t i = 0; i < count; ++i) {
    for (int channel = 0; channel < 4; ++channel) {
      uint32_t sum = 0;
      for (int32_t k = -reach; k <= reach; ++k) {
        const int32_t at = i + k;
        if (at >= 0 && at < count) sum += kernel[size_t(k + reach)] * in[size_t(at) * step + channel];
      }
      out[size_t(i) * step + channel] = uint8_t((sum + 32768) >> 16);
    }
  }
}

// Blurs every line (a row, or a column) of the image in one direction.
void BlurLines(FilterImage& image, float deviation, bool horizontal) {
  if (!(deviation > 0)) return;
  const int32_t count = horizontal ? image.width : image.height;
  const int32_t lines = horizontal ? image.height : image.width;
  const size_t step = horizontal ? 4 : size_t(image.width) * 4;
  const size_t lineStep = horizontal ? size_t(image.width) * 4 : 4;
  std::vector<uint8_t> scratch(image.pixels.size());
  const int32_t box = BoxWidth(deviation);
  const std::vector<uint32_t> kernel =
      deviation < 2.f ? GaussianKernel(deviation, BlurReach(deviation)) : std::vector<uint32_t>();
  for (int32_t line = 0; line < lines; ++line) {
    uint8_t* pixels = image.pixels.data() + size_t(line) * lineStep;
    uint8_t* spare = scratch.data() + size_t(line) * lineStep;
    if (!kernel.empty()) {
      KernelPass(pixels, spare, count, step, kernel);
    } else {
      const int32_t shift = box % 2 == 0 ? 1 : 0;
      BoxPass(pixels, spare, count, step, -box / 2, box / 2 - shift);
      BoxPass(spare, pixels, count, step, -box / 2 + shift, box / 2);
      BoxPass(pixels, spare, count, step, -box / 2, box / 2);
    }
    for (int32_t i = 0; i < count; ++i) {
      std::copy_n(spare + size_t(i) * step, 4, pixels + size_t(i) * step);
    }
  }
}

}  // namespace

int32_t BlurReach(float deviation) {
  if (!(deviation > 0)) return 0;
  if (deviation < 2.f) return int32_t(std::ceil(deviation * 3.f));
  return BoxWidth(deviation) * 3 / 2 + 1;
}

bool GaussianBlur(FilterImage& image, float deviationX, float deviationY, FilterBudget& budget) {
  const uint64_t pixels = uint64_t(image.width) * uint64_t(image.height);
  const uint64_t reach = uint64_t(BlurReach(deviationX)) + uint64_t(BlurReach(deviationY));
  if (!ChargeBudget(budget, pixels * std::max<uint64_t>(reach, 1))) return false;
  BlurLines(image, deviationX, true);
  BlurLines(image, deviationY, false);
  return true;
}
