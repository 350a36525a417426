// The surface normal at a pixel is (-surfaceScale * dA/dx, -surfaceScale *
// dA/dy, 1), the derivatives from the 3 x 3 Sobel kernels divided by 4. The
// light vector L points from the surface to the light; diffuse light is
// kd * (N . L) * colour, specular ks * (N . H)^exponent * colour with H the
// half-way vector of L and the eye at +z.
#include "raster/filters/lighting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.f;

struct Vector {
  float x, y, z;
};

Vector Normalized(Vector v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0 ? Vector{v.x / length, v.y / length, v.z / length} : Vector{0, 0, 0};
}

float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float AlphaAt(const FilterImage& image, int32_t x, int32_t y) {
  x = std::clamp(x, 0, image.width - 1);
  y = std::clamp(y, 0, image.height - 1);
  return image.pixels[(size_t(y) * image.width + size_t(x)) * 4 + 3] / 255.f;
}

Vector Normal(const FilterImage& image, int32_t x, int32_t y, float surfaceScale) {
  auto a = [&](int dx, int dy) { return AlphaAt(image, x + dx, y + dy); };
  const float dx = (a(1, -1) + 2 * a(1, 0) + a(1, 1)) - (a(-1, -1) + 2 * a(-1, 0) + a(-1, 1));
  const float dy = (a(-1, 1) + 2 * a(0, 1) + a(1, 1)) - (a(-1, -1) + 2 * a(0, -1) + a(1, -1));
  return Normalized({-surfaceScale * dx / 4.f, -surfaceScale * dy / 4.f, 1.f});
}

// The light's direction from the surface point and its colour there.
Vector ToLight(const LightSource& light, float x, float y, float z) {
  if (light.type == LightSource::Type::Distant) {
    const float azimuth = light.azimuth * kDegrees, elevation = light.elevation * kDegrees;
    return {std::cos(azimuth) * std::cos(elevation), std::sin(azimuth) * std::cos(elevation),
            std::sin(elevation)};
  }
  return Normalized({light.x - x, light.y - y, light.z - z});
}

float SpotFactor(const LightSource& light, const Vector& toLight) {
  if (light.type != LightSource::Type::Spot) return 1;
  const Vector axis = Normalized(
      {light.pointsAtX - light.x, light.pointsAtY - light.y, light.pointsAtZ - light.z});
  const float cosine = -Dot(toLight, axis);
  if (cosine <= 0) return 0;
  if (light.coneLimited && cosine < std::cos(light.coneAngle * kDegrees)) return 0;
  return std::pow(cosine, light.spotExponent);
}

}  // namespace

bool LightImage(FilterImage& image, const Lighting& lighting, FilterBudget& budget) {
  // A Sobel normal of nine taps, a light vector, a square root or two and
  // perhaps pow, in floats: 27 pixel operations.
  if (!ChargeBudget(budget, uint64_t(image.width) * uint64_t(image.height) * 27)) return false;
  FilterImage lit = BlankImage(image.width, image.height);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const Vector normal = Normal(image, x, y, lighting.surfaceScale);
      const float height = lighting.surfaceScale * AlphaAt(image, x, y);
      const Vector toLight = ToLight(lighting.light, float(x), float(y), height);
      float factor = SpotFactor(lighting.light, toLight) * lighting.constant;
      if (lighting.specular) {
        const Vector halfway = Normalized({toLight.x, toLight.y, toLight.z + 1.f});
        factor *= std::pow(std::max(Dot(normal, halfway), 0.f), lighting.exponent);
      } else {
        factor *= std::max(Dot(normal, toLight), 0.f);
      }
      uint8_t* out = &lit.pixels[(size_t(y) * image.width + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) out[c] = UnitToByte(factor * lighting.color[size_t(c)] / 255.f);
      out[3] = lighting.specular ? std::max({out[0], out[1], out[2]}) : 255;
    }
  }
  image = std::move(lit);
  return true;
}
