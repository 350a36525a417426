// feDiffuseLighting and feSpecularLighting: the input's alpha as a height
// map (times surfaceScale), lit by one light. Normals come from the Sobel
// gradient of the alpha (pixels beyond the image repeat the edge). Light
// positions are in the image's pixels; z is in pixels too.
#pragma once

#include <array>

#include "raster/filters/filter_image.h"

struct LightSource {
  enum class Type { Distant, Point, Spot } type = Type::Distant;
  float azimuth = 0;  // distant, degrees
  float elevation = 0;
  float x = 0, y = 0, z = 0;  // point, spot
  float pointsAtX = 0, pointsAtY = 0, pointsAtZ = 0;  // spot
  float spotExponent = 1;
  float coneAngle = 90;  // degrees; a spot with no limit lights the half space
  bool coneLimited = false;
};

struct Lighting {
  bool specular = false;
  float surfaceScale = 1;
  float constant = 1;  // diffuseConstant or specularConstant
  float exponent = 1;  // specularExponent
  std::array<uint8_t, 3> color = {255, 255, 255};  // in the working colour space
  LightSource light;
};

// Replaces the image with its lit surface (opaque for diffuse light; alpha
// the brightest channel for specular). Costs 9 units a pixel.
bool LightImage(FilterImage& image, const Lighting& lighting, FilterBudget& budget);
