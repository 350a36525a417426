// Lattice corners are wrapped to 256 only after stitching has moved them.
// The lattice: 256 gradient vectors per channel and a permutation, drawn
// from the Park-Miller generator seeded by `seed` (its whole part, within
// long's range), repeated to 514 entries so lookups need no wrap. noise2
// blends the four corner gradients with the s-curve; turbulence sums
// octaves of halving weight.
// Everything is double precision arithmetic plus sqrt, floor and ceil,
// which SSE2 gives exactly on both targets.
#include "raster/filters/turbulence.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSize = 0x100;
constexpr int kMask = 0xff;
constexpr int kPerlinOffset = 0x1000;
constexpr long kRandomM = 2147483647;  // 2^31 - 1
constexpr long kRandomA = 16807;
constexpr long kRandomQ = 127773;  // m / a
constexpr long kRandomR = 2836;    // m % a
// An octave adds at most 2^-octave: past 16 nothing reaches a byte, and the
// lattice coordinates (doubled each octave) would leave int's range.
constexpr int32_t kMaxOctaves = 16;
// Lattice coordinates beyond this give no noise (a drawing's absurd numbers).
constexpr double kMaxCoordinate = 1e8;

struct Lattice {
  int selector[kSize + kSize + 2];
  double gradient[4][kSize + kSize + 2][2];
};

struct Stitch {
  int width, height, wrapX, wrapY;
};

long SetupSeed(long seed) {
  if (seed <= 0) seed = -(seed % (kRandomM - 1)) + 1;
  if (seed > kRandomM - 1) seed = kRandomM - 1;
  return seed;
}

long Random(long seed) {
  long result = kRandomA * (seed % kRandomQ) - kRandomR * (seed / kRandomQ);
  if (result <= 0) result += kRandomM;
  return result;
}

void Init(Lattice& lattice, long seed) {
  seed = SetupSeed(seed);
  int i = 0;
  for (int k = 0; k < 4; ++k) {
    for (i = 0; i < kSize; ++i) {
      lattice.selector[i] = i;
      for (int j = 0; j < 2; ++j) {
        seed = Random(seed);
        lattice.gradient[k][i][j] = double((seed % (kSize + kSize)) - kSize) / kSize;
      }
      double* g = lattice.gradient[k][i];
      const double length = std::sqrt(g[0] * g[0] + g[1] * g[1]);
      g[0] /= length;
      g[1] /= length;
    }
  }
  while (--i) {
    const int kept = lattice.selector[i];
    seed = Random(seed);
    const int j = int(seed % kSize);
    lattice.selector[i] = lattice.selector[j];
    lattice.selector[j] = kept;
  }
  for (i = 0; i < kSize + 2; ++i) {
    lattice.selector[kSize + i] = lattice.selector[i];
    for (int k = 0; k < 4; ++k) {
      for (int j = 0; j < 2; ++j) lattice.gradient[k][kSize + i][j] = lattice.gradient[k][i][j];
    }
  }
}

double SCurve(double t) { return t * t * (3. - 2. * t); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }

double Noise2(const Lattice& lattice, int channel, const double vec[2], const Stitch* stitch) {
  if (!(std::fabs(vec[0]) < kMaxCoordinate && std::fabs(vec[1]) < kMaxCoordinate)) return 0;
  double t = vec[0] + kPerlinOffset;
  int bx0 = int(t);
  int bx1 = bx0 + 1;
  const double rx0 = t - double(int(t));
  const double rx1 = rx0 - 1.0;
  t = vec[1] + kPerlinOffset;
  int by0 = int(t);
  int by1 = by0 + 1;
  const double ry0 = t - double(int(t));
  const double ry1 = ry0 - 1.0;
  if (stitch != nullptr) {
    if (bx0 >= stitch->wrapX) bx0 -= stitch->width;
    if (bx1 >= stitch->wrapX) bx1 -= stitch->width;
    if (by0 >= stitch->wrapY) by0 -= stitch->height;
    if (by1 >= stitch->wrapY) by1 -= stitch->height;
  }
  bx0 &= kMask;
  bx1 &= kMask;
  by0 &= kMask;
  by1 &= kMask;
  const int i = lattice.selector[bx0];
  const int j = lattice.selector[bx1];
  const double* g = lattice.gradient[channel][lattice.selector[i + by0]];
  const double sx = SCurve(rx0), sy = SCurve(ry0);
  double u = rx0 * g[0] + ry0 * g[1];
  g = lattice.gradient[channel][lattice.selector[j + by0]];
  double v = rx1 * g[0] + ry0 * g[1];
  const double a = Lerp(sx, u, v);
  g = lattice.gradient[channel][lattice.selector[i + by1]];
  u = rx0 * g[0] + ry1 * g[1];
  g = lattice.gradient[channel][lattice.selector[j + by1]];
  v = rx1 * g[0] + ry1 * g[1];
  const double b = Lerp(sx, u, v);
  return Lerp(sy, a, b);
}

// Frequencies moved to fit a whole number of periods into the tile.
double StitchedFrequency(double frequency, double tileSide) {
  if (frequency == 0) return frequency;
  const double low = std::floor(tileSide * frequency) / tileSide;
  const double high = std::ceil(tileSide * frequency) / tileSide;
  return frequency / low < high / frequency ? low : high;
}

double Sum(const Lattice& lattice, int channel, double x, double y, const Turbulence& t) {
  double frequencyX = t.baseFrequencyX, frequencyY = t.baseFrequencyY;
  Stitch stitch{};
  const Stitch* stitching = nullptr;
  const double reach = (std::fabs(t.tile[0]) + t.tile[2]) * frequencyX +
                      (std::fabs(t.tile[1]) + t.tile[3]) * frequencyY;
  if (t.stitchTiles && t.tile[2] > 0 && t.tile[3] > 0 && reach < kMaxCoordinate / 65536) {
    frequencyX = StitchedFrequency(frequencyX, t.tile[2]);
    frequencyY = StitchedFrequency(frequencyY, t.tile[3]);
    stitch.width = int(t.tile[2] * frequencyX + 0.5);
    stitch.wrapX = int(t.tile[0] * frequencyX + kPerlinOffset + stitch.width);
    stitch.height = int(t.tile[3] * frequencyY + 0.5);
    stitch.wrapY = int(t.tile[1] * frequencyY + kPerlinOffset + stitch.height);
    stitching = &stitch;
  }
  double sum = 0;
  double vec[2] = {x * frequencyX, y * frequencyY};
  double ratio = 1;
  for (int32_t octave = 0; octave < std::min(t.octaves, kMaxOctaves); ++octave) {
    const double noise = Noise2(lattice, channel, vec, stitching);
    sum += (t.fractalNoise ? noise : std::fabs(noise)) / ratio;
    vec[0] *= 2;
    vec[1] *= 2;
    ratio *= 2;
    if (stitching != nullptr) {
      stitch.width *= 2;
      stitch.wrapX = 2 * stitch.wrapX - kPerlinOffset;
      stitch.height *= 2;
      stitch.wrapY = 2 * stitch.wrapY - kPerlinOffset;
    }
  }
  return sum;
}

}  // namespace

bool TurbulenceImage(int32_t width, int32_t height, const Turbulence& t, FilterImage& out,
                     FilterBudget& budget) {
  const uint64_t octaves = uint64_t(std::clamp(t.octaves, 1, kMaxOctaves));
  // Four channels of gradient noise per octave, in floats: 34 pixel
  // operations an octave.
  if (!ChargeBudget(budget, uint64_t(width) * uint64_t(height) * octaves * 34)) return false;
  Lattice lattice;
  // A drawing may write any seed: held to what the generator takes, not a
  // number as 0.
  const double seed = t.seed == t.seed ? std::clamp(std::trunc(t.seed), -2147483647.0, 2147483647.0)
                                       : 0.0;
  Init(lattice, long(seed));
  out = BlankImage(width, height);
  const auto& m = t.pixelToUser;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double userX = m[0] * x + m[2] * y + m[4];
      const double userY = m[1] * x + m[3] * y + m[5];
      double rgba[4];
      for (int channel = 0; channel < 4; ++channel) {
        const double sum = Sum(lattice, channel, userX, userY, t);
        const double value = t.fractalNoise ? (sum * 255 + 255) / 2 : sum * 255;
        rgba[channel] = std::clamp(value, 0.0, 255.0);
      }
      uint8_t* p = &out.pixels[(size_t(y) * width + size_t(x)) * 4];
      const double alpha = std::floor(rgba[3] + 0.5);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::floor(rgba[c] * alpha / 255 + 0.5));
      p[3] = uint8_t(alpha);
    }
  }
  return true;
}
