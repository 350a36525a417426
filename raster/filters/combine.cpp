// Colour arithmetic on premultiplied bytes; blend modes work on the straight
// colours in [0, 1] the W3C compositing formulas use, then premultiply again
// with rounding.
#include "raster/filters/combine.h"

#include <algorithm>
#include <cmath>

namespace {

// Adding 127 before dividing rounds to the nearest step: 25400 / 255 is 99.6 and gives 100. The
// value may be at most about 255 x 255, or the result no longer fits the byte.
uint8_t RoundedDivideBy255(uint32_t value) { return uint8_t((value + 127) / 255); }

float SeparableBlend(BlendMode mode, float backdrop, float source) {
  switch (mode) {
    case BlendMode::Multiply: return backdrop * source;
    case BlendMode::Screen: return backdrop + source - backdrop * source;
    // Hard light with its arguments swapped, so the backdrop decides between multiply and screen:
    // backdrop 0.25 over source 0.5 gives 0.5 * (2 * 0.25) = 0.25.
    case BlendMode::Overlay: return SeparableBlend(BlendMode::HardLight, source, backdrop);
    case BlendMode::Darken: return std::min(backdrop, source);
    case BlendMode::Lighten: return std::max(backdrop, source);
    case BlendMode::ColorDodge:
      // The order of the two tests matters: a black backdrop stays black even under a white
      // source, and a source of 1 returns before the division by 1 - source.
      if (backdrop == 0) return 0;
      return source >= 1 ? 1 : std::min(1.f, backdrop / (1 - source));
    case BlendMode::ColorBurn:
      if (backdrop >= 1) return 1;
      return source <= 0 ? 0 : 1 - std::min(1.f, (1 - backdrop) / source);
    case BlendMode::HardLight:
      return source <= 0.5f ? SeparableBlend(BlendMode::Multiply, backdrop, 2 * source)
                            : SeparableBlend(BlendMode::Screen, backdrop, 2 * source - 1);
    case BlendMode::SoftLight: {
      if (source <= 0.5f) return backdrop - (1 - 2 * source) * backdrop * (1 - backdrop);
      // The two curves meet at 0.25, where both give 0.5, so there is no step in the tone.
      const float d = backdrop <= 0.25f ? ((16 * backdrop - 12) * backdrop + 4) * backdrop
                                        : std::sqrt(backdrop);
      return backdrop + (2 * source - 1) * (d - backdrop);
    }
    case BlendMode::Difference: return std::fabs(backdrop - source);
    case BlendMode::Exclusion: return backdrop + source - 2 * backdrop * source;
    default: break;
  }
  // A mode without a case above yields the source colour unchanged.
  return source;
}

using Rgb = std::array<float, 3>;

float Luminosity(const Rgb& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

// Moves a colour pushed out of [0, 1] back in along the line to its grey,
// keeping its luminosity.
Rgb ClipToGamut(Rgb c) {
  // Luminosity and extremes are taken once, before the loop changes c, so the channels all shrink
  // towards the same grey by the same factor. For (1.2, 0.4, 0.4) the luminosity is 0.64 and the
  // factor 0.36 / 0.56, which gives about (1, 0.49, 0.49). The tests on the differences keep the
  // divisors above zero.
  const float l = Luminosity(c);
  const float low = std::min({c[0], c[1], c[2]}), high = std::max({c[0], c[1], c[2]});
  for (float& v : c) {
    if (low < 0 && l - low > 0) v = l + (v - l) * l / (l - low);
    if (high > 1 && high - l > 0) v = l + (v - l) * (1 - l) / (high - l);
  }
  return c;
}

Rgb WithLuminosity(Rgb c, float l) {
  // The luminosity weights add up to 1, so adding d to each channel raises the luminosity by
  // exactly d; clipping afterwards keeps it.
  const float d = l - Luminosity(c);
  for (float& v : c) v += d;
  return ClipToGamut(c);
}

float Saturation(const Rgb& c) {
  return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// The colour's hue at saturation s: its largest channel s, its smallest 0,
// the middle one where it lay between them.
Rgb WithSaturation(const Rgb& c, float s) {
  const float low = std::min({c[0], c[1], c[2]}), high = std::max({c[0], c[1], c[2]});
  Rgb out{};
  // (0.2, 0.5, 0.8) at saturation 0.3 becomes (0, 0.15, 0.3). A grey has no hue to stretch and
  // becomes black, which also avoids dividing by zero.
  for (size_t i = 0; i < 3; ++i) out[i] = high > low ? (c[i] - low) * s / (high - low) : 0.f;
  return out;
}

// hue, saturation, color and luminosity mix the whole colour, not each
// channel by itself.
bool NonSeparable(BlendMode mode) {
  return mode == BlendMode::Hue || mode == BlendMode::Saturation || mode == BlendMode::Color ||
         mode == BlendMode::Luminosity;
}

Rgb NonSeparableBlend(BlendMode mode, const Rgb& backdrop, const Rgb& source) {
  switch (mode) {
    case BlendMode::Hue:
      // Saturation is set first because doing so changes the luminosity, which therefore has to be
      // set last.
      return WithLuminosity(WithSaturation(source, Saturation(backdrop)), Luminosity(backdrop));
    case BlendMode::Saturation:
      return WithLuminosity(WithSaturation(backdrop, Saturation(source)), Luminosity(backdrop));
    case BlendMode::Color: return WithLuminosity(source, Luminosity(backdrop));
    default: return WithLuminosity(backdrop, Luminosity(source));
  }
}

// The blend of the straight colours of two premultiplied pixels.
Rgb Blend(BlendMode mode, const uint8_t* top, float as, const uint8_t* bottom, float ab) {
  // Both alphas must be above zero, as they are divisors here; BlendImages calls this only then. A
  // byte of 64 under alpha 128 / 255 is a straight 0.5.
  Rgb s{}, b{};
  for (size_t c = 0; c < 3; ++c) {
    s[c] = top[c] / 255.f / as;
    b[c] = bottom[c] / 255.f / ab;
  }
  if (NonSeparable(mode)) return NonSeparableBlend(mode, b, s);
  Rgb out{};
  for (size_t c = 0; c < 3; ++c) out[c] = SeparableBlend(mode, b[c], s[c]);
  return out;
}

// Pixel operations per pixel and input: the blend and arithmetic formulas
// work on floats per channel.
constexpr uint64_t kInputCost = 5;

bool Prepare(int32_t width, int32_t height, size_t inputs, FilterImage& out,
             FilterBudget& budget) {
  // The charge comes before the allocation, so a refusal leaves out as it was. An empty input list
  // still pays for one input, since the blank image has to be made. On success out is replaced
  // before the callers read their inputs, so it must not be one of them.
  if (!ChargeBudget(budget, uint64_t(width) * uint64_t(height) * kInputCost *
                                std::max<size_t>(inputs, 1))) {
    return false;
  }
  out = BlankImage(width, height);
  return true;
}

}  // namespace

bool OffsetImage(const FilterImage& in, int32_t dx, int32_t dy, FilterImage& out,
                 FilterBudget& budget) {
  if (!Prepare(in.width, in.height, 1, out, budget)) return false;
  for (int32_t y = 0; y < in.height; ++y) {
    // Works backwards from each output pixel to the one it came from: with dx = 3, column 5 reads
    // column 2, and columns 0 to 2 keep their blank value. The 64-bit subtraction cannot overflow,
    // however large the offset.
    const int64_t fromY = int64_t(y) - dy;
    if (fromY < 0 || fromY >= in.height) continue;
    for (int32_t x = 0; x < in.width; ++x) {
      const int64_t fromX = int64_t(x) - dx;
      if (fromX < 0 || fromX >= in.width) continue;
      std::copy_n(&in.pixels[(size_t(fromY) * in.width + size_t(fromX)) * 4], 4,
                  &out.pixels[(size_t(y) * in.width + x) * 4]);
    }
  }
  return true;
}

bool FloodImage(int32_t width, int32_t height, const std::array<uint8_t, 4>& premultiplied,
                FilterImage& out, FilterBudget& budget) {
  if (!Prepare(width, height, 1, out, budget)) return false;
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    // The bytes are copied as given, so the caller has to premultiply the colour.
    std::copy(premultiplied.begin(), premultiplied.end(), &out.pixels[i]);
  }
  return true;
}

bool BlendImages(const FilterImage& top, const FilterImage& bottom, BlendMode mode,
                 FilterImage& out, FilterBudget& budget) {
  if (!Prepare(top.width, top.height, 2, out, budget)) return false;
  // One index walks all three images, so bottom must have the same size as top.
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    const float as = top.pixels[i + 3] / 255.f;
    const float ab = bottom.pixels[i + 3] / 255.f;
    // Coverage of the union: two half-transparent pixels give 0.5 + 0.5 - 0.25 = 0.75.
    const float alpha = as + ab - as * ab;
    const Rgb mixed = as > 0 && ab > 0 ? Blend(mode, &top.pixels[i], as, &bottom.pixels[i], ab)
                                       : Rgb{};
    for (size_t c = 0; c < 3; ++c) {
      const float s = top.pixels[i + c] / 255.f;
      const float b = bottom.pixels[i + c] / 255.f;
      const float blended = mixed[c] * as * ab;
      // Sums the part only the top covers, the part only the bottom covers and the blended
      // overlap; s and b are already premultiplied, mixed is not. The cap at alpha stops float
      // error from making a colour exceed its alpha, which would break the premultiplied form.
      out.pixels[i + c] = UnitToByte(std::min(alpha, (1 - ab) * s + (1 - as) * b + blended));
    }
    out.pixels[i + 3] = UnitToByte(alpha);
  }
  return true;
}

bool CompositeImages(const FilterImage& first, const FilterImage& second, CompositeOperator op,
                     const std::array<float, 4>& k, FilterImage& out, FilterBudget& budget) {
  if (!Prepare(first.width, first.height, 2, out, budget)) return false;
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    const uint8_t* a = &first.pixels[i];
    const uint8_t* b = &second.pixels[i];
    uint8_t* o = &out.pixels[i];
    if (op == CompositeOperator::Arithmetic) {
      float result[4];
      for (int c = 0; c < 4; ++c) {
        const float i1 = a[c] / 255.f, i2 = b[c] / 255.f;
        result[c] = std::clamp(k[0] * i1 * i2 + k[1] * i1 + k[2] * i2 + k[3], 0.f, 1.f);
      }
      // The formula runs on each channel separately, so a colour can come out above its alpha:
      // with k = (0, 1, -1, 0), colours 0.5 and 0.1 give 0.4 while alphas 0.8 and 0.7 give 0.1.
      // The colour is then cut to 0.1.
      for (int c = 0; c < 4; ++c) o[c] = UnitToByte(c < 3 ? std::min(result[c], result[3]) : result[3]);
      continue;
    }
    // Fa and Fb of the Porter-Duff operators, in 1/255 steps.
    uint32_t fa = 255, fb = 255u - a[3];
    // The starting factors are those of source-over, and a case changes only what differs. Under
    // Xor, two opaque pixels get 0 and 0 and vanish; two of alpha 128 get 127 each and end at
    // alpha 127.
    switch (op) {
      case CompositeOperator::In: fa = b[3]; fb = 0; break;
      case CompositeOperator::Out: fa = 255u - b[3]; fb = 0; break;
      case CompositeOperator::Atop: fa = b[3]; break;
      case CompositeOperator::Xor: fa = 255u - b[3]; break;
      default: break;
    }
    for (int c = 0; c < 4; ++c) {
      o[c] = uint8_t(std::min<uint32_t>(255, RoundedDivideBy255(a[c] * fa + b[c] * fb)));
    }
  }
  return true;
}

bool MergeImages(const std::vector<const FilterImage*>& layers, int32_t width, int32_t height,
                 FilterImage& out, FilterBudget& budget) {
  if (!Prepare(width, height, layers.size(), out, budget)) return false;
  // Layers are painted in list order, the first lowest, and each needs at least as many pixels as
  // out. An empty list leaves the blank image.
  for (const FilterImage* layer : layers) {
    for (size_t i = 0; i < out.pixels.size(); i += 4) {
      const uint32_t keep = 255u - layer->pixels[i + 3];
      for (int c = 0; c < 4; ++c) {
        // The sum fits a byte because a premultiplied colour is at most its alpha and the rest at
        // most keep: 100 at alpha 128 over 200 gives 100 + 100 = 200.
        out.pixels[i + c] =
            uint8_t(layer->pixels[i + c] + RoundedDivideBy255(out.pixels[i + c] * keep));
      }
    }
  }
  return true;
}
