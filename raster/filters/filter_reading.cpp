/*
 * Turns a filter's written attributes into engine records in two steps: ReadFilterRegion resolves
 * the region in user space, then ReadPrimitives takes that region and its device pixels and
 * appends a record per child in document order. For each child the names and the subregion are
 * read first, and ReadKind then picks the reader for the element name. Readers scale lengths
 * through one shared context, so they agree on units and matrix. A bad kernel or a missing light
 * source becomes a transparent flood, while an unknown element or blend mode ends the reading with
 * false.
 */
#include "raster/filters/filter_reading.h"

#include <algorithm>
#include <cmath>

#include "raster/filters/filter_attributes.h"
#include "raster/filters/layer_pixels.h"
#include "raster/filters/user_space.h"

using dorpane::FilterNode;
using dorpane::FilterSpace;
using dorpane::HookRect;

namespace {

// What stays the same for all children of one filter. `space` is a reference, so the context must
// not outlive the caller's FilterSpace; ReadPrimitives keeps it on its own stack.
struct PrimitiveContext {
  const FilterSpace& space;
  HookRect region;        // user space
  PixelRect pixels;       // the region in device pixels
  bool boundingBoxUnits;  // primitiveUnits
  dorpane::DrawPicture drawPicture;
};

// `position` decides whether the frame carries the box's left edge as its origin: true for x,
// false for a width, which is not measured from anywhere.
LengthFrame HorizontalFrame(const FilterSpace& space, bool boundingBoxUnits, bool position) {
  return {boundingBoxUnits, position ? space.boundingBox.x : 0.f, space.boundingBox.width,
          space.viewportWidth, space.fontSize};
}

LengthFrame VerticalFrame(const FilterSpace& space, bool boundingBoxUnits, bool position) {
  return {boundingBoxUnits, position ? space.boundingBox.y : 0.f, space.boundingBox.height,
          space.viewportHeight, space.fontSize};
}

// Each side as written, or as `fallback` has it where it is not a length.
HookRect Region(const FilterNode& node, const FilterSpace& space, bool boundingBoxUnits,
                HookRect region) {
  // Each side is replaced on its own, so moving one does not adjust the others: a fallback of 0,
  // 0, 100, 100 with only x="20" written becomes 20, 0, 100, 100 and now ends at 120.
  ReadCoordinate(node, "x", HorizontalFrame(space, boundingBoxUnits, true), region.x);
  ReadCoordinate(node, "y", VerticalFrame(space, boundingBoxUnits, true), region.y);
  ReadCoordinate(node, "width", HorizontalFrame(space, boundingBoxUnits, false), region.width);
  ReadCoordinate(node, "height", VerticalFrame(space, boundingBoxUnits, false), region.height);
  return region;
}

// In bounding-box units the value is a fraction of the box's width, otherwise a user-space length.
// With a box 200 wide and an XScale of 2, 0.1 gives 40 pixels in the first case and 0.2 in the
// second.
float ScaledX(const PrimitiveContext& c, float value) {
  return value * (c.boundingBoxUnits ? c.space.boundingBox.width : 1.f) *
         XScale(c.space.matrix);
}

float ScaledY(const PrimitiveContext& c, float value) {
  return value * (c.boundingBoxUnits ? c.space.boundingBox.height : 1.f) *
         YScale(c.space.matrix);
}

std::array<uint8_t, 4> FloodColor(const FilterNode& primitive) {
  // The clamp keeps the product below within a byte. The colour's own alpha counts too: alpha 255
  // at opacity 0.5 is 127.5, rounded to 128, and alpha 128 at the same opacity is 64.
  const float opacity = std::clamp(primitive.floodOpacity, 0.f, 1.f);
  const std::array<uint8_t, 4>& color = primitive.floodColor;
  return {color[0], color[1], color[2], uint8_t(float(color[3]) * opacity + 0.5f)};
}

CompositeOperator CompositeOperatorNamed(std::string_view name) {
  if (name == "in") return CompositeOperator::In;
  if (name == "out") return CompositeOperator::Out;
  if (name == "atop") return CompositeOperator::Atop;
  if (name == "xor") return CompositeOperator::Xor;
  if (name == "arithmetic") return CompositeOperator::Arithmetic;
  // "over" has no test of its own; it and unknown names both end here.
  return CompositeOperator::Over;
}

MatrixValues ColorMatrixOf(const FilterNode& primitive) {
  const std::string_view type = WrittenOr(primitive, "type", "matrix");
  const std::string_view* values = Written(primitive, "values");
  const std::vector<float> numbers = values ? Numbers(*values) : std::vector<float>();
  // A saturation outside [0, 1] is held to it, as the suite's references
  // draw it (CSS's saturate() may go beyond 1; this attribute may not).
  if (type == "saturate") {
    return SaturateMatrix(numbers.empty() ? 1.f : std::clamp(numbers[0], 0.f, 1.f));
  }
  if (type == "hueRotate") return HueRotateMatrix(numbers.empty() ? 0.f : numbers[0]);
  if (type == "luminanceToAlpha") return LuminanceToAlphaMatrix();
  // Reached for "matrix" and for an unknown type alike. Only exactly 20 numbers are copied; 19, 21
  // or none fall through to a saturation of 1, which leaves colours as they are.
  if (numbers.size() == 20) {
    MatrixValues matrix;
    std::copy(numbers.begin(), numbers.end(), matrix.begin());
    return matrix;
  }
  return SaturateMatrix(1.f);
}

TransferFunction TransferOf(const FilterNode& function) {
  TransferFunction f;
  // The parameters are read whatever the type is, with defaults under which linear and gamma
  // change nothing (slope, amplitude and exponent 1, intercept and offset 0). An unknown type
  // leaves f.type at the record's own default.
  const std::string_view type = WrittenOr(function, "type", "identity");
  if (const std::string_view* table = Written(function, "tableValues")) f.table = Numbers(*table);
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

// One number or two (x and y); `fallback` when not written, 0 when written
// as anything else (no numbers, or more than two).
std::pair<float, float> NumberPair(const FilterNode& node, std::string_view name, float fallback) {
  const std::string_view* text = Written(node, name);
  std::vector<float> numbers = text ? Numbers(*text) : std::vector<float>{fallback};
  // Replacing the list also guards the indexing below. "5" gives 5 and 5, "5 2" gives 5 and 2, "1
  // 2 3" gives 0 and 0, and a missing attribute gives the fallback twice.
  if (numbers.empty() || numbers.size() > 2) numbers = {0};
  return {numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]};
}

void ReadDeviation(const PrimitiveContext& c, const FilterNode& primitive, float fallback,
                   FilterPrimitive& p) {
  // A negative value on one axis switches off both, while a zero switches off only its own: "4 -1"
  // gives no blur at all, "4 0" blurs along x alone.
  const auto [x, y] = NumberPair(primitive, "stdDeviation", fallback);
  p.deviationX = x > 0 && y >= 0 ? ScaledX(c, x) : 0;
  p.deviationY = y > 0 && x >= 0 ? ScaledY(c, y) : 0;
}

// Whole device pixels, the fraction dropped, as the references move a
// picture (7.5 pixels moves it 7).
void ReadOffset(const PrimitiveContext& c, const FilterNode& primitive, float fallback,
                FilterPrimitive& p) {
  // Scaling comes before truncation, so dx 2.5 at a scale of 3 is 7 pixels, not 6. trunc goes
  // toward zero, which makes a move left or up as long as its mirror image: -7.5 becomes -7.
  p.dx = Whole(std::trunc(ScaledX(c, Number(primitive, "dx", fallback))));
  p.dy = Whole(std::trunc(ScaledY(c, Number(primitive, "dy", fallback))));
}

void ReadMorphology(const PrimitiveContext& c, const FilterNode& primitive, FilterPrimitive& p) {
  p.dilate = WrittenOr(primitive, "operator", "erode") == "dilate";
  // Both radii must be positive for either to be set: "3 0" leaves both at the record's 0.
  const auto [rx, ry] = NumberPair(primitive, "radius", 0);
  // A radius that is not positive leaves the input as it is.
  if (rx > 0 && ry > 0) {
    p.radiusX = Whole(ScaledX(c, rx));
    p.radiusY = Whole(ScaledY(c, ry));
  }
}

// A light's position: x and y to the region's pixels, z scaled like a
// length (by the diagonal's share in bounding-box units).
void LightPosition(const PrimitiveContext& c, float x, float y, float z, float& outX,
                   float& outY, float& outZ) {
  // Example for z: in a box 70 by 10 the factor is sqrt((4900 + 100) / 2) = 50, so z 0.5 becomes
  // 25. With axis scales of 2 and 4 their mean, 3, then makes it 75 device pixels.
  const HookRect& box = c.space.boundingBox;
  if (c.boundingBoxUnits) {
    x = box.x + x * box.width;
    y = box.y + y * box.height;
    z *= std::sqrt((box.width * box.width + box.height * box.height) / 2.f);
  }
  float deviceX = 0, deviceY = 0;
  MapPoint(c.space.matrix, x, y, deviceX, deviceY);
  outX = deviceX - float(c.pixels.left);
  outY = deviceY - float(c.pixels.top);
  outZ = z * (XScale(c.space.matrix) + YScale(c.space.matrix)) / 2.f;
}

void ReadLight(const PrimitiveContext& c, const FilterNode& node, LightSource& light) {
  if (node.name == "feDistantLight") {
    light.type = LightSource::Type::Distant;
    light.azimuth = Number(node, "azimuth", 0);
    light.elevation = Number(node, "elevation", 0);
    return;
  }
  // Anything that is not a point light is taken as a spot here, which relies on ReadLighting
  // passing only the three light names.
  light.type = node.name == "fePointLight" ? LightSource::Type::Point : LightSource::Type::Spot;
  LightPosition(c, Number(node, "x", 0), Number(node, "y", 0), Number(node, "z", 0), light.x,
                light.y, light.z);
  // The target goes through the same mapping as the light itself, so the direction between them is
  // taken in one space.
  LightPosition(c, Number(node, "pointsAtX", 0), Number(node, "pointsAtY", 0),
                Number(node, "pointsAtZ", 0), light.pointsAtX, light.pointsAtY, light.pointsAtZ);
  // A negative exponent would light most where the spot points away; the
  // references draw it as the default.
  light.spotExponent = Number(node, "specularExponent", 1);
  if (light.spotExponent < 0) light.spotExponent = 1;
  // Presence is kept apart from the angle because the default of 90 could not be told from a
  // written 90. The angle's sign is dropped: -30 limits like 30.
  light.coneLimited = Written(node, "limitingConeAngle") != nullptr;
  light.coneAngle = std::fabs(Number(node, "limitingConeAngle", 90));
}

// False when the primitive has no light source.
bool ReadLighting(const PrimitiveContext& c, const FilterNode& primitive, bool specular,
                  Lighting& lighting) {
  lighting.specular = specular;
  lighting.surfaceScale = Number(primitive, "surfaceScale", 1);
  lighting.constant = Number(primitive, specular ? "specularConstant" : "diffuseConstant", 1);
  lighting.exponent = Number(primitive, "specularExponent", 1);
  lighting.color = primitive.lightingColor;
  // The first light source wins; later ones are not read. On false the other fields are already
  // filled in, but ReadKind then turns the record into a flood.
  for (const FilterNode& node : primitive.children) {
    if (node.name == "feDistantLight" || node.name == "fePointLight" ||
        node.name == "feSpotLight") {
      ReadLight(c, node, lighting.light);
      return true;
    }
  }
  return false;
}

// False when the kernel is not one SVG allows (the primitive is in error).
bool ReadConvolveMatrix(const FilterNode& primitive, ConvolveMatrix& m) {
  const std::string_view* orderText = Written(primitive, "order");
  const std::vector<float> order = orderText ? Numbers(*orderText) : std::vector<float>{3};
  if (order.empty() || order.size() > 2) return false;
  const float orderX = order[0], orderY = order.size() > 1 ? order[1] : order[0];
  // The limit of 1000 is checked before the casts and holds the weight count to a million at most.
  // Fractions are refused, not rounded: an order of 2.5 is an error.
  if (orderX < 1 || orderY < 1 || orderX > 1000 || orderY > 1000 ||
      orderX != std::floor(orderX) || orderY != std::floor(orderY)) {
    return false;
  }
  m.orderX = int32_t(orderX);
  m.orderY = int32_t(orderY);
  const std::string_view* kernel = Written(primitive, "kernelMatrix");
  m.kernel = kernel ? Numbers(*kernel) : std::vector<float>();
  // "3 2" needs 6 weights; a single "3" means 3 by 3 and needs 9.
  if (m.kernel.size() != size_t(m.orderX) * size_t(m.orderY)) return false;
  float sum = 0;
  for (float weight : m.kernel) sum += weight;
  // The default divisor is the sum of the weights, so nine weights of 1 are averaged by 9. An edge
  // kernel with 8 in the middle and eight times -1 sums to 0 and gets 1 instead. Only a divisor
  // written as 0 fails the next test.
  m.divisor = Number(primitive, "divisor", sum == 0 ? 1 : sum);
  if (m.divisor == 0) return false;
  m.bias = Number(primitive, "bias", 0);
  // The default target is the middle cell, or the one after the middle for an even order: 3 gives
  // 1, 4 gives 2. The range check below applies to written and default targets alike.
  m.targetX = Whole(std::floor(Number(primitive, "targetX", float(m.orderX / 2))));
  m.targetY = Whole(std::floor(Number(primitive, "targetY", float(m.orderY / 2))));
  if (m.targetX < 0 || m.targetX >= m.orderX || m.targetY < 0 || m.targetY >= m.orderY) {
    return false;
  }
  const std::string_view edge = WrittenOr(primitive, "edgeMode", "duplicate");
  m.edgeMode = edge == "wrap" ? EdgeMode::Wrap : edge == "none" ? EdgeMode::None
                                                                : EdgeMode::Duplicate;
  m.preserveAlpha = WrittenOr(primitive, "preserveAlpha", "false") == "true";
  return true;
}

void ReadTurbulence(const PrimitiveContext& c, const FilterNode& primitive,
                    const HookRect& subregion, Turbulence& t) {
  const std::string_view* text = Written(primitive, "baseFrequency");
  std::vector<float> frequency = text ? Numbers(*text) : std::vector<float>{0};
  // A negative frequency, or more than two, is in error: no noise at all.
  if (frequency.empty() || frequency.size() > 2 ||
      *std::min_element(frequency.begin(), frequency.end()) < 0) {
    frequency = {0};
  }
  t.baseFrequencyX = frequency[0];
  t.baseFrequencyY = frequency.size() > 1 ? frequency[1] : t.baseFrequencyX;
  // Fractions are floored and negatives held at 0: 2.7 gives 2 octaves, -1 gives none.
  t.octaves = std::max(Whole(std::floor(Number(primitive, "numOctaves", 1))), 0);
  t.seed = Number(primitive, "seed", 0);
  t.fractalNoise = WrittenOr(primitive, "type", "turbulence") == "fractalNoise";
  t.stitchTiles = WrittenOr(primitive, "stitchTiles", "noStitch") == "stitch";
  // The tile stays in user space, the space pixelToUser leads to. That matrix is built with the
  // region's device corner, since the engine counts its pixels from there and not from the
  // device's origin.
  t.tile = {subregion.x, subregion.y, subregion.width, subregion.height};
  const dorpane::HookMatrix m = PixelToUser(c.space.matrix, c.pixels.left, c.pixels.top);
  t.pixelToUser = {m.a, m.b, m.c, m.d, m.e, m.f};
}

// The indices are the ones StraightChannel takes. Matching is case-sensitive, and "A" as well as
// any unknown name gives alpha.
int ChannelNamed(std::string_view name) {
  if (name == "R") return 0;
  if (name == "G") return 1;
  if (name == "B") return 2;
  return 3;
}

// An embedded (data:) picture placed in the subregion as an <image> is in
// its box, or the document's element an #id names, drawn over the region's
// pixels through the library; one that cannot be drawn leaves them
// transparent.
void ReadImage(const PrimitiveContext& c, const FilterNode& primitive, const HookRect& subregion,
               FilterImage& image) {
  const std::string_view* href = Written(primitive, "href");
  // The plain href takes precedence; xlink:href is looked at only when it is absent.
  if (!href) href = Written(primitive, "xlink:href");
  const bool element = href && href->substr(0, 1) == "#";
  // The comma that ends the data header is searched for after the five characters of "data:". A
  // data address without one gives npos, the same as an address of another kind, and draws
  // nothing.
  const size_t comma = href && href->substr(0, 5) == "data:" ? href->find(',', 5)
                                                             : std::string_view::npos;
  const int32_t width = c.pixels.right - c.pixels.left;
  const int32_t height = c.pixels.bottom - c.pixels.top;
  // Set before the early return, so the record holds an image of the region's full size even when
  // nothing is drawn.
  image = BlankImage(width, height);
  // No picture, or one outside the document (never fetched), is
  // transparent, as a picture that cannot be had is in a browser.
  if ((!element && comma == std::string_view::npos) || !c.drawPicture) return;
  // The buffer starts zeroed, so whatever drawPicture does not cover stays transparent. It spans
  // the whole region, not just the subregion.
  std::vector<uint8_t> argb(size_t(width) * size_t(height) * 4);
  const dorpane::LayerPixels target = {argb.data(), width * 4, width, height, c.pixels.left,
                                       c.pixels.top};
  if (element) {
    // An element is drawn in the filtered element's user space moved to
    // the subregion's top-left corner, as Chromium and resvg place it.
    dorpane::HookMatrix m = c.space.matrix;
    // Moves the origin in user space, before the matrix applies: with a scale of 2, e at 10 and
    // subregion.x at 30, e becomes 10 + 2 * 30 = 70.
    m.e += m.a * subregion.x + m.c * subregion.y;
    m.f += m.b * subregion.x + m.d * subregion.y;
    c.drawPicture({{}, nullptr, subregion, m, target, href->substr(1)});
  } else {
    c.drawPicture({href->substr(comma + 1), Written(primitive, "preserveAspectRatio"), subregion,
                   c.space.matrix, target, {}, primitive.pixelated});
  }
  image = ReadLayer(target, {0, 0, width, height});
}

// The kinds read from their name alone or with the region's geometry.
bool ReadKind(const PrimitiveContext& c, const FilterNode& primitive, const HookRect& subregion,
              FilterPrimitive& p) {
  // A false return makes ReadPrimitives give up the whole filter. Errors that should only blank
  // one primitive therefore have to change the record and still return true, which also keeps its
  // result available to later primitives by name.
  const std::string_view name = primitive.name;
  if (name == "feGaussianBlur") {
    p.kind = PrimitiveKind::GaussianBlur;
    ReadDeviation(c, primitive, 0, p);
  } else if (name == "feOffset") {
    p.kind = PrimitiveKind::Offset;
    ReadOffset(c, primitive, 0, p);
    // Writing just one of the four attributes is enough to give the offset an area of its own.
    p.keepsInputArea = !Written(primitive, "x") && !Written(primitive, "y") &&
                       !Written(primitive, "width") && !Written(primitive, "height");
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
    for (const FilterNode& node : primitive.children) {
      // A node without `in` still adds an entry: the empty name, which the engine takes as the
      // previous result. Skipping it would lose a layer.
      if (node.name == "feMergeNode") p.mergeInputs.emplace_back(WrittenOr(node, "in", ""));
    }
  } else if (name == "feColorMatrix") {
    p.kind = PrimitiveKind::ColorMatrix;
    p.matrix = ColorMatrixOf(primitive);
  } else if (name == "feComponentTransfer") {
    p.kind = PrimitiveKind::ComponentTransfer;
    static const char* const channels[] = {"feFuncR", "feFuncG", "feFuncB", "feFuncA"};
    for (const FilterNode& node : primitive.children) {
      // The index follows R, G, B, A. When a channel has several functions the last one wins, and
      // a channel with none keeps the default record.
      for (size_t i = 0; i < 4; ++i) {
        if (node.name == channels[i]) p.transfer[i] = TransferOf(node);
      }
    }
  } else if (name == "feMorphology") {
    p.kind = PrimitiveKind::Morphology;
    ReadMorphology(c, primitive, p);
  } else if (name == "feDiffuseLighting" || name == "feSpecularLighting") {
    p.kind = PrimitiveKind::Lighting;
    // Without a light source there is nothing lit: transparent black, as
    // the references draw it.
    if (!ReadLighting(c, primitive, name == "feSpecularLighting", p.lighting)) {
      p.kind = PrimitiveKind::Flood;
      p.color = {0, 0, 0, 0};
    }
  } else if (name == "feConvolveMatrix") {
    p.kind = PrimitiveKind::ConvolveMatrix;
    // A kernel in error (a bad order or target, too few or too many
    // weights, a divisor of 0) makes transparent black, as Chromium and
    // resvg draw it (SVG 1.1 hid the element).
    if (!ReadConvolveMatrix(primitive, p.convolve)) {
      p.kind = PrimitiveKind::Flood;
      p.color = {0, 0, 0, 0};
    }
  } else if (name == "feDisplacementMap") {
    p.kind = PrimitiveKind::DisplacementMap;
    const float scale = Number(primitive, "scale", 0);
    // One scale serves both axes but can differ in pixels: 0.1 in bounding-box units on a box 200
    // by 50, with no matrix scaling, gives 20 across and 5 down.
    p.scaleX = ScaledX(c, scale);
    p.scaleY = ScaledY(c, scale);
    p.xChannel = ChannelNamed(WrittenOr(primitive, "xChannelSelector", "A"));
    p.yChannel = ChannelNamed(WrittenOr(primitive, "yChannelSelector", "A"));
  } else if (name == "feTurbulence") {
    p.kind = PrimitiveKind::Turbulence;
    ReadTurbulence(c, primitive, subregion, p.turbulence);
  } else if (name == "feTile") {
    p.kind = PrimitiveKind::Tile;
  } else if (name == "feImage") {
    p.kind = PrimitiveKind::Image;
    ReadImage(c, primitive, subregion, p.image);
  } else if (name == "feDropShadow") {
    p.kind = PrimitiveKind::DropShadow;
    // A drop shadow defaults to 2 for deviation and offset, where blur and plain offset pass 0 to
    // the same readers. The default is scaled like a written value: a missing dx at a scale of 3
    // moves 6 pixels.
    ReadDeviation(c, primitive, 2, p);
    ReadOffset(c, primitive, 2, p);
    p.color = FloodColor(primitive);
  } else {
    return false;
  }
  return true;
}

// False for a primitive the engine does not draw.
bool ReadPrimitive(const PrimitiveContext& c, const FilterNode& primitive, FilterPrimitive& p) {
  p.in = WrittenOr(primitive, "in", "");
  p.in2 = WrittenOr(primitive, "in2", "");
  p.result = WrittenOr(primitive, "result", "");
  p.linearRgb = primitive.linearRgb;
  const HookRect subregion = Region(primitive, c.space, c.boundingBoxUnits, c.region);
  const PixelRect pixels = DevicePixels(c.space.matrix, subregion, 0, 0);
  // Shifted so that 0, 0 is the region's corner. The result may reach past the image: device
  // columns 30 to 60 in a region starting at 40 become -10 to 20. ClearOutside clamps such
  // rectangles.
  p.subregion = {pixels.left - c.pixels.left, pixels.top - c.pixels.top,
                 pixels.right - c.pixels.left, pixels.bottom - c.pixels.top};
  return ReadKind(c, primitive, subregion, p);
}

}  // namespace

bool ReadFilterRegion(const FilterNode& filter, const FilterSpace& space, HookRect& region) {
  const bool boundingBoxUnits = ObjectBoundingBoxUnits(filter, "filterUnits", true);
  const HookRect& box = space.boundingBox;
  // Fractions of a box without area would mean nothing. In user-space units an element such as a
  // horizontal line can still be filtered, so the test applies to bounding-box units only.
  if (boundingBoxUnits && (box.width <= 0 || box.height <= 0)) return false;
  // The default region, -10% to 110% of the box (or of the viewport).
  const HookRect fallback =
      boundingBoxUnits
          ? HookRect{box.x + -0.1f * box.width, box.y + -0.1f * box.height, 1.2f * box.width,
                     1.2f * box.height}
          : HookRect{-0.1f * space.viewportWidth, -0.1f * space.viewportHeight,
                     1.2f * space.viewportWidth, 1.2f * space.viewportHeight};
  region = Region(filter, space, boundingBoxUnits, fallback);
  // By now `region` has been overwritten even if the answer is false, whereas the early return
  // above leaves it untouched.
  return region.width > 0 && region.height > 0;
}

bool ReadPrimitives(const FilterNode& filter, const FilterSpace& space, const HookRect& region,
                    const PixelRect& device, dorpane::DrawPicture drawPicture,
                    std::vector<FilterPrimitive>& primitives) {
  const PrimitiveContext context{space, region, device,
                                 ObjectBoundingBoxUnits(filter, "primitiveUnits", false),
                                 drawPicture};
  for (const FilterNode& node : filter.children) {
    // The record is appended first and filled in place. After a false return the vector therefore
    // ends in a partly read record, and the caller must not run it. Existing entries are kept, so
    // the vector should come in empty.
    primitives.emplace_back();
    if (!ReadPrimitive(context, node, primitives.back())) return false;
  }
  return true;
}
