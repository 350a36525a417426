// Results are kept by name with the colour space they were made in; an
// input is converted on the way in when the reading primitive works in the
// other space. Names that are neither a source nor an earlier result read
// as the previous result, as the first primitive reads the source.
#include "raster/filters/filter_graph.h"

#include <map>
#include <utility>

#include "raster/filters/blur.h"
#include "raster/filters/morphology.h"
#include "raster/filters/tile.h"

namespace {

// Named results stay until the chain ends; together they may hold this many
// pixels (a gigabyte), beyond which the chain is refused.
constexpr uint64_t kMaxKeptPixels = uint64_t(1) << 28;

// The flag tells which space the pixels are in now, so it must change along with them if a result
// is kept after conversion.
struct Result {
  FilterImage image;
  bool linearRgb = false;
  PixelRect area;  // the subregion it was made in (what feTile repeats)
};

// State carried from one primitive to the next. The source is held by reference and must outlive
// the chain; `previous` is the latest result, named or not, and means nothing until `started` is
// set.
struct Chain {
  const FilterImage& source;
  std::map<std::string, Result> named;
  Result previous;
  bool started = false;
};

// Copies every fourth byte, the alpha, and leaves the colour channels as BlankImage made them.
FilterImage SourceAlpha(const FilterImage& source) {
  FilterImage alpha = BlankImage(source.width, source.height);
  for (size_t i = 3; i < alpha.pixels.size(); i += 4) alpha.pixels[i] = source.pixels[i];
  return alpha;
}

// The earlier result an input names, or null for a source.
const Result* Earlier(const Chain& chain, const std::string& name) {
  // Checked before the map, so a result that was given one of these two names does not hide the
  // source.
  if (name == "SourceAlpha" || name == "SourceGraphic") return nullptr;
  auto it = chain.named.find(name);
  if (it != chain.named.end()) return &it->second;
  return chain.started ? &chain.previous : nullptr;
}

// Finds the area without copying pixels; a source counts as covering the whole image.
PixelRect InputArea(const Chain& chain, const std::string& name) {
  const Result* earlier = Earlier(chain, name);
  return earlier ? earlier->area : PixelRect{0, 0, chain.source.width, chain.source.height};
}

// Returns a copy, so that the caller may convert or filter it in place while the stored result
// stays as it was for later readers.
Result Input(const Chain& chain, const std::string& name, bool linearRgb) {
  // The source is taken as sRGB, hence the false: a primitive working in linear light gets it
  // converted below.
  Result found{chain.source, false, {0, 0, chain.source.width, chain.source.height}};
  if (const Result* earlier = Earlier(chain, name)) {
    found = *earlier;
  } else if (name == "SourceAlpha") {
    found.image = SourceAlpha(chain.source);
  }
  if (found.linearRgb != linearRgb) {
    if (linearRgb) {
      ConvertToLinearRgb(found.image);
    } else {
      ConvertToSrgb(found.image);
    }
  }
  return found;
}

FilterImage InputImage(const Chain& chain, const std::string& name, bool linearRgb) {
  return Input(chain, name, linearRgb).image;
}

std::array<uint8_t, 4> PremultipliedColor(const std::array<uint8_t, 4>& color, bool linearRgb) {
  std::array<uint8_t, 4> out{};
  for (int c = 0; c < 3; ++c) {
    // Conversion comes before multiplying by alpha because the curve applies to straight colour.
    // Adding 127 rounds the division to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    const uint32_t value = linearRgb ? SrgbToLinear(color[size_t(c)]) : color[size_t(c)];
    out[size_t(c)] = uint8_t((value * color[3] + 127) / 255);
  }
  out[3] = color[3];
  return out;
}

bool DropShadow(const FilterImage& in, const FilterPrimitive& p, FilterBudget& budget,
                FilterImage& out) {
  FilterImage shadow = SourceAlpha(in);
  FilterImage flood, tinted, moved;
  // The order matters: the alpha is blurred, the flood colour is kept where that blur has alpha,
  // the result is moved, and the input is laid on top. The first step that fails ends the chain.
  // p.k is just passed along, since In does not use it.
  return GaussianBlur(shadow, p.deviationX, p.deviationY, budget) &&
         FloodImage(in.width, in.height, PremultipliedColor(p.color, p.linearRgb), flood,
                    budget) &&
         CompositeImages(flood, shadow, CompositeOperator::In, p.k, tinted, budget) &&
         OffsetImage(tinted, p.dx, p.dy, moved, budget) &&
         MergeImages({&moved, &in}, in.width, in.height, out, budget);
}

// Feeds the cost below and must agree with what RunPrimitive reads. A new kind that reads no input
// or two needs its own case, or it is charged for one.
size_t InputCount(const FilterPrimitive& p) {
  switch (p.kind) {
    case PrimitiveKind::Flood:
    case PrimitiveKind::Turbulence:
    case PrimitiveKind::Image:
      return 0;
    case PrimitiveKind::Blend:
    case PrimitiveKind::Composite:
    case PrimitiveKind::DisplacementMap:
      return 2;
    case PrimitiveKind::Merge:
      return p.mergeInputs.size();
    default:
      return 1;
  }
}

// What a primitive costs around its own work, in pixel operations per
// pixel: each input is copied and perhaps converted to the primitive's
// colour space (three), and the result is cleared outside its subregion
// (one).
uint64_t HandlingCost(const FilterPrimitive& p, uint64_t pixels) {
  // A blend of two 100-pixel inputs costs 100 * (3 * 2 + 1) = 700, on top of what BlendImages
  // charges itself.
  return pixels * (3 * uint64_t(InputCount(p)) + 1);
}

// Fetches the inputs in the primitive's colour space and hands them to its filter. Filters that
// work in place get the input copied into `out` first; the others fill `out` from separate images.
// False means the filter refused, and `out` may then be half done.
bool RunPrimitive(const Chain& chain, const FilterPrimitive& p, FilterBudget& budget,
                  FilterImage& out) {
  const int32_t width = chain.source.width, height = chain.source.height;
  switch (p.kind) {
    case PrimitiveKind::GaussianBlur:
      out = InputImage(chain, p.in, p.linearRgb);
      return GaussianBlur(out, p.deviationX, p.deviationY, budget);
    case PrimitiveKind::Offset:
      return OffsetImage(InputImage(chain, p.in, p.linearRgb), p.dx, p.dy, out, budget);
    case PrimitiveKind::Flood:
      return FloodImage(width, height, PremultipliedColor(p.color, p.linearRgb), out, budget);
    case PrimitiveKind::Blend:
      return BlendImages(InputImage(chain, p.in, p.linearRgb), InputImage(chain, p.in2, p.linearRgb),
                         p.blendMode, out, budget);
    case PrimitiveKind::Composite:
      return CompositeImages(InputImage(chain, p.in, p.linearRgb), InputImage(chain, p.in2, p.linearRgb),
                             p.compositeOperator, p.k, out, budget);
    case PrimitiveKind::Merge: {
      std::vector<FilterImage> inputs;
      for (const std::string& name : p.mergeInputs) inputs.push_back(InputImage(chain, name, p.linearRgb));
      std::vector<const FilterImage*> layers;
      // Pointers are taken after all inputs are in, because a growing vector moves its elements
      // and would leave earlier pointers dangling.
      for (const FilterImage& input : inputs) layers.push_back(&input);
      return MergeImages(layers, width, height, out, budget);
    }
    case PrimitiveKind::ColorMatrix:
      out = InputImage(chain, p.in, p.linearRgb);
      return ApplyColorMatrix(out, p.matrix, budget);
    case PrimitiveKind::ComponentTransfer:
      out = InputImage(chain, p.in, p.linearRgb);
      return ApplyComponentTransfer(out, p.transfer, budget);
    case PrimitiveKind::DropShadow:
      return DropShadow(InputImage(chain, p.in, p.linearRgb), p, budget, out);
    case PrimitiveKind::Morphology:
      out = InputImage(chain, p.in, p.linearRgb);
      return Morphology(out, p.radiusX, p.radiusY, p.dilate, budget);
    case PrimitiveKind::Lighting: {
      out = InputImage(chain, p.in, p.linearRgb);
      // A copy, as the primitive is const; the light's colour has to be in the same space as the
      // surface it falls on.
      Lighting lighting = p.lighting;
      if (p.linearRgb) {
        for (uint8_t& channel : lighting.color) channel = SrgbToLinear(channel);
      }
      return LightImage(out, lighting, budget);
    }
    case PrimitiveKind::ConvolveMatrix:
      out = InputImage(chain, p.in, p.linearRgb);
      return Convolve(out, p.convolve, budget);
    case PrimitiveKind::DisplacementMap:
      return Displace(InputImage(chain, p.in, p.linearRgb), InputImage(chain, p.in2, p.linearRgb),
                      p.scaleX, p.scaleY, p.xChannel, p.yChannel, out, budget);
    case PrimitiveKind::Turbulence:
      return TurbulenceImage(width, height, p.turbulence, out, budget);
    case PrimitiveKind::Image:
      out = p.image;
      // The picture is held in sRGB and converted on this copy, so the primitive's own stays
      // unchanged.
      if (p.linearRgb) ConvertToLinearRgb(out);
      return true;
    case PrimitiveKind::Tile: {
      // Tiling needs the area along with the pixels, so it asks for the whole Result.
      const Result tile = Input(chain, p.in, p.linearRgb);
      return TileImage(tile.image, tile.area, out, budget);
    }
  }
  // Reached only by a kind that has no case above.
  return false;
}

}  // namespace

// Runs the primitives in order and writes `output` once, at the end; a refusal on the way leaves
// it untouched. An empty list gives an empty image and false.
bool RunFilter(const FilterImage& source, const std::vector<FilterPrimitive>& primitives,
               FilterBudget& budget, FilterImage& output) {
  Chain chain{source, {}, {}, false};
  uint64_t keptPixels = 0;
  for (const FilterPrimitive& p : primitives) {
    // Counted before the primitive runs, so that the limit stops the chain before more memory is
    // taken. At 1000 x 1000 pixels, 268 named results fit. A reused name counts again.
    if (!p.result.empty()) keptPixels += uint64_t(source.width) * uint64_t(source.height);
    if (keptPixels > kMaxKeptPixels) return false;
    Result made{{}, p.linearRgb, p.subregion};
    // Some primitives pass on their input's area instead of their own subregion. It is looked up
    // here while `previous` is still the earlier result.
    if (p.keepsInputArea) made.area = InputArea(chain, p.in);
    const uint64_t pixels = uint64_t(source.width) * uint64_t(source.height);
    // Handling is charged first, so the inputs are not copied when the budget cannot pay for it.
    if (!ChargeBudget(budget, HandlingCost(p, pixels)) ||
        !RunPrimitive(chain, p, budget, made.image)) {
      return false;
    }
    // Done before storing, so that the named copy and `previous` both hold the clipped image.
    ClearOutside(made.image, p.subregion);
    // The copy must come before the move below, which empties `made`.
    if (!p.result.empty()) chain.named[p.result] = made;
    chain.previous = std::move(made);
    chain.started = true;
  }
  // An empty name is neither a source nor a stored result, so it reads the last one; false asks
  // for it in sRGB.
  output = chain.started ? InputImage(chain, "", false) : FilterImage{};
  return chain.started;
}
