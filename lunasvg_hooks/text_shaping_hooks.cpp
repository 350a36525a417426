// Text shaping and glyph outlines through HarfBuzz (interface in
// text_shaping_hooks.h). Fonts are read at a scale of one unit per font
// unit, so HarfBuzz's integer positions lose nothing at any size, and
// scaled to pixels here; HarfBuzz's y axis points up, the library's down.
#include "lunasvg_hooks/text_shaping_hooks.h"

#include <hb-ot.h>
#include <hb.h>

#include "lunasvg_hooks/shaping_face.h"

#include <climits>

namespace dorpane {

namespace {

// Turns font bytes and text into glyphs placed in pixels, and glyph ids into outline calls.
// CreateShapingFace must come first, since both ShapeText overloads and DrawGlyphs work from its
// face. The overloads differ only in how they fill a buffer, which Shape then shapes and scales.
// DrawGlyphs replays outlines through callbacks that convert each point for the caller's sink.
// Both paths get their font from ShapingFont and release one reference to it when done.
hb_font_t* MakeFont(hb_face_t* face, float unitsPerEm) {
  hb_font_t* font = hb_font_create(face);
  const int scale = int(unitsPerEm);
  hb_font_set_scale(font, scale, scale);
  return font;
}

}  // namespace

ShapingFace* CreateShapingFace(const FontBytes& font) {
  if (font.data == nullptr || font.length == 0 || font.length > UINT_MAX) return nullptr;
  // No destroy callback is given, so HarfBuzz never frees the bytes. Blob lengths are unsigned
  // int, hence the UINT_MAX test above.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data),
                                   static_cast<unsigned>(font.length), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, font.index);
  // The face holds its own reference to the blob, so this drops only ours.
  hb_blob_destroy(blob);
  // hb_face_create does not return null for unreadable bytes but gives a face without glyphs, so
  // the glyph count is the test for failure.
  if (hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    return nullptr;
  }
  hb_face_make_immutable(face);
  auto* shaping = new ShapingFace;
  shaping->face = face;
  shaping->unitsPerEm = float(hb_face_get_upem(face));
  // Without variation axes one font serves all styles, because size is applied after shaping. A
  // variable font depends on the style, so ShapingFont builds one for each call.
  if (!hb_ot_var_has_data(face)) {
    shaping->fixed = MakeFont(face, shaping->unitsPerEm);
    hb_font_make_immutable(shaping->fixed);
  }
  return shaping;
}

void DestroyShapingFace(ShapingFace* face) {
  if (face == nullptr) return;
  // Variable faces have no fixed font; hb_font_destroy ignores null.
  hb_font_destroy(face->fixed);
  hb_face_destroy(face->face);
  delete face;
}

namespace {

// Saturates instead of casting: with a 64-bit size_t, 2^32 + 5 would wrap to 5 and cut the feature
// short. The default end, SIZE_MAX, becomes the global end.
unsigned HarfBuzzEnd(size_t end) { return end >= UINT_MAX ? HB_FEATURE_GLOBAL_END : unsigned(end); }

}  // namespace

// The caller owns one reference to the result in either case and must call hb_font_destroy; for
// the shared font that only undoes the reference taken here.
hb_font_t* ShapingFont(const ShapingFace& face, const ShapingStyle& style) {
  if (face.fixed != nullptr) return hb_font_reference(face.fixed);
  hb_font_t* font = MakeFont(face.face, face.unitsPerEm);
  if (!style.variations.empty()) {
    std::vector<hb_variation_t> variations;
    variations.reserve(style.variations.size());
    for (const FontVariation& v : style.variations) variations.push_back({v.tag, v.value});
    hb_font_set_variations(font, variations.data(), unsigned(variations.size()));
  }
  return font;
}

namespace {

// The buffer must already hold its text, because the guess at the end reads it.
// TextDirection::FromScript matches none of the tests and so leaves the direction to that guess.
void SetProperties(hb_buffer_t* buffer, const ShapingStyle& style) {
  if (style.direction == TextDirection::LeftToRight) hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  if (style.direction == TextDirection::RightToLeft) hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
  if (style.direction == TextDirection::TopToBottom) hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  if (!style.script.empty())
    hb_buffer_set_script(buffer, hb_script_from_string(style.script.data(), int(style.script.size())));
  if (!style.language.empty())
    hb_buffer_set_language(buffer,
                           hb_language_from_string(style.language.data(), int(style.language.size())));
  // What is not set comes from the text: the script of its first strong
  // character, and the direction that script is written in.
  hb_buffer_guess_segment_properties(buffer);
}

std::vector<ShapedGlyph> Shape(const ShapingFace& face, const ShapingStyle& style, hb_buffer_t* buffer) {
  std::vector<ShapedGlyph> glyphs;
  SetProperties(buffer, style);
  std::vector<hb_feature_t> features;
  features.reserve(style.features.size());
  for (const FontFeature& f : style.features)
    features.push_back({f.tag, f.value, unsigned(f.start > UINT_MAX ? UINT_MAX : f.start), HarfBuzzEnd(f.end)});
  hb_font_t* font = ShapingFont(face, style);
  // Shaping replaces the buffer's characters with glyphs, so from here on codepoint holds a glyph
  // id.
  hb_shape(font, buffer, features.data(), unsigned(features.size()));
  hb_font_destroy(font);
  if (!hb_buffer_allocation_successful(buffer)) return glyphs;

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  // Pixels per font unit: at size 16 with 2048 units per em, k is 1/128 and an advance of 1024
  // becomes 8 pixels.
  const float k = style.size / face.unitsPerEm;
  glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const hb_glyph_position_t& p = positions[i];
    // HarfBuzz advances downwards with negative y, so negating makes a vertical advance of -2048
    // at that scale +16, down the page.
    glyphs.push_back({infos[i].codepoint, infos[i].cluster, p.x_advance * k, -p.y_advance * k,
                      p.x_offset * k, -p.y_offset * k});
  }
  return glyphs;
}

}  // namespace

std::vector<ShapedGlyph> ShapeText(const ShapingFace& face, const ShapingStyle& style,
                                   std::u32string_view text) {
  // HarfBuzz takes lengths as int, where -1 would mean terminated text.
  if (text.size() >= INT_MAX) return {};
  hb_buffer_t* buffer = hb_buffer_create();
  const int length = int(text.size());
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), length, 0, length);
  std::vector<ShapedGlyph> glyphs = Shape(face, style, buffer);
  hb_buffer_destroy(buffer);
  return glyphs;
}

std::vector<ShapedGlyph> ShapeText(const ShapingFace& face, const ShapingStyle& style,
                                   std::string_view utf8) {
  if (utf8.size() >= INT_MAX) return {};
  hb_buffer_t* buffer = hb_buffer_create();
  const int length = int(utf8.size());
  // Malformed UTF-8 does not fail here: HarfBuzz puts a replacement character in its place.
  hb_buffer_add_utf8(buffer, utf8.data(), length, 0, length);
  std::vector<ShapedGlyph> glyphs = Shape(face, style, buffer);
  hb_buffer_destroy(buffer);
  return glyphs;
}

namespace {

// One glyph's outline on its way to the sink: font units to pixels at the pen.
struct Drawing {
  const OutlineSink* sink;
  float x, y, k;
  // Runs on over all glyphs of a call, control points included: a quadratic adds 2, a cubic 3, a
  // close none.
  size_t points;
  float X(float fx) const { return x + fx * k; }
  // Subtracts to flip the axis: with the pen at y 100 and k 1/128, a point 1280 units above the
  // baseline lands at 90.
  float Y(float fy) const { return y - fy * k; }
};

Drawing& Of(void* data) { return *static_cast<Drawing*>(data); }

void MoveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  Drawing& d = Of(data);
  d.sink->moveTo(d.sink->closure, d.X(x), d.Y(y));
  d.points += 1;
}

void LineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  Drawing& d = Of(data);
  d.sink->lineTo(d.sink->closure, d.X(x), d.Y(y));
  d.points += 1;
}

void QuadTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  Drawing& d = Of(data);
  d.sink->quadTo(d.sink->closure, d.X(cx), d.Y(cy), d.X(x), d.Y(y));
  d.points += 2;
}

void CubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
             float x, float y, void*) {
  Drawing& d = Of(data);
  d.sink->cubicTo(d.sink->closure, d.X(c1x), d.Y(c1y), d.X(c2x), d.Y(c2y), d.X(x), d.Y(y));
  d.points += 3;
}

void Close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  Drawing& d = Of(data);
  d.sink->close(d.sink->closure);
}

hb_draw_funcs_t* DrawFuncs() {
  // Built once, on first use, and kept for the life of the process; initialization of a local
  // static is thread-safe, and the immutable table can then be shared.
  static hb_draw_funcs_t* const funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, MoveTo, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, LineTo, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, QuadTo, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, CubicTo, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, Close, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

size_t DrawGlyphs(const ShapingFace& face, const ShapingStyle& style, const PlacedGlyph* glyphs,
                  size_t count, const OutlineSink& sink) {
  hb_font_t* font = ShapingFont(face, style);
  Drawing drawing{&sink, 0, 0, style.size / face.unitsPerEm, 0};
  for (size_t i = 0; i < count; ++i) {
    drawing.x = glyphs[i].x;
    drawing.y = glyphs[i].y;
    // The font's scale is its units per em, so the callbacks receive font units, which Drawing
    // converts at this glyph's pen.
    hb_font_draw_glyph(font, glyphs[i].glyph, DrawFuncs(), &drawing);
  }
  hb_font_destroy(font);
  return drawing.points;
}

}  // namespace dorpane
