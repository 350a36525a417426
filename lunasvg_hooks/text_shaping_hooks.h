// The hook through which our lunasvg patch (0048-text-shaping) shapes text
// with HarfBuzz and draws the shaped glyphs. Only plain types cross: the
// library lends a font's bytes and passes a run of text with the styled
// values it resolved (size, the CSS font properties as written); it gets
// back glyph ids with their advances, offsets and clusters, and glyph
// outlines as move/line/quad/cubic calls. Nothing here knows the library's
// types, so a lunasvg upgrade touches the patch and not our code.
//
// Threads: a ShapingFace may be shared by threads that render at once (what
// it holds is immutable once made); the calls keep no other state. Views
// and pointers are borrowed for the call only, but a face borrows its
// bytes for its whole life.
//
// Coordinates are in pixels of the font size with y pointing down, as the
// library draws; the pen starts at (0, 0) on the baseline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dorpane {

// A font file (or one face of a collection) as bytes.
struct FontBytes {
  const uint8_t* data = nullptr;
  size_t length = 0;
  unsigned index = 0;  // the face within a collection
};

// The shaping engine's face over borrowed bytes; opaque.
struct ShapingFace;

// Null when the bytes hold no face the engine can read. The bytes must stay
// valid until the face is destroyed.
ShapingFace* CreateShapingFace(const FontBytes& font);
void DestroyShapingFace(ShapingFace* face);

// An OpenType feature (its tag, such as "liga", and value) over the text's
// characters [start, end); end is past the text for the whole run.
struct FontFeature {
  uint32_t tag = 0;
  uint32_t value = 1;
  size_t start = 0;
  size_t end = SIZE_MAX;
};

// A variation axis (its tag, such as "wght") and its value.
struct FontVariation {
  uint32_t tag = 0;
  float value = 0;
};

constexpr uint32_t OpenTypeTag(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
         uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

enum class TextDirection : uint8_t {
  FromScript,  // right to left for Arabic, Hebrew and the like, else left to right
  LeftToRight,
  RightToLeft,
  TopToBottom,  // a vertical line: vertical advances, origins and forms
};

// What shapes a run besides its text and face.
struct ShapingStyle {
  float size = 16;  // pixels per em
  TextDirection direction = TextDirection::FromScript;
  std::string_view script;    // ISO 15924 ("Arab", "Deva"); empty: from the text
  std::string_view language;  // BCP 47 ("ar", "hi-IN"); empty: none
  std::vector<FontFeature> features;      // on top of the script's defaults
  std::vector<FontVariation> variations;  // axes not in the font are ignored
};

// One glyph of a shaped run, in visual order (left to right even for a run
// shaped right to left, top to bottom for one shaped top to bottom, whose
// offsets place each glyph's outline from the pen on the line's centre). `cluster` is the index (in code units of the text
// given: UTF-32 characters or UTF-8 bytes) of the first character the glyph
// stands for; the characters of a ligature share one cluster.
struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;
  float xAdvance = 0;
  float yAdvance = 0;
  float xOffset = 0;
  float yOffset = 0;
};

std::vector<ShapedGlyph> ShapeText(const ShapingFace& face, const ShapingStyle& style,
                                   std::u32string_view text);
std::vector<ShapedGlyph> ShapeText(const ShapingFace& face, const ShapingStyle& style,
                                   std::string_view utf8);

// Where a glyph's outline is drawn: its pen position.
struct PlacedGlyph {
  uint32_t glyph = 0;
  float x = 0;
  float y = 0;
};

// Receives outlines: each contour starts with moveTo and ends with close.
struct OutlineSink {
  void* closure = nullptr;
  void (*moveTo)(void* closure, float x, float y) = nullptr;
  void (*lineTo)(void* closure, float x, float y) = nullptr;
  void (*quadTo)(void* closure, float x1, float y1, float x, float y) = nullptr;
  void (*cubicTo)(void* closure, float x1, float y1, float x2, float y2, float x, float y) = nullptr;
  void (*close)(void* closure) = nullptr;
};

// Draws the glyphs' outlines at the style's size and variations (features,
// direction and script do not matter here). Returns how many outline
// points were drawn, which the library charges.
size_t DrawGlyphs(const ShapingFace& face, const ShapingStyle& style, const PlacedGlyph* glyphs,
                  size_t count, const OutlineSink& sink);

// The OpenType features and variations that the CSS font properties ask
// for, as written (empty when not set): font-kerning, font-variant (and its
// font-variant-caps and font-variant-ligatures parts), font-feature-settings,
// font-variation-settings, font-stretch, font-weight and font-style (oblique
// as the slnt axis, italic as ital), and the font size as the optical size
// (font-optical-sizing is auto unless set).
// A letter-spacing other than zero turns the optional ligatures off, as
// browsers do.
struct CssFontProperties {
  std::string_view kerning;
  std::string_view variant;
  std::string_view variantCaps;
  std::string_view variantLigatures;
  std::string_view featureSettings;
  std::string_view variationSettings;
  std::string_view stretch;
  std::string_view weight;
  std::string_view style;
  float size = 0;  // the opsz axis, unless zero
  bool letterSpaced = false;
};

std::vector<FontFeature> FeaturesFromCss(const CssFontProperties& css);
std::vector<FontVariation> VariationsFromCss(const CssFontProperties& css);

}  // namespace dorpane
