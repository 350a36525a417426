// A <filter> as the library hands it over (lunasvg_hooks/filter_hooks.h),
// read into the engine's records: regions in both units systems with
// lengths in any unit, primitive values scaled to device pixels, and the hooks
// themselves on a small layer of ARGB words. Expected values are worked by
// hand from the drawing's numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lunasvg_hooks/filter_hooks.h"
#include "raster/filters/filter_attributes.h"
#include "raster/filters/filter_reading.h"

namespace {

using dorpane::FilterNode;
using dorpane::FilterSpace;
using dorpane::HookRect;

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// The attribute names and values are views, not copies, so the text handed in must outlive the
// node. The callers here pass string literals.
FilterNode Node(std::string_view name, Attributes attributes,
                std::vector<FilterNode> children = {}) {
  FilterNode node;
  node.name = name;
  node.attributes = std::move(attributes);
  node.children = std::move(children);
  return node;
}

// A box at (10, 20) of 100 x 50 in a 400 x 300 viewport, font size 16,
// drawn at twice its size.
FilterSpace Space() {
  FilterSpace space;
  // Scales by 2 both ways without moving, so a user length of 10 is 20 device pixels. Most
  // expected numbers in the ReadPrimitives tests come from this factor.
  space.matrix = {2, 0, 0, 2, 0, 0};
  // Width and height differ so that a fraction taken of the wrong side shows: 10% is 10 across but
  // 5 down.
  space.boundingBox = {10, 20, 100, 50};
  space.fontSize = 16;
  // Percentages in user space are taken of these two, not of the box: 50% is 200 across and 150
  // down.
  space.viewportWidth = 400;
  space.viewportHeight = 300;
  return space;
}

// Regions come back in user space, before the matrix's factor of 2. Attributes not written count
// as -10% and 120%: of the box that gives x = 10 - 10 = 0, y = 20 - 5 = 15 and 120 x 60; of the
// viewport, -40, -30 and 480 x 360. Units go by 96 to the inch, so 25.4mm and 72pt are both 96,
// and an ex is half the font size, 8.
TEST(ReadFilterRegion, ResolvesLengthsInEitherUnits) {
  const struct {
    const char* name;
    Attributes attributes;
    HookRect region;
  } cases[] = {
      {"bounding box default", {}, {0, 15, 120, 60}},
      {"bounding box fractions", {{"x", "0"}, {"y", "0.5"}, {"width", "2"}, {"height", "1"}},
       {10, 45, 200, 50}},
      {"bounding box percentages", {{"x", "-25%"}, {"width", "150%"}}, {-15, 15, 150, 60}},
      {"user space default", {{"filterUnits", "userSpaceOnUse"}}, {-40, -30, 480, 360}},
      {"user space units",
       {{"filterUnits", "userSpaceOnUse"}, {"x", "1in"}, {"y", "2em"}, {"width", "50%"},
        {"height", "50%"}},
       {96, 32, 200, 150}},
      {"user space ex and mm",
       {{"filterUnits", "userSpaceOnUse"}, {"x", "1ex"}, {"y", "0"}, {"width", "25.4mm"},
        {"height", "72pt"}},
       {8, 0, 96, 96}},
      {"not a length keeps the default", {{"width", "wide"}, {"height", "3 px"}},
       {0, 15, 120, 60}},
  };
  for (const auto& c : cases) {
    HookRect region;
    // Stops the test when no region is read, since the comparisons below would then look at a
    // rectangle that was not filled in.
    ASSERT_TRUE(ReadFilterRegion(Node("filter", c.attributes), Space(), region)) << c.name;
    EXPECT_FLOAT_EQ(region.x, c.region.x) << c.name;
    EXPECT_FLOAT_EQ(region.y, c.region.y) << c.name;
    EXPECT_FLOAT_EQ(region.width, c.region.width) << c.name;
    EXPECT_FLOAT_EQ(region.height, c.region.height) << c.name;
  }
}

TEST(ReadFilterRegion, HasNoneWhenEmpty) {
  FilterSpace flat = Space();
  // With a flat box, the default height of 120% is 120% of nothing.
  flat.boundingBox.height = 0;
  HookRect region;
  // Still in fractions of the box, so this asks for a width of -100.
  EXPECT_FALSE(ReadFilterRegion(Node("filter", {{"width", "-1"}}), Space(), region));
  EXPECT_FALSE(ReadFilterRegion(Node("filter", {{"height", "0%"}}), Space(), region));
  EXPECT_FALSE(ReadFilterRegion(Node("filter", {}), flat, region));
  // The same flat box does no harm in user space, where the default height is 120% of the
  // viewport's 300.
  EXPECT_TRUE(ReadFilterRegion(Node("filter", {{"filterUnits", "userSpaceOnUse"}}), flat, region));
}

// The primitives of a user-space filter over (0, 0, 100, 100), whose
// device pixels are (0, 0)-(200, 200).
std::vector<FilterPrimitive> Primitives(FilterNode filter, dorpane::DrawPicture draw = nullptr,
                                        bool expected = true) {
  std::vector<FilterPrimitive> primitives;
  // An EXPECT, as gtest's ASSERT macros return without a value and cannot be used in a function
  // that returns one. Callers therefore check the size of the list themselves before they index
  // it.
  EXPECT_EQ(ReadPrimitives(filter, Space(), {0, 0, 100, 100}, {0, 0, 200, 200}, draw, primitives),
            expected);
  return primitives;
}

// A subregion is held as edges on the device, not as a corner and a size: x = 10 with width 20
// runs from 10 * 2 = 20 to (10 + 20) * 2 = 60. A side that is not written, or not a length, comes
// from the filter's region. In box units x = 0.5 is 10 + 0.5 * 100 = 60, so 120 on the device, and
// a width of 10% adds 10 user units, ending at 140.
TEST(ReadPrimitives, SubregionsTakeLengthsWithUnits) {
  const struct {
    const char* name;
    const char* primitiveUnits;
    Attributes attributes;
    PixelRect subregion;
  } cases[] = {
      {"none written is the region", "userSpaceOnUse", {}, {0, 0, 200, 200}},
      {"user units", "userSpaceOnUse", {{"x", "10"}, {"width", "20px"}}, {20, 0, 60, 200}},
      {"absolute units", "userSpaceOnUse", {{"y", "0.25in"}, {"height", "6pt"}},
       {0, 48, 200, 64}},
      {"percent of the viewport", "userSpaceOnUse", {{"x", "5%"}, {"width", "10%"}},
       {40, 0, 120, 200}},
      {"em of the font", "userSpaceOnUse", {{"x", "1em"}, {"width", "0.5em"}}, {32, 0, 48, 200}},
      {"bounding box fractions", "objectBoundingBox", {{"x", "0.5"}, {"width", "10%"}},
       {120, 0, 140, 200}},
      {"not a length is the region's", "userSpaceOnUse", {{"x", "left"}, {"width", "1 0"}},
       {0, 0, 200, 200}},
  };
  for (const auto& c : cases) {
    Attributes attributes = c.attributes;
    const std::vector<FilterPrimitive> primitives = Primitives(Node(
        "filter", {{"primitiveUnits", c.primitiveUnits}}, {Node("feFlood", attributes)}));
    ASSERT_EQ(primitives.size(), 1u) << c.name;
    const PixelRect& s = primitives[0].subregion;
    EXPECT_EQ(s.left, c.subregion.left) << c.name;
    EXPECT_EQ(s.top, c.subregion.top) << c.name;
    EXPECT_EQ(s.right, c.subregion.right) << c.name;
    EXPECT_EQ(s.bottom, c.subregion.bottom) << c.name;
  }
}

TEST(ReadPrimitives, ScalesValuesToDevicePixels) {
  FilterNode flood = Node("feFlood", {{"result", "paint"}});
  // The colour, its opacity and the colour space are fields of the node, not entries in its
  // attribute list, so they are set here by hand.
  flood.floodColor = {255, 128, 0, 200};
  flood.floodOpacity = 0.5f;
  flood.linearRgb = false;
  const std::vector<FilterPrimitive> p = Primitives(Node(
      "filter", {},
      {Node("feGaussianBlur", {{"stdDeviation", "1.5,3"}, {"in", "SourceAlpha"}}),
       Node("feOffset", {{"dx", "2.8"}, {"dy", "-1"}}), flood,
       Node("feMorphology", {{"radius", "1 0"}}),
       Node("feMerge", {}, {Node("feMergeNode", {{"in", "paint"}}), Node("feMergeNode", {})}),
       Node("feBlend", {{"mode", "screen"}, {"in2", "paint"}})}));
  // Ends the test before the indexing below can run past the list.
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].kind, PrimitiveKind::GaussianBlur);
  EXPECT_EQ(p[0].in, "SourceAlpha");
  // A comma parts the two numbers as well as a space does: 1.5 and 3, each times 2.
  EXPECT_FLOAT_EQ(p[0].deviationX, 3);
  EXPECT_FLOAT_EQ(p[0].deviationY, 6);
  EXPECT_EQ(p[1].dx, 5);  // 5.6, its whole part
  EXPECT_EQ(p[1].dy, -2);
  EXPECT_TRUE(p[1].keepsInputArea);  // no subregion of its own
  EXPECT_EQ(p[2].result, "paint");
  EXPECT_FALSE(p[2].linearRgb);
  // The opacity goes into the alpha alone, 200 * 0.5 = 100; the 128 of green stays as it was, so
  // the colour is not premultiplied here.
  EXPECT_EQ(p[2].color, (std::array<uint8_t, 4>{255, 128, 0, 100}));
  // The radius across was written as 1, yet it reads as 0: a zero in one direction switches off
  // both.
  EXPECT_EQ(p[3].radiusX, 0);  // a zero radius leaves the input as it is
  // A feMergeNode without `in` keeps its place in the list as an empty name.
  EXPECT_EQ(p[4].mergeInputs, (std::vector<std::string>{"paint", ""}));
  EXPECT_EQ(p[5].blendMode, BlendMode::Screen);
  EXPECT_EQ(p[5].in2, "paint");
}

// A kernel in error does not make the reading fail: the primitive stays in the chain as a flood
// with alpha 0. A divisor written as 0 is an error, while weights that sum to 0 with no divisor
// written are not. Targets count from 0, so 3 is one past the end of a kernel 3 wide.
TEST(ReadPrimitives, AConvolveMatrixInErrorIsTransparentBlack) {
  // Nine weights fit the order used when none is written, 3 x 3. They would also match an order of
  // -3 squared, so the count alone does not catch a negative order.
  const char* const nine = "0 1 0 1 1 1 0 1 0";
  const struct {
    const char* name;
    Attributes attributes;
    bool inError;
  } cases[] = {
      {"a valid kernel", {{"kernelMatrix", nine}}, false},
      {"a divisor not written, weights summing to 0", {{"kernelMatrix", "1 -1 0 0 0 0 0 0 0"}},
       false},
      {"order 0", {{"order", "0"}, {"kernelMatrix", nine}}, true},
      {"a negative order", {{"order", "-3"}, {"kernelMatrix", nine}}, true},
      {"too few weights", {{"kernelMatrix", "0 1 0 1 1 1 0 1"}}, true},
      {"too many weights", {{"kernelMatrix", "0 1 0 1 1 1 0 1 0 1"}}, true},
      {"no kernel", {}, true},
      {"a divisor of 0", {{"divisor", "0"}, {"kernelMatrix", nine}}, true},
      {"a target outside the kernel", {{"targetX", "3"}, {"kernelMatrix", nine}}, true},
  };
  for (const auto& c : cases) {
    const std::vector<FilterPrimitive> primitives =
        Primitives(Node("filter", {}, {Node("feConvolveMatrix", c.attributes)}));
    ASSERT_EQ(primitives.size(), 1u) << c.name;
    EXPECT_EQ(primitives[0].kind,
              c.inError ? PrimitiveKind::Flood : PrimitiveKind::ConvolveMatrix)
        << c.name;
    if (c.inError) {
      EXPECT_EQ(primitives[0].color[3], 0) << c.name;
    }
  }
}

// Values written as something else than their type read as not written
// (or, for the lists with a count, as in error), never as the number they
// start with; the scale is 2 (Space()).
TEST(ReadPrimitives, ValuesWrittenInErrorAreNotTakenForNumbers) {
  const std::vector<FilterPrimitive> p = Primitives(Node(
      "filter", {},
      {Node("feGaussianBlur", {{"stdDeviation", "5 10 15"}}),
       Node("feMorphology", {{"radius", "1 2 3"}}),
       Node("feOffset", {{"dx", "20%"}, {"dy", "3px"}}),
       Node("feDropShadow", {{"dx", "10%"}}),
       Node("feColorMatrix", {{"type", "saturate"}, {"values", "99"}}),
       Node("feColorMatrix", {{"type", "saturate"}, {"values", "-0.5"}}),
       Node("feComponentTransfer", {},
            {Node("feFuncB", {{"type", "gamma"}, {"amplitude", "2px"}, {"offset", "0.5%"}}),
             Node("feFuncG", {{"type", "table"}, {"tableValues", "0 1px"}})}),
       Node("feTurbulence", {{"baseFrequency", "0.05 -0.01"}, {"seed", "1.9"}}),
       Node("feTurbulence", {{"baseFrequency", "0.1 0.2 0.3"}}),
       Node("feDiffuseLighting", {}, {Node("feSpotLight", {{"specularExponent", "-10"}})}),
       Node("feDiffuseLighting", {}, {Node("feFuncR", {})})}));
  ASSERT_EQ(p.size(), 11u);
  // The whole value is dropped; the first two of three numbers are not used.
  EXPECT_EQ(p[0].deviationX, 0);  // more than x and y: no blur
  EXPECT_EQ(p[0].deviationY, 0);
  EXPECT_EQ(p[1].radiusX, 0);
  // For feOffset the value that stands in is 0, unlike the 2 of feDropShadow below.
  EXPECT_EQ(p[2].dx, 0);
  EXPECT_EQ(p[2].dy, 0);
  EXPECT_EQ(p[3].dx, 4);  // "10%" is no number: the default, 2, at twice the size
  EXPECT_EQ(p[3].dy, 4);
  // A number out of range is still a number, so it is held to the nearer end, 99 to 1 and -0.5 to
  // 0, not dropped.
  EXPECT_EQ(p[4].matrix, SaturateMatrix(1));  // held to [0, 1]
  EXPECT_EQ(p[5].matrix, SaturateMatrix(0));
  // Functions are placed by channel in the order red, green, blue, alpha, not in the order
  // written: feFuncB comes first in the drawing but lands at 2.
  const TransferFunction& blue = p[6].transfer[2];
  EXPECT_EQ(blue.type, TransferType::Gamma);
  // "2px" and "0.5%" are no numbers, so these are the defaults, 1 and 0, and not 2 and 0.5.
  EXPECT_EQ(blue.amplitude, 1);
  EXPECT_EQ(blue.offset, 0);
  // One bad entry empties the table; the valid 0 before it is not kept.
  EXPECT_TRUE(p[6].transfer[1].table.empty());
  // Only the second number is negative, yet both frequencies become 0.
  EXPECT_EQ(p[7].turbulence.baseFrequencyX, 0);  // a negative one: no noise
  EXPECT_EQ(p[7].turbulence.baseFrequencyY, 0);
  // The fraction is kept at this stage; the reader does not round the seed.
  EXPECT_EQ(p[7].turbulence.seed, 1.9f);
  EXPECT_EQ(p[8].turbulence.baseFrequencyX, 0);
  // An exponent below the valid range gives 1, the value used when none is written.
  EXPECT_EQ(p[9].lighting.light.spotExponent, 1);
  // No light source: nothing lit, transparent black.
  EXPECT_EQ(p[10].kind, PrimitiveKind::Flood);
  // The feFuncR child is not a light source, so it does not count as one.
  EXPECT_EQ(p[10].color[3], 0);
}

// One primitive that cannot be drawn refuses the whole filter, even after a valid feFlood. The
// check itself sits in Primitives(), through its last argument, so the returned list is not used.
TEST(ReadPrimitives, RefusesWhatTheEngineDoesNotDraw) {
  const FilterNode refused[] = {
      Node("feUnknown", {}),
      Node("feBlend", {{"mode", "plus-darker"}}),
  };
  for (const FilterNode& primitive : refused) {
    Primitives(Node("filter", {}, {Node("feFlood", {}), primitive}), nullptr, false);
  }
}

// What DrawBluePixel() was last asked for, kept outside it so the tests can look after the call.
// These outlive a single test: each drawing overwrites the strings, the matrix and the flag, but
// the count keeps growing until a test resets it.
std::string drawnBase64;
std::string drawnElement;
bool drawnWithPlacement = false;
dorpane::HookMatrix drawnMatrix;
int drawings = 0;

// A stand-in for the library's picture drawing: one opaque blue pixel at the
// target's top-left.
void DrawBluePixel(const dorpane::PictureRequest& request) {
  ++drawings;
  // Copied into strings of its own, so the text can be read once the request is gone.
  drawnBase64 = std::string(request.base64);
  drawnElement = std::string(request.elementId);
  drawnMatrix = request.matrix;
  // The placement may be absent, so it is tested before it is read; absent counts as false.
  drawnWithPlacement = request.placement && *request.placement == "none";
  // An ARGB word: alpha and blue full. The rest of the target is left untouched, which lets a test
  // see what it held beforehand.
  const uint32_t blue = 0xff0000ff;
  std::memcpy(request.target.data, &blue, 4);
}

TEST(ReadPrimitives, DrawsAnEmbeddedPictureThroughTheLibrary) {
  const std::vector<FilterPrimitive> p = Primitives(
      Node("filter", {},
           {Node("feImage", {{"xlink:href", "data:image/png;base64,AAAA"},
                             {"preserveAspectRatio", "none"}})}),
      DrawBluePixel);
  ASSERT_EQ(p.size(), 1u);
  // What follows the comma of the data URL, still encoded; decoding is left to the drawing
  // function.
  EXPECT_EQ(drawnBase64, "AAAA");
  EXPECT_TRUE(drawnWithPlacement);
  ASSERT_EQ(p[0].image.width, 200);
  // The image holds bytes in the order red, green, blue, alpha, while the target was written as an
  // ARGB word, so blue has moved to place 2.
  EXPECT_EQ(p[0].image.pixels[0], 0);
  EXPECT_EQ(p[0].image.pixels[2], 255);
  EXPECT_EQ(p[0].image.pixels[3], 255);
  // The alpha of the second pixel, which was never drawn: the target starts out transparent.
  EXPECT_EQ(p[0].image.pixels[7], 0);
}

TEST(ReadPrimitives, DrawsAReferencedElementAtTheSubregionsCorner) {
  // The subregion's corner (10, 20) in user space is (20, 40) on the device
  // at the filter's scale of 2.
  const std::vector<FilterPrimitive> p = Primitives(
      Node("filter", {}, {Node("feImage", {{"href", "#shape"}, {"x", "10"}, {"y", "20"}})}),
      DrawBluePixel);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(drawnElement, "shape");
  // A request for an element carries no picture data.
  EXPECT_TRUE(drawnBase64.empty());
  EXPECT_EQ(drawnMatrix.a, 2);
  // The corner is already in device pixels, 10 * 2 and 20 * 2, as the matrix scales first and then
  // moves.
  EXPECT_EQ(drawnMatrix.e, 20);
  EXPECT_EQ(drawnMatrix.f, 40);
  EXPECT_EQ(p[0].image.pixels[3], 255);
}

TEST(ReadPrimitives, APictureThatCannotBeHadIsTransparent) {
  for (const char* href : {"", "picture.png", "https://example.org/a.png", "data:nocomma"}) {
    // The count is shared with the other tests, so it starts anew for each address.
    drawings = 0;
    const std::vector<FilterPrimitive> p =
        Primitives(Node("filter", {}, {Node("feImage", {{"href", href}})}), DrawBluePixel);
    ASSERT_EQ(p.size(), 1u) << href;
    // The drawing function is not even called, yet the primitive stays, with a transparent image
    // of full size.
    EXPECT_EQ(drawings, 0) << href;
    ASSERT_EQ(p[0].image.width, 200) << href;
    EXPECT_EQ(p[0].image.pixels[3], 0) << href;
  }
}

// An empty id means the property does not begin with a usable reference. Spaces and either kind of
// quotes are allowed, and what follows the closing bracket is ignored, but the # and the bracket
// itself are required.
TEST(UrlReference, FindsTheIdOfTheFilter) {
  const struct {
    const char* property;
    const char* id;
  } cases[] = {
      {"url(#shadow)", "shadow"}, {"url('#a')", "a"},    {" url( \"#b\" ) blur(2px)", "b"},
      {"blur(2px)", ""},          {"url(shadow)", ""},   {"url(#)", ""},
      {"url(#open", ""},          {")url(#late)", ""},   {"none", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlReference(c.property), c.id) << c.property;
}

// A 4 x 4 layer at device (10, 10), every pixel half-transparent grey.
struct Layer {
  std::vector<uint32_t> words = std::vector<uint32_t>(16, 0x80404040);
  dorpane::LayerPixels Pixels() {
    // Rows are 16 bytes apart, four pixels of 4 bytes. The result points into `words`, so the
    // layer must outlive it.
    return {reinterpret_cast<uint8_t*>(words.data()), 16, 4, 4, 10, 10};
  }
};

// The request points at the filter and at the layer's words without owning them; both must live
// until the call is over. The matrix keeps its default, under which the tests' user units are
// device pixels.
dorpane::FilterRequest Request(Layer& layer, const FilterNode* filter, const char* property) {
  dorpane::FilterRequest request;
  request.property = property;
  request.filter = filter;
  request.space.boundingBox = {10, 10, 4, 4};
  request.space.viewportWidth = 100;
  request.space.viewportHeight = 100;
  request.layer = layer.Pixels();
  return request;
}

TEST(ApplyFilterEffect, FloodsTheRegionOfTheLayer) {
  FilterNode flood = Node("feFlood", {});
  flood.floodColor = {255, 0, 0, 255};
  const FilterNode filter =
      Node("filter", {{"filterUnits", "userSpaceOnUse"}, {"x", "11"}, {"y", "11"},
                      {"width", "2"}, {"height", "2"}},
           {flood});
  Layer layer;
  dorpane::HookRect written;
  const dorpane::WorkOutcome outcome =
      dorpane::ApplyFilterEffect(Request(layer, &filter, "url(#f)"), written);
  EXPECT_FALSE(outcome.budgetSpent);
  // In device coordinates, not counted from the layer's corner at (10, 10).
  EXPECT_EQ(written.x, 11);
  EXPECT_EQ(written.y, 11);
  EXPECT_EQ(written.width, 2);
  EXPECT_EQ(written.height, 2);
  EXPECT_GT(outcome.unitsSpent, 0u);
  for (int i = 0; i < 16; ++i) {
    // Device columns and rows 11 and 12 are 1 and 2 within the layer. Outside them the grey must
    // be gone as well: the filter's result replaces the layer and is not drawn over it.
    const bool inside = i % 4 >= 1 && i % 4 <= 2 && i / 4 >= 1 && i / 4 <= 2;
    EXPECT_EQ(layer.words[i], inside ? 0xffff0000 : 0u) << i;
  }
}

// Three endings are told apart by the pixel and the flag: left grey, the layer is drawn
// unfiltered; cleared to 0, it is hidden; grey with budgetSpent, the work stopped. The first two
// cases both have no filter node, so the property's text alone decides between them.
TEST(ApplyFilterEffect, LeavesClearsOrStopsAsTheFilterSays) {
  const FilterNode empty = Node("filter", {});
  const FilterNode unknown = Node("filter", {}, {Node("feUnknown", {})});
  const FilterNode blur = Node("filter", {}, {Node("feGaussianBlur", {{"stdDeviation", "1"}})});
  const struct {
    const char* name;
    const FilterNode* filter;
    const char* property;
    bool limited;
    uint64_t units;
    bool cancelled;
    bool budgetSpent;
    uint32_t pixel;
  } cases[] = {
      {"a filter function CSS refuses draws unfiltered", nullptr, "blur(-2px)", false, 0, false,
       false, 0x80404040},
      {"a reference to nothing hides", nullptr, "url(#missing)", false, 0, false, false, 0},
      {"no primitives hides", &empty, "url(#f)", false, 0, false, false, 0},
      {"an unknown primitive draws unfiltered", &unknown, "url(#f)", false, 0, false, false,
       0x80404040},
      {"a spent budget stops before writing", &blur, "url(#f)", true, 0, false, true, 0x80404040},
      {"a set cancel flag stops before writing", &blur, "url(#f)", true, 1u << 20, true, true,
       0x80404040},
  };
  for (const auto& c : cases) {
    // A new layer for each case, as some cases clear it.
    Layer layer;
    dorpane::FilterRequest request = Request(layer, c.filter, c.property);
    // The request holds only the address of this flag, so it has to outlive the call. A cancelled
    // call reports budgetSpent too, even with units to spare.
    const volatile int32_t cancel = c.cancelled ? 1 : 0;
    request.budget = {c.limited, c.units, &cancel};
    dorpane::HookRect written;
    EXPECT_EQ(dorpane::ApplyFilterEffect(request, written).budgetSpent, c.budgetSpent) << c.name;
    EXPECT_EQ(layer.words[5], c.pixel) << c.name;
    // Empty even where the layer was cleared, so the rectangle tells of filter output, not of
    // every change to the layer.
    EXPECT_EQ(written.width, 0) << c.name;
  }
}

TEST(BlendLayer, BlendsWhereTheLayersOverlap) {
  Layer top, bottom;
  top.words.assign(16, 0xff808080);   // opaque mid grey
  bottom.words.assign(16, 0xff00ff00);  // opaque green
  dorpane::LayerPixels target = bottom.Pixels();
  // Moves only the view; the words stay where they are. The top layer covers device columns 10 to
  // 13 and the target 12 to 15, so they share the target's columns 0 and 1.
  target.x = 12;  // overlaps the top layer's right half only
  const dorpane::WorkOutcome outcome =
      dorpane::BlendLayer("multiply", top.Pixels(), target, 1.f, {});
  EXPECT_FALSE(outcome.budgetSpent);
  // Green is 255 * 128 / 255 = 128, or 0x80; red and blue stay 0, as the green layer has none.
  EXPECT_EQ(bottom.words[0], 0xff008000u);  // multiplied
  EXPECT_EQ(bottom.words[2], 0xff00ff00u);  // beyond the top layer
  EXPECT_TRUE(dorpane::IsBlendMode("color-dodge"));
  EXPECT_TRUE(dorpane::IsBlendMode("luminosity"));
  EXPECT_FALSE(dorpane::IsBlendMode("plus-lighter"));
  // Names are matched with their case.
  EXPECT_FALSE(dorpane::IsBlendMode("Multiply"));
}

}  // namespace
