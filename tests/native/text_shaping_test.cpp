// The text-shaping hook (lunasvg_hooks/text_shaping_hooks.h) over real
// fonts: the system's DejaVu and Noto faces (the packages the set-up
// installs) for ligatures, kerning and Arabic joining, and a variable face
// from the pinned HarfBuzz source's own test fonts for the axes. Then the
// reading of the CSS font properties into features and axes, and shaped
// text drawn by the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <lunasvg.h>

#include "tests/common/library_pixels.h"

#include "lunasvg_hooks/text_shaping_hooks.h"

namespace {

using dorpane::FontFeature;
using dorpane::FontVariation;
using dorpane::OpenTypeTag;
using dorpane::ShapedGlyph;
using dorpane::ShapingStyle;

// A font file's bytes and the face over them, which borrows them.
struct LoadedFont {
  // Declared before face, so it is destroyed after it: members go in reverse order, and the face
  // reads these bytes for as long as it lives.
  std::string bytes;
  // Starts null with its deleter already set. unique_ptr skips the deleter on null, so a font that
  // fails to load can still be destroyed.
  std::unique_ptr<dorpane::ShapingFace, void (*)(dorpane::ShapingFace*)> face{nullptr,
                                                                               dorpane::DestroyShapingFace};
};

// The font lives on the heap because the face keeps a pointer into bytes. Returning the unique_ptr
// moves only the pointer and leaves the string where it is. A file that can't be opened leaves
// bytes empty, so tests check the face for null before shaping with it.
std::unique_ptr<LoadedFont> Load(const std::string& path) {
  auto font = std::make_unique<LoadedFont>();
  std::ifstream file(path, std::ios::binary);
  font->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  font->face.reset(dorpane::CreateShapingFace(
      {reinterpret_cast<const uint8_t*>(font->bytes.data()), font->bytes.size(), 0}));
  return font;
}

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kNotoSans[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char kNaskh[] = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
const char kDevanagari[] = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
// The directory macro has to expand to a string literal, since it is joined to the path by literal
// concatenation.
const std::string kVariable = DORPANE_HARFBUZZ_DIR "/test/api/fonts/Roboto-Variable.abc.ttf";

std::vector<ShapedGlyph> Shape(const LoadedFont& font, std::u32string_view text,
                               std::vector<FontFeature> features = {},
                               std::vector<FontVariation> variations = {}) {
  // Only size, features and axes are set. Direction, script and language keep their defaults, for
  // the Arabic and Devanagari tests too. At size 100 one pixel is a hundredth of the em, which
  // makes the tolerances below easy to read.
  ShapingStyle style;
  style.size = 100;
  style.features = std::move(features);
  style.variations = std::move(variations);
  return dorpane::ShapeText(*font.face, style, text);
}

// Width of the shaped text in pixels: the sum of the pen movements, not the extent of the ink. No
// glyphs give 0.
float Advance(const std::vector<ShapedGlyph>& glyphs) {
  float advance = 0;
  for (const ShapedGlyph& g : glyphs) advance += g.xAdvance;
  return advance;
}

TEST(ShapeText, MakesALigatureOfFiUnlessLigaturesAreOff) {
  auto font = Load(kDejaVu);
  ASSERT_NE(font->face, nullptr);
  const auto ligature = Shape(*font, U"fi");
  // One glyph for two characters shows that they were joined. Its cluster is the index of the
  // first character it stands for.
  ASSERT_EQ(ligature.size(), 1u);
  EXPECT_EQ(ligature[0].cluster, 0u);
  const auto f = Shape(*font, U"f");
  const auto i = Shape(*font, U"i");
  // Unlike both single letters, which rules out a result that merely lost one of them.
  EXPECT_NE(ligature[0].glyph, f[0].glyph);
  EXPECT_NE(ligature[0].glyph, i[0].glyph);

  dorpane::CssFontProperties spaced;
  spaced.letterSpaced = true;
  dorpane::CssFontProperties none;
  none.variantLigatures = "none";
  // Two separate CSS routes have to switch the ligature off: letter spacing, and
  // font-variant-ligatures set to none. Each must give back the plain glyphs with one cluster per
  // character.
  for (const auto& css : {spaced, none}) {
    const auto apart = Shape(*font, U"fi", dorpane::FeaturesFromCss(css));
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_EQ(apart[0].glyph, f[0].glyph);
    EXPECT_EQ(apart[1].glyph, i[0].glyph);
    EXPECT_EQ(apart[1].cluster, 1u);
  }
}

TEST(ShapeText, KernsAPairUnlessKerningIsOff) {
  auto font = Load(kNotoSans);
  ASSERT_NE(font->face, nullptr);
  // Letters shaped one at a time have no neighbour to kern against, so this sum is the unkerned
  // width.
  const float apart = Advance(Shape(*font, U"A")) + Advance(Shape(*font, U"V"));
  // The pair must be more than a pixel narrower, so a rounding difference can't pass for kerning.
  EXPECT_LT(Advance(Shape(*font, U"AV")), apart - 1);
  dorpane::CssFontProperties css;
  css.kerning = "none";
  EXPECT_FLOAT_EQ(Advance(Shape(*font, U"AV", dorpane::FeaturesFromCss(css))), apart);
}

TEST(ShapeText, JoinsArabicRightToLeft) {
  auto font = Load(kNaskh);
  ASSERT_NE(font->face, nullptr);
  const auto isolated = Shape(*font, U"\u0628");  // beh
  ASSERT_EQ(isolated.size(), 1u);
  // The same letter three times, so a difference between the glyphs can come only from its place
  // in the word.
  const auto joined = Shape(*font, U"\u0628\u0628\u0628");
  ASSERT_EQ(joined.size(), 3u);
  // Visual order: the last character leftmost.
  EXPECT_EQ(joined[0].cluster, 2u);
  EXPECT_EQ(joined[2].cluster, 0u);
  // Final, medial and initial forms, each unlike the isolated one.
  EXPECT_NE(joined[0].glyph, joined[1].glyph);
  EXPECT_NE(joined[1].glyph, joined[2].glyph);
  for (const ShapedGlyph& g : joined) EXPECT_NE(g.glyph, isolated[0].glyph);
}

TEST(ShapeText, ReordersDevanagari) {
  auto font = Load(kDevanagari);
  ASSERT_NE(font->face, nullptr);
  // ki: the vowel sign i is written before the consonant it follows.
  const auto ki = Shape(*font, U"\u0915\u093F");
  // The consonant alone gives the reference glyph. Finding it second in ki, although it is the
  // first character, shows that the vowel sign was moved in front.
  const auto ka = Shape(*font, U"\u0915");
  ASSERT_EQ(ki.size(), 2u);
  EXPECT_EQ(ki[1].glyph, ka[0].glyph);
  EXPECT_NE(ki[0].glyph, ka[0].glyph);
}

// Records what a glyph's outline drew.
// Its ink is the polygon through the points each segment ends on.
struct Outline {
  // Contours begun, contours closed, and lines and curves drawn. Closing a contour is not counted
  // as a segment.
  int moves = 0, closes = 0, segments = 0;
  // The bounds start inside out, so the first point sets all four. If nothing is drawn, the
  // minimum stays above the maximum.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  float area = 0, startX = 0, startY = 0, lastX = 0, lastY = 0;
  // Widens the bounds and adds half the cross product of the previous point and this one, the
  // signed triangle they make with 0,0. For one square contour 0,0 to 10,0 to 10,10 to 0,10 and
  // back, the steps add 0, 50, 50 and 0, so area is 100. The sign depends on which way the contour
  // runs.
  void Point(float x, float y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
    // Has to come before lastX and lastY are overwritten, as it needs both ends of the edge.
    area += (lastX * y - x * lastY) / 2;
    lastX = x, lastY = y;
  }
  void Move(float x, float y) {
    Point(x, y);
    area -= (lastX * y - x * lastY) / 2;
    // Kept for Close, which gets no coordinates of its own.
    startX = x, startY = y;
  }
  // Runs the last edge back to the start through Point, so the polygon is closed even if the font
  // leaves that edge out. If the contour has already returned there, the extra step adds nothing
  // to area.
  void Close() {
    Point(startX, startY);
    ++closes;
  }
};

Outline Draw(const LoadedFont& font, uint32_t glyph, float x, float y,
             std::vector<FontVariation> variations = {}) {
  Outline outline;
  dorpane::OutlineSink sink;
  // The lambdas capture nothing. They get this pointer back as their first argument, so outline
  // must outlive the DrawGlyphs call.
  sink.closure = &outline;
  sink.moveTo = [](void* c, float px, float py) { ++static_cast<Outline*>(c)->moves, static_cast<Outline*>(c)->Move(px, py); };
  sink.lineTo = [](void* c, float px, float py) { ++static_cast<Outline*>(c)->segments, static_cast<Outline*>(c)->Point(px, py); };
  // Control points are dropped here and in cubicTo. Bounds and area therefore follow the segment
  // ends, not the true curve.
  sink.quadTo = [](void* c, float, float, float px, float py) { ++static_cast<Outline*>(c)->segments, static_cast<Outline*>(c)->Point(px, py); };
  sink.cubicTo = [](void* c, float, float, float, float, float px, float py) { ++static_cast<Outline*>(c)->segments, static_cast<Outline*>(c)->Point(px, py); };
  sink.close = [](void* c) { static_cast<Outline*>(c)->Close(); };
  ShapingStyle style;
  style.size = 100;
  style.variations = std::move(variations);
  const dorpane::PlacedGlyph placed{glyph, x, y};
  const size_t points = dorpane::DrawGlyphs(*font.face, style, &placed, 1, sink);
  // Each move or segment brings at least its end point, and curves bring control points too, so
  // the returned count can't be lower than this sum.
  EXPECT_GE(points, size_t(outline.moves + outline.segments));
  return outline;
}

TEST(DrawGlyphs, DrawsClosedContoursAtThePenWithYDown) {
  auto font = Load(kDejaVu);
  ASSERT_NE(font->face, nullptr);
  const auto l = Shape(*font, U"l");
  const Outline outline = Draw(*font, l[0].glyph, 10, 200);
  EXPECT_GE(outline.moves, 1);
  // Every contour that is begun must also be closed.
  EXPECT_EQ(outline.closes, outline.moves);
  // An "l" of a 100-pixel font stands on the baseline and rises about 76
  // pixels above it, up the page.
  EXPECT_NEAR(outline.maxY, 200, 1);
  // 60 leaves slack below the rise of about 76, while still failing if y pointed up the page.
  EXPECT_LT(outline.minY, 200 - 60);
  // The ink has to lie between the pen at x 10 and the pen's next position, one advance further
  // on.
  EXPECT_GT(outline.minX, 10);
  EXPECT_LT(outline.maxX, 10 + l[0].xAdvance);
}

TEST(FontVariations, MoveAdvancesAndOutlines) {
  auto font = Load(kVariable);
  ASSERT_NE(font->face, nullptr);
  const std::vector<FontVariation> thin = {{OpenTypeTag("wght"), 100}};
  const std::vector<FontVariation> black = {{OpenTypeTag("wght"), 900}};
  // This glyph index serves both drawings below, so they differ only in the weight axis.
  const auto a = Shape(*font, U"a", {}, thin);
  EXPECT_GT(std::abs(Advance(a) - Advance(Shape(*font, U"a", {}, black))), 0.3f);
  // An axis the font doesn't have must be ignored, and must not disturb the valid setting after
  // it.
  EXPECT_EQ(Advance(a), Advance(Shape(*font, U"a", {}, {{OpenTypeTag("nope"), 1}, thin[0]})));
  // Black ink covers far more of the em than thin ink.
  const float thinInk = std::abs(Draw(*font, a[0].glyph, 0, 0, thin).area);
  const float blackInk = std::abs(Draw(*font, a[0].glyph, 0, 0, black).area);
  // Without a floor for the thin outline, an empty one would let any black ink pass the doubling
  // check.
  EXPECT_GT(thinInk, 50) << blackInk;
  EXPECT_GT(blackInk, 2 * thinInk);
}

TEST(CreateShapingFace, RefusesWhatIsNoFont) {
  const std::string junk = "not a font at all, only some bytes";
  EXPECT_EQ(dorpane::CreateShapingFace({reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), 0}),
            nullptr);
  EXPECT_EQ(dorpane::CreateShapingFace({nullptr, 0, 0}), nullptr);
  // A font cut short after its table directory.
  auto font = Load(kDejaVu);
  EXPECT_EQ(dorpane::CreateShapingFace({reinterpret_cast<const uint8_t*>(font->bytes.data()), 300, 0}),
            nullptr);
}

// The array reference accepts only four-character tags with their terminator, so a tag of another
// length does not compile. For liga 0 followed by liga 1, the search from the back stops at 1, and
// asking for 0 gives false.
bool Has(const std::vector<FontFeature>& features, const char (&tag)[5], uint32_t value) {
  // The last setting of a tag is the one shaping uses.
  for (auto it = features.rbegin(); it != features.rend(); ++it)
    if (it->tag == OpenTypeTag(tag)) return it->value == value;
  return false;
}

TEST(FeaturesFromCss, TurnsThePropertiesIntoFeatures) {
  struct Case {
    const char* name;
    dorpane::CssFontProperties css;
    // Compared through Has, so only the last value of a tag matters. The count beside it covers
    // the whole list, including repeated tags: the letter-spacing case has five entries for four
    // tags.
    std::vector<std::pair<const char*, uint32_t>> wanted;
    size_t count;
  };
  // Applies the given change to default properties, so each case states only what differs from
  // nothing set.
  auto css = [](auto set) {
    dorpane::CssFontProperties p;
    set(p);
    return p;
  };
  const Case cases[] = {
      {"nothing set", {}, {}, 0},
      {"small caps", css([](auto& p) { p.variant = "small-caps"; }), {{"smcp", 1}}, 1},
      {"caps longhand", css([](auto& p) { p.variantCaps = "all-small-caps"; }), {{"smcp", 1}, {"c2sc", 1}}, 2},
      {"shorthand words", css([](auto& p) { p.variant = "small-caps  oldstyle-nums"; }), {{"smcp", 1}, {"onum", 1}}, 2},
      {"unknown word drops the value", css([](auto& p) { p.variant = "small-caps bogus"; }), {}, 0},
      {"kerning none", css([](auto& p) { p.kerning = " none "; }), {{"kern", 0}}, 1},
      {"settings", css([](auto& p) { p.featureSettings = "\"liga\" off, 'ss01', \"salt\" 3"; }),
       {{"liga", 0}, {"ss01", 1}, {"salt", 3}}, 3},
      {"bad settings drop all", css([](auto& p) { p.featureSettings = "\"liga\" 0, \"toolong\" 1"; }), {}, 0},
      {"settings win over letter-spacing",
       css([](auto& p) { p.letterSpaced = true; p.featureSettings = "'liga' 1"; }),
       {{"liga", 1}, {"clig", 0}, {"dlig", 0}, {"hlig", 0}}, 5},
  };
  for (const Case& c : cases) {
    const auto features = dorpane::FeaturesFromCss(c.css);
    // Catches features that were added without being wanted, which the loop below would not
    // notice.
    EXPECT_EQ(features.size(), c.count) << c.name;
    for (const auto& [tag, value] : c.wanted) {
      // The table holds plain pointers, which have lost the array length Has asks for. The zeroed
      // fifth byte stays as the terminator.
      char name[5] = {};
      std::copy(tag, tag + 4, name);
      EXPECT_TRUE(Has(features, name, value)) << c.name << ": " << tag;
    }
  }
}

TEST(VariationsFromCss, TakesWeightStretchAndSettingsInThatOrder) {
  dorpane::CssFontProperties css;
  css.weight = "bold";
  css.stretch = "condensed";
  css.size = 40;
  css.variationSettings = "'wght' 250, \"XTRA\" 400.5";
  const auto v = dorpane::VariationsFromCss(css);
  // Weight, stretch and size give one entry each and the settings two. wght may stand twice: 700
  // from the weight comes first and 250 from the settings later.
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].tag, OpenTypeTag("wght"));
  EXPECT_EQ(v[0].value, 700);
  EXPECT_EQ(v[1].tag, OpenTypeTag("wdth"));
  EXPECT_EQ(v[1].value, 75);
  EXPECT_EQ(v[2].tag, OpenTypeTag("opsz"));
  EXPECT_EQ(v[2].value, 40);
  EXPECT_EQ(v[3].value, 250);
  EXPECT_EQ(v[4].tag, OpenTypeTag("XTRA"));
  EXPECT_FLOAT_EQ(v[4].value, 400.5f);
  // Size 0 yields no opsz entry, so the lists below hold only weight and stretch.
  css.size = 0;

  // A missing number, a word for a number, an unquoted tag and a trailing comma. One mistake drops
  // the whole settings list, even the valid 'wght' 100 before the comma, but weight and stretch
  // remain.
  for (const char* bad : {"'wght'", "'wght' heavy", "wght 100", "'wght' 100,"}) {
    css.variationSettings = bad;
    css.stretch = "62.5%";
    const auto w = dorpane::VariationsFromCss(css);
    ASSERT_EQ(w.size(), 2u) << bad;
    EXPECT_EQ(w[1].value, 62.5f);
  }
  // Weight always gives the first entry. Empty, unknown and out-of-range values fall back to 400,
  // while a plain number such as 550 passes through.
  for (const auto& [weight, axis] : {std::pair<const char*, float>{"", 400}, {"normal", 400}, {"550", 550},
                                     {"lighter", 100}, {"2000", 400}, {"heavy", 400}}) {
    css.weight = weight;
    EXPECT_EQ(dorpane::VariationsFromCss(css)[0].value, axis) << weight;
  }
  // With stretch and settings cleared, each list below is the weight followed by at most one style
  // axis.
  css.stretch = "";
  css.variationSettings = "";
  // The slnt axis has the opposite sign to the CSS angle: -8deg becomes 8. Without an angle, or
  // with one out of range such as 100deg, it is -14.
  for (const auto& [style, tag, axis] :
       {std::tuple<const char*, const char*, float>{"oblique", "slnt", -14}, {"oblique -8deg", "slnt", 8},
        {"oblique 100deg", "slnt", -14}, {"italic", "ital", 1}}) {
    css.style = style;
    const auto axes = dorpane::VariationsFromCss(css);
    ASSERT_EQ(axes.size(), 2u) << style;
    EXPECT_EQ(axes[1].tag, OpenTypeTag(tag[0] == 's' ? "slnt" : "ital")) << style;
    EXPECT_EQ(axes[1].value, axis) << style;
  }
  css.style = "normal";
  EXPECT_EQ(dorpane::VariationsFromCss(css).size(), 1u);
}

}  // namespace

namespace {

// The library's own pixels for a drawing of 120 x 60, empty when it drew none.
std::vector<uint8_t> Draw(const std::string& body) {
  // An overload of the Draw above, told apart by its parameters. The attributes use single quotes,
  // which leaves double quotes free for feature tags inside a style.
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'>" + body + "</svg>";
  return LibraryPixels(svg, 120, 60);
}

TEST(ShapedText, LigaturesAndKerningReachThePicture) {
  // The tag is left open so that each case can append its own attributes.
  const std::string text = "<text x='5' y='45' font-family='DejaVu Sans' font-size='40'";
  const auto ligature = Draw(text + ">fi</text>");
  // Blank pictures would satisfy the equality checks below, so ink is required first.
  ASSERT_GT(InkedPixels(ligature), 100u);
  EXPECT_NE(ligature, Draw(text + " style='font-variant-ligatures: none'>fi</text>"));
  EXPECT_EQ(ligature, Draw(text + " style='font-feature-settings: \"liga\" on'>fi</text>"));
  // A spacing of 0.01 is too small to show by itself; the picture changes because any letter
  // spacing breaks the ligature.
  EXPECT_NE(ligature, Draw(text + " letter-spacing='0.01'>fi</text>"));
  // font-kerning is a CSS property only, not an attribute.
  const auto kerned = Draw(text + ">AV</text>");
  EXPECT_NE(kerned, Draw(text + " style='font-kerning: none'>AV</text>"));
  EXPECT_EQ(kerned, Draw(text + " font-kerning='none'>AV</text>"));
}

TEST(ShapedText, KerningStopsWhereACharacterIsPlacedByItsOwnPosition) {
  // A y (or x) of its own starts a new text chunk: the e is set apart from
  // the T, as if kerning were off, though the y moves it nowhere.
  const std::string text = "<text x='5' y='45' font-family='DejaVu Sans' font-size='40'";
  const auto kerned = Draw(text + ">Te</text>");
  const auto unkerned = Draw(text + " style='font-kerning: none'>Te</text>");
  // If the font didn't kern this pair, the comparisons below would tell nothing.
  ASSERT_NE(kerned, unkerned);
  EXPECT_EQ(Draw(text + " y='45 45'>Te</text>"), unkerned);
  // An x of its own for the e must match two separate text elements, so nothing carries over from
  // the T.
  EXPECT_EQ(Draw("<text x='5 29.1' y='45' font-family='DejaVu Sans' font-size='40'>Te</text>"),
            Draw("<text x='5' y='45' font-family='DejaVu Sans' font-size='40'>T</text>"
                 "<text x='29.1' y='45' font-family='DejaVu Sans' font-size='40'>e</text>"));
  // A dx moves the e within its chunk: the pair stays kerned.
  EXPECT_EQ(Draw(text + " dx='0 0'>Te</text>"), kerned);
}

TEST(ShapedText, RunsWithoutGlyphsDrawNothingAndEndWell) {
  const char* const cases[] = {
      "<text x='5' y='40' font-size='0'>abc</text>",
      "<text x='5' y='40' font-size='20'><tspan font-size='0'>ab</tspan>c</text>",
      "<text x='5 15 25 35' y='40' font-size='20'>a  <tspan display='none'>b</tspan> c</text>",
      "<text x='5' y='40' font-size='20' xml:space='preserve'>  <tspan> </tspan> </text>",
      "<text x='5' y='40' font-size='20' font-family='No Such Family'>\xd8\xa8\xd8\xa8 \xe0\xa4\x95\xe0\xa4\xbf</text>",
  };
  for (const char* body : cases) {
    const auto pixels = Draw(body);
    // Four bytes per pixel. Draw returns an empty vector when the library drew nothing, so this
    // size shows that the document was still rendered.
    EXPECT_EQ(pixels.size(), size_t(120 * 60 * 4)) << body;
  }
  EXPECT_EQ(InkedPixels(Draw(cases[0])), 0u);
  // The c stands outside the zero-sized tspan and must still be drawn.
  EXPECT_GT(InkedPixels(Draw(cases[1])), 0u);
}

TEST(ShapedText, OutlinesPastTheRastersRangeAreNotDrawn) {
  // A V at 4e20 pixels would cover the picture with edges far past the
  // rasterizer's fixed point, which overflowed it (found by the fuzzer).
  const auto huge = Draw("<text x='5' y='40' font-family='Noto Sans' font-size='4e20'>V</text>");
  // A full-sized picture is required first, so that no ink means a blank drawing rather than a
  // failed one.
  ASSERT_EQ(huge.size(), size_t(120 * 60 * 4));
  EXPECT_EQ(InkedPixels(huge), 0u);
  // Large text within the range draws: the stem of an I 2000 pixels tall.
  EXPECT_GT(InkedPixels(Draw("<text x='-300' y='1000' font-family='Noto Sans' font-size='2000'>I</text>")), 1000u);
}

}  // namespace
