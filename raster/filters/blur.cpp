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

// An image seen as `count` lines of `lanes` bytes, `stride` bytes apart,
// blurred along the lines, and `groups` such sets `groupStep` bytes apart.
// Across the rows (a vertical blur) every column moves at once, so each step
// reads whole rows in order; along a row, each row is a group of 4 lanes.
struct Lines {
  int32_t count;
  size_t stride;
  size_t lanes;
  int32_t groups;
  size_t groupStep;
};

Lines LinesOf(const FilterImage& image, bool horizontal) {
  const size_t row = size_t(image.width) * 4;
  if (horizontal) return {image.width, 4, 4, image.height, row};
  return {image.height, row, row, 1, 0};
}

// The passes' lane count: known when compiled for a row's 4 channels, so
// that loop unrolls; the lines' own for whole rows, a loop that vectorises.
template <size_t kLanes>
size_t LaneCount(const Lines& lines) {
  return kLanes != 0 ? kLanes : lines.lanes;
}

// (n + width / 2) / width rounded down, for n below 256 x width, without a
// division per value. Below 2^14 in floats: (n + 1/2) x (1 / width) is off
// by less than 2^-15, and the half keeps it at least 1 / (2 width) away from
// the next integer. Wider boxes multiply by floor(2^52 / width) + 1 instead:
// off by less than 1 / width, which is exact below 2^22 (a box is at most
// 1.9 million wide).
constexpr uint32_t kSmallBoxLimit = 1u << 14;

struct BoxDivisor {
  explicit BoxDivisor(uint32_t width)
      : half(width / 2), inverse(1.f / float(width)),
        reciprocal((uint64_t(1) << 52) / width + 1) {}
  uint32_t half;
  float inverse;
  uint64_t reciprocal;
};

struct SmallQuotient {
  uint8_t operator()(uint32_t sum, const BoxDivisor& d) const {
    return uint8_t(int32_t((float(sum + d.half) + 0.5f) * d.inverse));
  }
};

struct LargeQuotient {
  uint8_t operator()(uint32_t sum, const BoxDivisor& d) const {
    return uint8_t((uint64_t(sum + d.half) * d.reciprocal) >> 52);
  }
};

const uint8_t* LineAt(const uint8_t* in, const Lines& lines, int32_t index, const uint8_t* zero) {
  return index >= 0 && index < lines.count ? in + size_t(index) * lines.stride : zero;
}

// One box pass: out line i = sum of in lines i + k for k in [from, to],
// divided by the width, rounded; lines beyond the image count as zero.
template <size_t kLanes, typename Quotient>
void BoxPass(const uint8_t* in, uint8_t* out, const Lines& lines, int32_t from, int32_t to,
             std::vector<uint32_t>& sumStore, const std::vector<uint8_t>& zeroLine) {
  const size_t lanes = LaneCount<kLanes>(lines);
  const BoxDivisor divisor(uint32_t(to - from + 1));
  const Quotient quotient;
  sumStore.assign(lanes, 0);
  uint32_t* __restrict sums = sumStore.data();
  for (int32_t k = std::max(from, 0); k <= std::min(to, lines.count - 1); ++k) {
    const uint8_t* __restrict line = in + size_t(k) * lines.stride;
    for (size_t lane = 0; lane < lanes; ++lane) sums[lane] += line[lane];
  }
  for (int32_t i = 0; i < lines.count; ++i) {
    uint8_t* __restrict line = out + size_t(i) * lines.stride;
    const uint8_t* __restrict leaving = LineAt(in, lines, i + from, zeroLine.data());
    const uint8_t* __restrict entering = LineAt(in, lines, i + to + 1, zeroLine.data());
    for (size_t lane = 0; lane < lanes; ++lane) {
      const uint32_t sum = sums[lane];
      line[lane] = quotient(sum, divisor);
      sums[lane] = sum + entering[lane] - leaving[lane];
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

template <size_t kLanes>
void KernelPass(const uint8_t* in, uint8_t* out, const Lines& lines,
                const std::vector<uint32_t>& kernel, std::vector<uint32_t>& sumStore) {
  const size_t lanes = LaneCount<kLanes>(lines);
  const int32_t reach = int32_t(kernel.size() / 2);
  sumStore.resize(lanes);
  uint32_t* __restrict sums = sumStore.data();
  for (int32_t i = 0; i < lines.count; ++i) {
    std::fill_n(sums, lanes, 0u);
    for (int32_t k = std::max(-reach, -i); k <= std::min(reach, lines.count - 1 - i); ++k) {
      const uint8_t* __restrict line = in + size_t(i + k) * lines.stride;
      const uint32_t weight = kernel[size_t(k + reach)];
      for (size_t lane = 0; lane < lanes; ++lane) sums[lane] += weight * line[lane];
    }
    uint8_t* __restrict line = out + size_t(i) * lines.stride;
    for (size_t lane = 0; lane < lanes; ++lane) line[lane] = uint8_t((sums[lane] + 32768) >> 16);
  }
}

// Blurs every line (a row, or a column) of the image in one direction.
template <size_t kLanes>
void BlurLines(FilterImage& image, float deviation, const Lines& lines) {
  std::vector<uint8_t> scratch(image.pixels.size());
  std::vector<uint32_t> sums;
  const auto each = [&](const std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                        const auto& pass) {
    for (int32_t group = 0; group < lines.groups; ++group) {
      const size_t at = size_t(group) * lines.groupStep;
      pass(in.data() + at, out.data() + at);
    }
  };
  if (deviation < 2.f) {
    const std::vector<uint32_t> kernel = GaussianKernel(deviation, BlurReach(deviation));
    each(image.pixels, scratch, [&](const uint8_t* in, uint8_t* out) {
      KernelPass<kLanes>(in, out, lines, kernel, sums);
    });
  } else {
    const int32_t box = BoxWidth(deviation);
    const int32_t shift = box % 2 == 0 ? 1 : 0;
    const std::vector<uint8_t> zero(LaneCount<kLanes>(lines));
    // The widest of the three boxes is box + 1.
    const bool small = uint32_t(box + 1) < kSmallBoxLimit;
    const auto boxPass = [&](int32_t from, int32_t to) {
      return [&, from, to](const uint8_t* in, uint8_t* out) {
        if (small) {
          BoxPass<kLanes, SmallQuotient>(in, out, lines, from, to, sums, zero);
        } else {
          BoxPass<kLanes, LargeQuotient>(in, out, lines, from, to, sums, zero);
        }
      };
    };
    each(image.pixels, scratch, boxPass(-box / 2, box / 2 - shift));
    each(scratch, image.pixels, boxPass(-box / 2 + shift, box / 2));
    each(image.pixels, scratch, boxPass(-box / 2, box / 2));
  }
  image.pixels.swap(scratch);
}

void BlurDirection(FilterImage& image, float deviation, bool horizontal) {
  if (!(deviation > 0)) return;
  if (horizontal) {
    BlurLines<4>(image, deviation, LinesOf(image, true));
  } else {
    BlurLines<0>(image, deviation, LinesOf(image, false));
  }
}

// Pixel operations of one direction over `count` pixels in each of `lines`
// lines: the sampled kernel's taps per pixel, or three box passes that each
// visit every pixel (three operations: four channels summed, divided and
// stored) and first sum up to a box's width per line.
uint64_t DirectionCost(int32_t count, int32_t lines, float deviation) {
  if (!(deviation > 0)) return 0;
  const uint64_t pixels = uint64_t(count) * uint64_t(lines);
  if (deviation < 2.f) return pixels * uint64_t(2 * BlurReach(deviation) + 1);
  const uint64_t seed = uint64_t(std::min(BoxWidth(deviation) + 1, count));
  return 9 * (pixels + uint64_t(lines) * seed);
}

}  // namespace

int32_t BlurReach(float deviation) {
  if (!(deviation > 0)) return 0;
  if (deviation < 2.f) return int32_t(std::ceil(deviation * 3.f));
  return BoxWidth(deviation) * 3 / 2 + 1;
}

uint64_t BlurCost(int32_t width, int32_t height, float deviationX, float deviationY) {
  return uint64_t(width) * uint64_t(height) + DirectionCost(width, height, deviationX) +
         DirectionCost(height, width, deviationY);
}

bool GaussianBlur(FilterImage& image, float deviationX, float deviationY, FilterBudget& budget) {
  if (!ChargeBudget(budget, BlurCost(image.width, image.height, deviationX, deviationY))) {
    return false;
  }
  BlurDirection(image, deviationX, true);
  BlurDirection(image, deviationY, false);
  return true;
}
