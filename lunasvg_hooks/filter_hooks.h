// The hooks through which our lunasvg patches (0010-filter-effects,
// 0011-mix-blend-mode in cmake/lunasvg-patches/) hand filter effects and
// blend modes to our engine. Only plain types cross: the library describes
// a <filter> as the text it was written with, with the styled values it
// alone can resolve (colours, color-interpolation-filters), and lends its
// layers as bare pixel memory. Nothing here knows the library's types, so a
// lunasvg upgrade touches the patches and not our code.
//
// Threads: whichever renders; the calls keep no state between them. Views
// and pointers are borrowed for the call only. The library keeps its own
// budget: it passes what is left and charges what a call reports spent,
// ending the render when a call reports the budget spent.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace dorpane {

struct HookRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// (x, y) maps to (a x + c y + e, b x + d y + f).
struct HookMatrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// <filter>, one of its primitives, or a primitive's child (feMergeNode, a
// light source, feFuncR...), as written. The styled values matter for
// primitives only.
struct FilterNode {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;  // document order
  std::array<uint8_t, 4> floodColor = {0, 0, 0, 255};  // straight sRGB and alpha
  float floodOpacity = 1;
  std::array<uint8_t, 3> lightingColor = {255, 255, 255};
  bool linearRgb = true;
  bool pixelated = false;  // image-rendering asks for blocks (optimizeSpeed, pixelated)
  std::vector<FilterNode> children;
};

// The filtered element's user space and what its lengths are relative to.
struct FilterSpace {
  HookMatrix matrix;      // user space to device pixels
  HookRect boundingBox;   // of its fill, in user space
  float fontSize = 16;    // em; ex is half of it
  float viewportWidth = 0;
  float viewportHeight = 0;
};

// Premultiplied ARGB words (alpha in the high byte), rows `stride` bytes
// apart; (x, y) is the device pixel of the top-left one.
struct LayerPixels {
  uint8_t* data = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The document's work budget in its own units; unlimited for tools that
// render the library alone. The document is charged once a call ends, so
// the engine also reads the document's cancel flag (may be null) before
// each primitive: a long chain stops for a cancel.
struct WorkBudget {
  bool limited = false;
  uint64_t unitsLeft = 0;
  const volatile int32_t* cancel = nullptr;
};

struct WorkOutcome {
  uint64_t unitsSpent = 0;
  bool budgetSpent = false;  // the library ends the render
};

// feImage's picture, drawn onto `target`, which starts transparent: either
// embedded base64 data placed in `box` (user space) by preserveAspectRatio
// (null when not written) and drawn through `matrix`, or, with elementId
// set, the document's element of that id drawn as a <use> of it would be,
// through `matrix`. A picture that cannot be decoded, an id that names no
// element, or one drawn while another feImage draws an element, leaves it
// so.
struct PictureRequest {
  std::string_view base64;
  const std::string_view* placement = nullptr;
  HookRect box;
  HookMatrix matrix;
  LayerPixels target;
  std::string_view elementId;
  bool pixelated = false;  // an embedded picture enlarged as blocks
};
using DrawPicture = void (*)(const PictureRequest& request);

// A CSS colour as the library reads one (named, #hex, rgb()...; not
// currentColor), straight sRGB and alpha; false when the text is not one.
using ReadColor = bool (*)(std::string_view text, std::array<uint8_t, 4>& rgba);

struct FilterRequest {
  std::string_view property;          // the element's `filter` as written
  const FilterNode* filter = nullptr; // the <filter> FilterReference names, if any
  FilterSpace space;
  LayerPixels layer;                  // what the element drew, filtered in place
  WorkBudget budget;
  DrawPicture drawPicture = nullptr;
  std::array<uint8_t, 4> currentColor = {0, 0, 0, 255};  // the element's `color`
  ReadColor readColor = nullptr;     // for the colours of filter functions
};

// The id in the `filter` property's url(#id); empty when it names none.
std::string_view FilterReference(std::string_view property);

// The region the filter paints, in user space: that of `filter` (the
// <filter> FilterReference names; may be null) grown by the reach of the
// filter functions the property lists, or with functions alone the
// element's box grown so (filter functions have no region of their own);
// false when there is none (the library then keeps the element's own box).
bool FilterEffectRegion(std::string_view property, const FilterNode* filter,
                        const FilterSpace& space, HookRect& region);

// Replaces the layer with the filtered picture: the <filter>, then the
// filter functions after it (blur(), drop-shadow()...). A list CSS refuses
// or a primitive the engine does not draw leaves it as it is; a reference
// to no filter, an empty region or a filter without primitives clears it.
// written is the filter region (user space) once the filtered picture is in
// the layer, else empty: under a rotation or skew the library cuts the
// layer to it, since the engine fills the upright pixels around it.
WorkOutcome ApplyFilterEffect(const FilterRequest& request, HookRect& written);

// True for the CSS name of a blend mode BlendLayer draws.
bool IsBlendMode(std::string_view name);

// Blends `layer` at `opacity` onto `target` where they overlap.
WorkOutcome BlendLayer(std::string_view mode, const LayerPixels& layer, const LayerPixels& target,
                       float opacity, const WorkBudget& budget);

}  // namespace dorpane
