// The library's side of filter effects and blend modes, built into lunasvg
// itself (it uses the library's own element and canvas types): reads the
// <filter> an element names and its primitives into the engine's records,
// runs the engine on the layer the element was drawn into, and puts the
// result back; and blends a layer onto its backdrop for mix-blend-mode.
//
// Coordinates: the filter region and primitive subregions are resolved in
// the element's user space (filterUnits, primitiveUnits), mapped to device
// pixels by the element's transform and cut to the layer. Lengths such as
// stdDeviation and dx are scaled by the transform's scale in each direction.
// Filters spend the document's work budget like the rest of the render; a
// filter that would overspend it throws, which ends the render with no
// bitmap. A
// filter that uses a primitive the engine does not have is left out and the
// element drawn as it is.
#include <cmath>
#include <cstring>

#include "graphics.h"
#include "raster/filters/filter_graph.h"
#include "raster/filters/number_text.h"
#include "svgbudget.h"
#include "svgelement.h"
#include "svglayoutstate.h"
#include "svgrenderstate.h"

namespace lunasvg {
namespace {

// The engine counts pixel operations (each primitive a few per pixel of its
// region, sized so that a unit costs about the time it does elsewhere); the
// document's budget counts them in units of this many, as it counts covered
// pixels. With no budget current (tools that render the
// library alone) a filter may spend up to 8192 x 8192 pixels times 256.
constexpr uint64_t kPixelOperationsPerUnit = 16;
constexpr uint64_t kWorkWithoutBudget = uint64_t(1) << 34;

// Runs the engine with what the document has left and charges what it spent;
// throws when that was not enough.
template <typename Run>
void RunCharged(Run run) {
  const plutovg_budget_t* document = plutovg_budget_current();
  const uint64_t allowance = document ? document->work * kPixelOperationsPerUnit
                                      : kWorkWithoutBudget;
  FilterBudget budget = {allowance, document ? document->cancel : nullptr};
  const bool done = run(budget);
  const uint64_t spent = allowance - budget.remaining;
  chargeWork((spent + kPixelOperationsPerUnit - 1) / kPixelOperationsPerUnit);
  if (!done) throw budget_exceeded();
}

const std::string* Written(const SVGFilterElement* element, std::string_view name) {
  for (const auto& [key, value] : element->writtenAttributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::string WrittenOr(const SVGFilterElement* element, std::string_view name,
                      const char* fallback) {
  const std::string* value = Written(element, name);
  return value ? *value : fallback;
}

// Numbers separated by white space and/or commas.
std::vector<float> Numbers(std::string_view text) {
  std::vector<float> numbers;
  while (!text.empty()) {
    const char c = text.front();
    if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
      text.remove_prefix(1);
      continue;
    }
    float value = 0;
    const std::string_view rest = ReadNumber(text, value);
    if (rest.size() == text.size()) break;
    numbers.push_back(value);
    text = rest;
  }
  return numbers;
}

// A whole number of pixels (or of anything), rounded; drawings may write any
// number, so it is bounded to a million either way before the conversion
// (the budget refuses what large values would cost).
int32_t Whole(float value) {
  if (!(value == value)) return 0;
  return int32_t(std::lround(std::clamp(value, -1e6f, 1e6f)));
}

float Number(const SVGFilterElement* element, std::string_view name, float fallback) {
  const std::string* text = Written(element, name);
  if (!text) return fallback;
  const std::vector<float> numbers = Numbers(*text);
  return numbers.empty() ? fallback : numbers[0];
}

// A length of the filter region or a subregion: a fraction of `whole` in
// bounding-box units (a number or a percentage) or a user-space length (a
// percentage of the viewport side).
float Coordinate(const SVGFilterElement* element, std::string_view name, const char* fallback,
                 bool boundingBoxUnits, float origin, float whole, float viewport) {
  const std::string text = WrittenOr(element, name, fallback);
  float value = 0;
  const std::string_view rest = ReadNumber(text, value);
  const bool percent = !rest.empty() && rest.front() == '%';
  if (percent) value /= 100.f;
  if (boundingBoxUnits) return origin + value * whole;
  return percent ? value * viewport : value;
}

Rect Region(const SVGFilterElement* element, bool boundingBoxUnits, const Rect& box,
            const Size& viewport, const char* x, const char* y, const char* w, const char* h) {
  const float left = Coordinate(element, "x", x, boundingBoxUnits, box.x, box.w, viewport.w);
  const float top = Coordinate(element, "y", y, boundingBoxUnits, box.y, box.h, viewport.h);
  const float width = Coordinate(element, "width", w, boundingBoxUnits, 0, box.w, viewport.w);
  const float height = Coordinate(element, "height", h, boundingBoxUnits, 0, box.h, viewport.h);
  return Rect(left, top, width, height);
}

const SVGFilterElement* FilterOf(const SVGElement* element) {
  std::string_view value(element->getAttribute(PropertyID::Filter));
  const size_t open = value.find("url(");
  const size_t close = value.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return nullptr;
  }
  std::string_view id = value.substr(open + 4, close - open - 4);
  while (!id.empty() && (id.front() == ' ' || id.front() == '\'' || id.front() == '"')) {
    id.remove_prefix(1);
  }
  while (!id.empty() && (id.back() == ' ' || id.back() == '\'' || id.back() == '"')) {
    id.remove_suffix(1);
  }
  if (id.empty() || id.front() != '#') return nullptr;
  id.remove_prefix(1);
  auto* target = toSVGFilterElement(element->rootElement()->getElementById(id));
  return target && target->id() == ElementID::Filter ? target : nullptr;
}

bool ObjectBoundingBoxUnits(const SVGFilterElement* filter, std::string_view name,
                            bool byDefault) {
  const std::string* units = Written(filter, name);
  if (!units) return byDefault;
  return *units == "objectBoundingBox" || (*units != "userSpaceOnUse" && byDefault);
}

// The filter region in user space; empty when the filter cannot apply.
Rect FilterRegion(const SVGFilterElement* filter, const SVGElement* element) {
  const bool boundingBox = ObjectBoundingBoxUnits(filter, "filterUnits", true);
  const Rect box = element->fillBoundingBox();
  if (boundingBox && (box.w <= 0 || box.h <= 0)) return Rect::Empty;
  return Region(filter, boundingBox, box, element->currentViewportSize(), "-10%", "-10%",
                "120%", "120%");
}

PixelRect DevicePixels(const Transform& transform, const Rect& user, int originX, int originY) {
  const Rect device = transform.mapRect(user);
  return {int32_t(std::floor(device.x)) - originX, int32_t(std::floor(device.y)) - originY,
          int32_t(std::ceil(device.x + device.w)) - originX,
          int32_t(std::ceil(device.y + device.h)) - originY};
}

struct PrimitiveContext {
  const SVGElement* element;
  const Transform& transform;
  Rect region;         // user space
  PixelRect pixels;    // the region in the layer's device pixels
  bool boundingBoxUnits;  // primitiveUnits
  Rect box;
};

float ScaledX(const PrimitiveContext& c, float value) {
  return value * (c.boundingBoxUnits ? c.box.w : 1.f) * c.transform.xScale();
}

float ScaledY(const PrimitiveContext& c, float value) {
  return value * (c.boundingBoxUnits ? c.box.h : 1.f) * c.transform.yScale();
}

std::array<uint8_t, 4> FloodColor(const SVGFilterElement* primitive) {
  const Color& color = primitive->floodColor;
  const float opacity = std::clamp(primitive->floodOpacity, 0.f, 1.f);
  return {color.red(), color.green(), color.blue(),
          uint8_t(color.alpha() * opacity + 0.5f)};
}

// The blend modes by their CSS names, for feBlend and mix-blend-mode alike.
bool BlendModeNamed(std::string_view name, ::BlendMode& mode) {
  static const std::pair<const char*, ::BlendMode> modes[] = {
      {"normal", ::BlendMode::Normal}, {"multiply", ::BlendMode::Multiply},
      {"screen", ::BlendMode::Screen}, {"overlay", ::BlendMode::Overlay},
      {"darken", ::BlendMode::Darken}, {"lighten", ::BlendMode::Lighten},
      {"color-dodge", ::BlendMode::ColorDodge}, {"color-burn", ::BlendMode::ColorBurn},
      {"hard-light", ::BlendMode::HardLight}, {"soft-light", ::BlendMode::SoftLight},
      {"difference", ::BlendMode::Difference}, {"exclusion", ::BlendMode::Exclusion}};
  for (const auto& [text, value] : modes) {
    if (name == text) {
      mode = value;
      return true;
    }
  }
  return false;
}

CompositeOperator CompositeOperatorNamed(const std::string& name) {
  if (name == "in") return CompositeOperator::In;
  if (name == "out") return CompositeOperator::Out;
  if (name == "atop") return CompositeOperator::Atop;
  if (name == "xor") return CompositeOperator::Xor;
  if (name == "arithmetic") return CompositeOperator::Arithmetic;
  return CompositeOperator::Over;
}

MatrixValues ColorMatrixOf(const SVGFilterElement* primitive) {
  const std::string type = WrittenOr(primitive, "type", "matrix");
  const std::string* values = Written(primitive, "values");
  const std::vector<float> numbers = values ? Numbers(*values) : std::vector<float>();
  if (type == "saturate") return SaturateMatrix(numbers.empty() ? 1.f : numbers[0]);
  if (type == "hueRotate") return HueRotateMatrix(numbers.empty() ? 0.f : numbers[0]);
  if (type == "luminanceToAlpha") return LuminanceToAlphaMatrix();
  if (numbers.size() == 20) {
    MatrixValues matrix;
    std::copy(numbers.begin(), numbers.end(), matrix.begin());
    return matrix;
  }
  return SaturateMatrix(1.f);
}

TransferFunction TransferOf(const SVGFilterElement* function) {
  TransferFunction f;
  const std::string type = WrittenOr(function, "type", "identity");
  const std::string* table = Written(function, "tableValues");
  if (table) f.table = Numbers(*table);
  if (type == "table") f.type = TransferType::Table;
  if (type == "discrete") f.type = TransferType::Discrete;
  if (type == "linear") f.type = TransferType::Linear;
  if (type == "gamma") f.type = TransferType::Gamma;
  f.slope = Number(function, "slope", 1);
  f.intercept = Number(function, "intercept", 0);
  f.amplitude = Number(function, "amplitude", 1);
  f.exponent = Number(function, "exponent", 1);
  f.offset = Number(function, "offset", 0);
  return f;
}

void ReadDeviation(const PrimitiveContext& c, const SVGFilterElement* primitive, float fallback,
                   FilterPrimitive& p) {
  const std::string* text = Written(primitive, "stdDeviation");
  std::vector<float> numbers = text ? Numbers(*text) : std::vector<float>{fallback};
  if (numbers.empty()) numbers.push_back(0);
  const float x = numbers[0], y = numbers.size() > 1 ? numbers[1] : numbers[0];
  p.deviationX = x > 0 && y >= 0 ? ScaledX(c, x) : 0;
  p.deviationY = y > 0 && x >= 0 ? ScaledY(c, y) : 0;
}

void ReadOffset(const PrimitiveContext& c, const SVGFilterElement* primitive, float fallback,
                FilterPrimitive& p) {
  p.dx = Whole(ScaledX(c, Number(primitive, "dx", fallback)));
  p.dy = Whole(ScaledY(c, Number(primitive, "dy", fallback)));
}

// A light's position: x and y to the region's pixels, z scaled like a
// length (by the diagonal's share in bounding-box units).
void LightPosition(const PrimitiveContext& c, float x, float y, float z, float& outX,
                   float& outY, float& outZ) {
  if (c.boundingBoxUnits) {
    x = c.box.x + x * c.box.w;
    y = c.box.y + y * c.box.h;
    z *= std::sqrt((c.box.w * c.box.w + c.box.h * c.box.h) / 2.f);
  }
  const Point device = c.transform.mapPoint(x, y);
  outX = device.x - float(c.pixels.left);
  outY = device.y - float(c.pixels.top);
  outZ = z * (c.transform.xScale() + c.transform.yScale()) / 2.f;
}

// False when the primitive has no light source.
bool ReadLighting(const PrimitiveContext& c, const SVGFilterElement* primitive, bool specular,
                  Lighting& lighting) {
  lighting.specular = specular;
  lighting.surfaceScale = Number(primitive, "surfaceScale", 1);
  lighting.constant = Number(primitive, specular ? "specularConstant" : "diffuseConstant", 1);
  lighting.exponent = Number(primitive, "specularExponent", 1);
  lighting.color = {primitive->lightingColor.red(), primitive->lightingColor.green(),
                    primitive->lightingColor.blue()};
  for (const auto& child : primitive->children()) {
    auto* node = toSVGFilterElement(toSVGElement(child));
    if (!node) continue;
    LightSource& light = lighting.light;
    if (node->name == "feDistantLight") {
      light.type = LightSource::Type::Distant;
      light.azimuth = Number(node, "azimuth", 0);
      light.elevation = Number(node, "elevation", 0);
      return true;
    }
    if (node->name != "fePointLight" && node->name != "feSpotLight") continue;
    light.type = node->name == "fePointLight" ? LightSource::Type::Point : LightSource::Type::Spot;
    LightPosition(c, Number(node, "x", 0), Number(node, "y", 0), Number(node, "z", 0), light.x,
                  light.y, light.z);
    LightPosition(c, Number(node, "pointsAtX", 0), Number(node, "pointsAtY", 0),
                  Number(node, "pointsAtZ", 0), light.pointsAtX, light.pointsAtY,
                  light.pointsAtZ);
    light.spotExponent = Number(node, "specularExponent", 1);
    light.coneLimited = Written(node, "limitingConeAngle") != nullptr;
    light.coneAngle = std::fabs(Number(node, "limitingConeAngle", 90));
    return true;
  }
  return false;
}

// False when the kernel is not one SVG allows; the primitive then passes its
// input through.
bool ReadConvolveMatrix(const SVGFilterElement* primitive, ::ConvolveMatrix& m) {
  const std::string* orderText = Written(primitive, "order");
  const std::vector<float> order = orderText ? Numbers(*orderText) : std::vector<float>{3};
  if (order.empty() || order.size() > 2) return false;
  const float orderX = order[0], orderY = order.size() > 1 ? order[1] : order[0];
  if (orderX < 1 || orderY < 1 || orderX > 1000 || orderY > 1000 ||
      orderX != std::floor(orderX) || orderY != std::floor(orderY)) {
    return false;
  }
  m.orderX = int32_t(orderX);
  m.orderY = int32_t(orderY);
  const std::string* kernel = Written(primitive, "kernelMatrix");
  m.kernel = kernel ? Numbers(*kernel) : std::vector<float>();
  if (m.kernel.size() != size_t(m.orderX) * size_t(m.orderY)) return false;
  float sum = 0;
  for (float weight : m.kernel) sum += weight;
  m.divisor = Number(primitive, "divisor", sum == 0 ? 1 : sum);
  if (m.divisor == 0) m.divisor = sum == 0 ? 1 : sum;
  m.bias = Number(primitive, "bias", 0);
  m.targetX = Whole(std::floor(Number(primitive, "targetX", float(m.orderX / 2))));
  m.targetY = Whole(std::floor(Number(primitive, "targetY", float(m.orderY / 2))));
  if (m.targetX < 0 || m.targetX >= m.orderX || m.targetY < 0 || m.targetY >= m.orderY) {
    return false;
  }
  const std::string edge = WrittenOr(primitive, "edgeMode", "duplicate");
  m.edgeMode = edge == "wrap" ? EdgeMode::Wrap : edge == "none" ? EdgeMode::None
                                                                : EdgeMode::Duplicate;
  m.preserveAlpha = WrittenOr(primitive, "preserveAlpha", "false") == "true";
  return true;
}

void ReadTurbulence(const PrimitiveContext& c, const SVGFilterElement* primitive,
                    const Rect& subregion, ::Turbulence& t) {
  const std::string* text = Written(primitive, "baseFrequency");
  const std::vector<float> frequency = text ? Numbers(*text) : std::vector<float>{0};
  t.baseFrequencyX = frequency.empty() ? 0 : std::max(frequency[0], 0.f);
  t.baseFrequencyY = frequency.size() > 1 ? std::max(frequency[1], 0.f) : t.baseFrequencyX;
  t.octaves = std::max(Whole(std::floor(Number(primitive, "numOctaves", 1))), 0);
  t.seed = Number(primitive, "seed", 0);
  t.fractalNoise = WrittenOr(primitive, "type", "turbulence") == "fractalNoise";
  t.stitchTiles = WrittenOr(primitive, "stitchTiles", "noStitch") == "stitch";
  t.tile = {subregion.x, subregion.y, subregion.w, subregion.h};
  // Region pixels to device pixels to user space.
  const Transform toUser = c.transform.inverse() *
                           Transform::translated(float(c.pixels.left), float(c.pixels.top));
  const auto& m = toUser.matrix();
  t.pixelToUser = {m.a, m.b, m.c, m.d, m.e, m.f};
}

int ChannelNamed(const std::string& name) {
  if (name == "R") return 0;
  if (name == "G") return 1;
  if (name == "B") return 2;
  return 3;
}

FilterImage ReadCanvas(const Canvas& canvas, const PixelRect& area);

// An embedded (data:) picture placed in the subregion as an <image> is in
// its box, drawn over the region's pixels; one that cannot be decoded draws
// nothing. False for any other reference, which the engine does not draw.
bool ReadImage(const PrimitiveContext& c, const SVGFilterElement* primitive,
               const Rect& subregion, FilterImage& image) {
  const std::string* href = Written(primitive, "href");
  if (!href) href = Written(primitive, "xlink:href");
  if (!href || href->compare(0, 5, "data:") != 0) return false;
  const int32_t width = c.pixels.right - c.pixels.left;
  const int32_t height = c.pixels.bottom - c.pixels.top;
  image = BlankImage(width, height);
  const size_t comma = href->find(',', 5);
  if (comma == std::string::npos) return true;
  const Bitmap picture(plutovg_surface_load_from_image_base64(
      href->data() + comma + 1, int(href->size() - comma - 1)));
  if (picture.isNull()) return true;
  Rect destination = subregion;
  Rect source(0, 0, float(picture.width()), float(picture.height()));
  SVGPreserveAspectRatio placement(PropertyID::PreserveAspectRatio);
  if (const std::string* text = Written(primitive, "preserveAspectRatio")) placement.parse(*text);
  placement.transformRect(destination, source);
  auto canvas = Canvas::create(float(c.pixels.left), float(c.pixels.top), float(width),
                               float(height));
  canvas->drawImage(picture, destination, source, c.transform);
  image = ReadCanvas(*canvas, {0, 0, width, height});
  return true;
}

// False for a primitive the engine does not draw.
bool ReadPrimitive(const PrimitiveContext& c, const SVGFilterElement* primitive,
                   FilterPrimitive& p) {
  const std::string& name = primitive->name;
  p.in = WrittenOr(primitive, "in", "");
  p.in2 = WrittenOr(primitive, "in2", "");
  p.result = WrittenOr(primitive, "result", "");
  p.linearRgb = primitive->linearRGB;
  const Rect user = Region(primitive, c.boundingBoxUnits, c.box,
                           c.element->currentViewportSize(), "", "", "", "");
  const bool hasX = Written(primitive, "x"), hasY = Written(primitive, "y");
  const bool hasW = Written(primitive, "width"), hasH = Written(primitive, "height");
  const Rect sub(hasX ? user.x : c.region.x, hasY ? user.y : c.region.y,
                 hasW ? user.w : c.region.w, hasH ? user.h : c.region.h);
  const PixelRect pixels = DevicePixels(c.transform, sub, 0, 0);
  p.subregion = {pixels.left - c.pixels.left, pixels.top - c.pixels.top,
                 pixels.right - c.pixels.left, pixels.bottom - c.pixels.top};
  if (name == "feGaussianBlur") {
    p.kind = PrimitiveKind::GaussianBlur;
    ReadDeviation(c, primitive, 0, p);
  } else if (name == "feOffset") {
    p.kind = PrimitiveKind::Offset;
    ReadOffset(c, primitive, 0, p);
  } else if (name == "feFlood") {
    p.kind = PrimitiveKind::Flood;
    p.color = FloodColor(primitive);
  } else if (name == "feBlend") {
    p.kind = PrimitiveKind::Blend;
    if (!BlendModeNamed(WrittenOr(primitive, "mode", "normal"), p.blendMode)) return false;
  } else if (name == "feComposite") {
    p.kind = PrimitiveKind::Composite;
    p.compositeOperator = CompositeOperatorNamed(WrittenOr(primitive, "operator", "over"));
    p.k = {Number(primitive, "k1", 0), Number(primitive, "k2", 0), Number(primitive, "k3", 0),
           Number(primitive, "k4", 0)};
  } else if (name == "feMerge") {
    p.kind = PrimitiveKind::Merge;
    for (const auto& child : primitive->children()) {
      auto* node = toSVGFilterElement(toSVGElement(child));
      if (node && node->name == "feMergeNode") p.mergeInputs.push_back(WrittenOr(node, "in", ""));
    }
  } else if (name == "feColorMatrix") {
    p.kind = PrimitiveKind::ColorMatrix;
    p.matrix = ColorMatrixOf(primitive);
  } else if (name == "feComponentTransfer") {
    p.kind = PrimitiveKind::ComponentTransfer;
    static const char* const channels[] = {"feFuncR", "feFuncG", "feFuncB", "feFuncA"};
    for (const auto& child : primitive->children()) {
      auto* node = toSVGFilterElement(toSVGElement(child));
      for (size_t i = 0; node && i < 4; ++i) {
        if (node->name == channels[i]) p.transfer[i] = TransferOf(node);
      }
    }
  } else if (name == "feMorphology") {
    p.kind = PrimitiveKind::Morphology;
    p.dilate = WrittenOr(primitive, "operator", "erode") == "dilate";
    const std::string* text = Written(primitive, "radius");
    std::vector<float> radii = text ? Numbers(*text) : std::vector<float>{0};
    if (radii.empty()) radii.push_back(0);
    const float rx = radii[0], ry = radii.size() > 1 ? radii[1] : radii[0];
    // A radius that is not positive leaves the input as it is.
    if (rx > 0 && ry > 0) {
      p.radiusX = Whole(ScaledX(c, rx));
      p.radiusY = Whole(ScaledY(c, ry));
    }
  } else if (name == "feDiffuseLighting" || name == "feSpecularLighting") {
    p.kind = PrimitiveKind::Lighting;
    if (!ReadLighting(c, primitive, name == "feSpecularLighting", p.lighting)) return false;
  } else if (name == "feConvolveMatrix") {
    p.kind = PrimitiveKind::ConvolveMatrix;
    if (!ReadConvolveMatrix(primitive, p.convolve)) p.kind = PrimitiveKind::Offset;
  } else if (name == "feDisplacementMap") {
    p.kind = PrimitiveKind::DisplacementMap;
    const float scale = Number(primitive, "scale", 0);
    p.scaleX = ScaledX(c, scale);
    p.scaleY = ScaledY(c, scale);
    p.xChannel = ChannelNamed(WrittenOr(primitive, "xChannelSelector", "A"));
    p.yChannel = ChannelNamed(WrittenOr(primitive, "yChannelSelector", "A"));
  } else if (name == "feTurbulence") {
    p.kind = PrimitiveKind::Turbulence;
    ReadTurbulence(c, primitive, sub, p.turbulence);
  } else if (name == "feTile") {
    p.kind = PrimitiveKind::Tile;
  } else if (name == "feImage") {
    p.kind = PrimitiveKind::Image;
    return ReadImage(c, primitive, sub, p.image);
  } else if (name == "feDropShadow") {
    p.kind = PrimitiveKind::DropShadow;
    ReadDeviation(c, primitive, 2, p);
    ReadOffset(c, primitive, 2, p);
    p.color = FloodColor(primitive);
  } else {
    return false;
  }
  return true;
}

// Pixels of a canvas in `area` (the canvas's own pixel coordinates), from
// the library's premultiplied ARGB words to the engine's RGBA bytes.
FilterImage ReadCanvas(const Canvas& canvas, const PixelRect& area) {
  FilterImage image = BlankImage(area.right - area.left, area.bottom - area.top);
  const uint8_t* data = plutovg_surface_get_data(canvas.surface());
  const int stride = plutovg_surface_get_stride(canvas.surface());
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (area.top + y) * stride);
    uint8_t* out = &image.pixels[size_t(y) * image.width * 4];
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t argb = row[area.left + x];
      out[x * 4] = uint8_t(argb >> 16);
      out[x * 4 + 1] = uint8_t(argb >> 8);
      out[x * 4 + 2] = uint8_t(argb);
      out[x * 4 + 3] = uint8_t(argb >> 24);
    }
  }
  return image;
}

void WriteCanvas(Canvas& canvas, const PixelRect& area, const FilterImage& image) {
  uint8_t* data = plutovg_surface_get_data(canvas.surface());
  const int stride = plutovg_surface_get_stride(canvas.surface());
  for (int32_t y = 0; y < image.height && y < area.bottom - area.top; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + (area.top + y) * stride);
    const uint8_t* in = &image.pixels[size_t(y) * image.width * 4];
    for (int32_t x = 0; x < image.width && x < area.right - area.left; ++x) {
      row[area.left + x] = uint32_t(in[x * 4 + 3]) << 24 | uint32_t(in[x * 4]) << 16 |
                           uint32_t(in[x * 4 + 1]) << 8 | in[x * 4 + 2];
    }
  }
}

void ClearCanvas(Canvas& canvas) {
  std::memset(plutovg_surface_get_data(canvas.surface()), 0,
              size_t(plutovg_surface_get_stride(canvas.surface())) * size_t(canvas.height()));
}

}  // namespace

Rect filterEffectRegion(const SVGElement* element, const Rect& box) {
  const SVGFilterElement* filter = FilterOf(element);
  if (!filter) return box;
  const Rect region = FilterRegion(filter, element);
  return region.w > 0 && region.h > 0 ? region : box;
}

void applyFilterEffect(const SVGElement* element, const Transform& transform, Canvas& layer) {
  const SVGFilterElement* filter = FilterOf(element);
  // Filter functions (blur(), drop-shadow()...) are not drawn: the element
  // shows unfiltered. A reference to no filter hides it.
  if (!filter && element->getAttribute(PropertyID::Filter).find("url(") == std::string::npos) {
    return;
  }
  const Rect region = filter ? FilterRegion(filter, element) : Rect::Empty;
  PixelRect pixels = DevicePixels(transform, region, layer.x(), layer.y());
  pixels.left = std::max(pixels.left, 0);
  pixels.top = std::max(pixels.top, 0);
  pixels.right = std::min(pixels.right, layer.width());
  pixels.bottom = std::min(pixels.bottom, layer.height());
  // A filter that cannot apply (missing, empty region) draws nothing.
  if (!filter || region.w <= 0 || region.h <= 0 || pixels.right <= pixels.left ||
      pixels.bottom <= pixels.top) {
    ClearCanvas(layer);
    return;
  }
  const PixelRect device = {pixels.left + layer.x(), pixels.top + layer.y(),
                            pixels.right + layer.x(), pixels.bottom + layer.y()};
  const PrimitiveContext context{element, transform, region, device,
                                 ObjectBoundingBoxUnits(filter, "primitiveUnits", false),
                                 element->fillBoundingBox()};
  std::vector<FilterPrimitive> primitives;
  for (const auto& child : filter->children()) {
    auto* primitive = toSVGFilterElement(toSVGElement(child));
    if (!primitive || primitive->id() != ElementID::FilterPrimitive) continue;
    primitives.emplace_back();
    if (!ReadPrimitive(context, primitive, primitives.back())) return;
  }
  // A filter without primitives draws nothing.
  if (primitives.empty()) {
    ClearCanvas(layer);
    return;
  }
  FilterImage result;
  RunCharged([&](FilterBudget& budget) {
    return RunFilter(ReadCanvas(layer, pixels), primitives, budget, result);
  });
  ClearCanvas(layer);
  WriteCanvas(layer, pixels, result);
}

bool isBlendMode(std::string_view name) {
  ::BlendMode mode;
  return BlendModeNamed(name, mode);
}

void blendLayer(std::string_view mode, const Canvas& layer, Canvas& target, float opacity) {
  ::BlendMode blendMode = ::BlendMode::Normal;
  BlendModeNamed(mode, blendMode);
  const int left = std::max(layer.x(), target.x());
  const int top = std::max(layer.y(), target.y());
  const int right = std::min(layer.x() + layer.width(), target.x() + target.width());
  const int bottom = std::min(layer.y() + layer.height(), target.y() + target.height());
  if (right <= left || bottom <= top) return;
  FilterImage source = ReadCanvas(
      layer, {left - layer.x(), top - layer.y(), right - layer.x(), bottom - layer.y()});
  const uint32_t alpha = uint32_t(std::clamp(opacity, 0.f, 1.f) * 255.f + 0.5f);
  for (uint8_t& channel : source.pixels) channel = uint8_t((channel * alpha + 127) / 255);
  const PixelRect area = {left - target.x(), top - target.y(), right - target.x(),
                          bottom - target.y()};
  FilterImage blended;
  RunCharged([&](FilterBudget& budget) {
    return BlendImages(source, ReadCanvas(target, area), blendMode, blended, budget);
  });
  WriteCanvas(target, area, blended);
}

}  // namespace lunasvg
