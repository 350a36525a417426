// Text along a path: the measuring and placing hook
// (lunasvg_hooks/text_path_hooks.h) on paths whose answers are known, its
// charges to the budget, and text drawn along paths by the library.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <lunasvg.h>

#include "lunasvg_hooks/budget_hooks.h"
#include "lunasvg_hooks/text_path_hooks.h"

namespace {

using PathPointer = std::unique_ptr<dorpane_text_path, void (*)(dorpane_text_path*)>;

PathPointer NewPath() { return {dorpane_text_path_create(), dorpane_text_path_destroy}; }

// Two subpaths: 10 along x from the origin, then 10 down from (100, 100).
PathPointer TwoSubpaths() {
  PathPointer path = NewPath();
  dorpane_text_path_move_to(path.get(), 0, 0);
  dorpane_text_path_line_to(path.get(), 10, 0);
  dorpane_text_path_move_to(path.get(), 100, 100);
  dorpane_text_path_line_to(path.get(), 100, 110);
  return path;
}

struct Placed {
  bool drawn;
  dorpane_path_point origin;
};

Placed Place(const dorpane_text_path* path, float pen, float advance, float shift) {
  Placed placed{false, {0, 0, 0}};
  placed.drawn = dorpane_text_path_place_glyph(path, pen, advance, shift, &placed.origin);
  return placed;
}

TEST(TextPathHook, PlacesGlyphsByTheMiddleOfTheirAdvance) {
  const PathPointer path = TwoSubpaths();
  EXPECT_FLOAT_EQ(dorpane_text_path_length(path.get()), 20);
  const struct {
    float pen, advance, shift;
    bool drawn;
    float x, y, angle;
  } cases[] = {
      {2, 4, 0, true, 2, 0, 0},      // on the first piece, upright
      {2, 4, 3, true, 2, 3, 0},      // shifted across it, toward growing y
      {-2, 4, 0, true, -2, 0, 0},    // its middle on the start: drawn, reaching before it
      {-3, 4, 0, false, 0, 0, 0},    // its middle before the start
      {18, 4, 0, true, 100, 108, 90}, // its middle on the end of the last subpath
      {19, 4, 0, false, 0, 0, 0},    // its middle past the end
      // Its middle (15) on the second subpath: the move between them adds no
      // distance; going down, across is toward -x, and the pen goes half the
      // advance back up that subpath's direction.
      {13, 4, 2, true, 98, 103, 90},
      // Its middle (9) on the first: the glyph follows that piece's direction
      // past its end rather than jumping to the next subpath.
      {7, 4, 0, true, 7, 0, 0},
  };
  for (const auto& c : cases) {
    const Placed placed = Place(path.get(), c.pen, c.advance, c.shift);
    EXPECT_EQ(placed.drawn, c.drawn) << c.pen;
    if (!placed.drawn || !c.drawn) continue;
    EXPECT_NEAR(placed.origin.x, c.x, 1e-4) << c.pen;
    EXPECT_NEAR(placed.origin.y, c.y, 1e-4) << c.pen;
    EXPECT_NEAR(placed.origin.angle, c.angle, 1e-3) << c.pen;
  }
  EXPECT_FALSE(Place(path.get(), NAN, 4, 0).drawn);
  EXPECT_FALSE(Place(path.get(), 1e38f, 1e38f, 0).drawn);
}

TEST(TextPathHook, ClosesSubpathsAndSkipsPiecesWithoutLength) {
  PathPointer path = NewPath();
  dorpane_text_path_move_to(path.get(), 0, 0);
  dorpane_text_path_line_to(path.get(), 0, 0);  // no length, no direction
  dorpane_text_path_line_to(path.get(), 30, 0);
  dorpane_text_path_line_to(path.get(), 30, 40);
  dorpane_text_path_close(path.get());  // 50 back to the start
  EXPECT_FLOAT_EQ(dorpane_text_path_length(path.get()), 120);
  const Placed first = Place(path.get(), 0, 2, 0);
  ASSERT_TRUE(first.drawn);
  EXPECT_NEAR(first.origin.angle, 0, 1e-4);
  // On the closing piece, from (30, 40) toward (0, 0).
  const Placed closing = Place(path.get(), 95, 10, 0);
  ASSERT_TRUE(closing.drawn);
  EXPECT_NEAR(closing.origin.angle, std::atan2(-40.f, -30.f) * 180 / 3.14159265f, 1e-3);
  EXPECT_NEAR(closing.origin.x, 30 - 0.6f * 25, 1e-3);
  EXPECT_NEAR(closing.origin.y, 40 - 0.8f * 25, 1e-3);
  // A path of moves only has no length and places nothing.
  PathPointer moves = NewPath();
  dorpane_text_path_move_to(moves.get(), 5, 5);
  dorpane_text_path_move_to(moves.get(), 50, 5);
  EXPECT_EQ(dorpane_text_path_length(moves.get()), 0);
  EXPECT_FALSE(Place(moves.get(), 0, 0, 0).drawn);
}

TEST(TextPathHook, FollowsACurveClosely) {
  // A quarter of a circle of radius 100 about (0, 100), from (0, 0) to
  // (100, 100), as the usual cubic (its length is within 0.03 % of the arc's).
  PathPointer path = NewPath();
  const float k = 100 * 0.5522847f;
  dorpane_text_path_move_to(path.get(), 0, 0);
  dorpane_text_path_cubic_to(path.get(), k, 0, 100, 100 - k, 100, 100);
  const float arc = 3.14159265f * 50;
  EXPECT_NEAR(dorpane_text_path_length(path.get()), arc, arc * 5e-4);
  // Halfway, the curve runs at 45 degrees through (70.7, 29.3).
  const Placed middle = Place(path.get(), arc / 2, 0, 0);
  ASSERT_TRUE(middle.drawn);
  EXPECT_NEAR(middle.origin.angle, 45, 1);
  EXPECT_NEAR(middle.origin.x, 70.71f, 0.1f);
  EXPECT_NEAR(middle.origin.y, 29.29f, 0.1f);
  // The end of a glyph: its origin moved by its advance along its direction.
  const dorpane_path_point end = dorpane_text_path_glyph_end(middle.origin, 10);
  EXPECT_NEAR(end.x, middle.origin.x + 7.071f, 1e-3);
  EXPECT_NEAR(end.y, middle.origin.y + 7.071f, 1e-3);
}

TEST(TextPathHook, StandsAVerticalLinesGlyphUprightCentredOnThePath) {
  // Along x: a glyph of advance 10 lying at pen 20, shifted 3 across (its
  // central baseline), stands turned back a quarter, its em box (ascent 8,
  // descent -2) centred along on the middle of the advance, 25, and its
  // advance centred across on the path.
  const dorpane_path_point lying{20, 3, 0};
  const dorpane_path_point stood = dorpane_text_path_upright(lying, 10, 3, 8, -2);
  EXPECT_NEAR(stood.angle, -90, 1e-4);
  // Its em box, 8 above to 2 below its baseline, now runs along x from 20
  // to 30, so its origin is at 28; its x axis points up, the advance
  // spanning y from 5 to -5.
  EXPECT_NEAR(stood.x, 28, 1e-4);
  EXPECT_NEAR(stood.y, 5, 1e-4);
  // Going down the page, the same glyph turns from 90 to 0 degrees.
  const dorpane_path_point down = dorpane_text_path_upright({0, 20, 90}, 10, 0, 8, -2);
  EXPECT_NEAR(down.angle, 0, 1e-4);
  EXPECT_NEAR(down.x, -5, 1e-4);
  EXPECT_NEAR(down.y, 28, 1e-4);
}

TEST(TextPathHook, KnowsWhichCharactersAVerticalLineSetsUpright) {
  const struct {
    uint32_t character;
    bool upright;
  } cases[] = {
      {U'A', false},     {U'1', false},     {0x05D0, false},  {0x0627, false},  // Latin, Hebrew, Arabic
      {0x65E5, true},    {0x3042, true},    {0x30A2, true},   {0xAC00, true},   // Han, kana, Hangul
      {0x3001, true},    {0xFF01, true},    {0x20000, true},  {0x1F600, false}, // punctuation, wide, ext. B
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dorpane_text_upright_in_vertical(c.character), c.upright) << std::hex << c.character;
  }
}

// The work a path's measuring charged to a budget current for it.
uint64_t Charged(void (*build)(dorpane_text_path*), uint64_t work, bool* spent) {
  dorpane_budget_t budget;
  dorpane_budget_init(&budget, work, uint64_t(1) << 32, 600000, nullptr);
  dorpane_budget_t* previous = dorpane_budget_swap(&budget);
  {
    PathPointer path = NewPath();
    build(path.get());
  }
  *spent = dorpane_budget_spent();
  dorpane_budget_swap(previous);
  return work - budget.work;
}

TEST(TextPathHook, ChargesTheBudgetAndStopsOnceItIsSpent) {
  bool spent = false;
  // A curve at any scale is cut into a bounded number of pieces, each
  // charged: this one turns back on itself and needs many.
  const uint64_t curve = Charged(
      [](dorpane_text_path* path) {
        dorpane_text_path_move_to(path, 0, 0);
        dorpane_text_path_cubic_to(path, 1e30f, 0, 1e30f, 1e30f, 0, 1e30f);
      },
      uint64_t(1) << 40, &spent);
  EXPECT_FALSE(spent);
  EXPECT_GE(curve, dorpane_work_units(DORPANE_WORK_PATH_POINTS, 17));
  EXPECT_LE(curve, dorpane_work_units(DORPANE_WORK_PATH_POINTS, 65));
  // A million lines (and moves) against a budget for a thousand stop early:
  // the path keeps no more than it was charged for.
  static float lengthKept;
  const uint64_t budget = dorpane_work_units(DORPANE_WORK_PATH_POINTS, 1000);
  Charged(
      [](dorpane_text_path* path) {
        for (int i = 0; i < 1000000; ++i) {
          dorpane_text_path_move_to(path, 0, float(i));
          dorpane_text_path_line_to(path, 1, float(i));
        }
        lengthKept = dorpane_text_path_length(path);
      },
      budget, &spent);
  EXPECT_TRUE(spent);
  EXPECT_LE(lengthKept, 1000);
  EXPECT_GT(lengthKept, 0);
}

// The library's own pixels for a drawing of 120 x 60, with a path p from
// (10, 30) to (110, 30) and another, q, from (60, 0) down to (60, 60).
std::vector<uint8_t> Draw(const std::string& text) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "width='120' height='60'><defs><path id='p' d='M10 30H110'/><path id='q' d='M60 0V60'/>"
      "<rect id='r' x='10' y='30' width='100' height='0'/></defs>"
      "<g font-family='DejaVu Sans' font-size='10'>" + text + "</g></svg>";
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return {};
  lunasvg::Bitmap bitmap = document->renderToBitmap(120, 60);
  if (bitmap.isNull()) return {};
  return std::vector<uint8_t>(bitmap.data(), bitmap.data() + bitmap.stride() * bitmap.height());
}

// The box of the pixels with ink, and how many there are.
struct InkBox {
  int left = 120, top = 60, right = -1, bottom = -1;
  size_t pixels = 0;
};

InkBox Ink(const std::vector<uint8_t>& picture) {
  InkBox box;
  for (int y = 0; y < 60 && !picture.empty(); ++y) {
    for (int x = 0; x < 120; ++x) {
      if (picture[(size_t(y) * 120 + x) * 4 + 3] == 0) continue;
      ++box.pixels;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(TextAlongAPath, GoesAlongThePathTurnedToIt) {
  // Along the vertical path the letters stand on its right, their baseline
  // on x = 60, running down.
  const std::string twelve = "IIIIIIIIIIII";
  const InkBox down = Ink(Draw("<text><textPath xlink:href='#q'>" + twelve + "</textPath></text>"));
  ASSERT_GT(down.pixels, 60u);
  EXPECT_GE(down.left, 60);
  EXPECT_LE(down.right, 70);
  EXPECT_GE(down.bottom - down.top, 30);
  // A y on the text means nothing along the path, an x is a distance along
  // it; href works as xlink:href does.
  EXPECT_EQ(Draw("<text x='0' y='50'><textPath href='#q'>" + twelve + "</textPath></text>"),
            Draw("<text><textPath xlink:href='#q'>" + twelve + "</textPath></text>"));
  EXPECT_EQ(Ink(Draw("<text x='20'><textPath href='#q'>" + twelve + "</textPath></text>")).top,
            down.top + 20);
  // Along the horizontal one, the text stands on the path as on a baseline.
  const InkBox along = Ink(Draw("<text><textPath href='#p'>IIIIII</textPath></text>"));
  ASSERT_GT(along.pixels, 30u);
  EXPECT_GE(along.left, 10);
  EXPECT_LE(along.bottom, 30);
  EXPECT_GE(along.top, 18);
  // dy shifts across the path: below it by 15.
  const InkBox shifted = Ink(Draw("<text><textPath href='#p' dy='15'>III</textPath></text>"));
  const InkBox shiftedChild = Ink(Draw("<text><textPath href='#p'><tspan dy='15'>III</tspan></textPath></text>"));
  ASSERT_GT(shifted.pixels, 0u);
  EXPECT_LE(shifted.bottom, 30) << "dy on the text path itself is not read";
  EXPECT_GE(shiftedChild.top, 33);
  EXPECT_LE(shiftedChild.bottom, 45);
}

TEST(TextAlongAPath, StartsAtItsOffsetAndDropsWhatFallsOffTheEnds) {
  const InkBox half = Ink(Draw("<text><textPath href='#p' startOffset='50%'>II</textPath></text>"));
  ASSERT_GT(half.pixels, 10u);
  EXPECT_GE(half.left, 60);
  EXPECT_LE(half.left, 63);
  const InkBox length = Ink(Draw("<text><textPath href='#p' startOffset='50'>II</textPath></text>"));
  EXPECT_EQ(length.left, half.left);
  // Anchored in the middle at 50 %, the text is centred on x = 60.
  const InkBox middle =
      Ink(Draw("<text text-anchor='middle'><textPath href='#p' startOffset='50%'>IIII</textPath></text>"));
  EXPECT_NEAR((middle.left + middle.right) / 2.0, 60, 1.5);
  // Twenty letters on 100 units: those past the end are not drawn, nor
  // those before the start.
  const InkBox longer = Ink(Draw("<text><textPath href='#p' startOffset='-30'>" + std::string(60, 'I') +
                                 "</textPath></text>"));
  ASSERT_GT(longer.pixels, 100u);
  EXPECT_GE(longer.left, 9);
  EXPECT_LE(longer.right, 111);
  // Offsets far past the path draw nothing, and end well; so does a
  // spacing that sends every letter but the first past it.
  for (const char* offset : {"1e38", "-1e38"}) {
    const auto picture =
        Draw(std::string("<text><textPath href='#p' startOffset='") + offset + "'>II</textPath></text>");
    ASSERT_EQ(picture.size(), size_t(120 * 60 * 4)) << offset;
    EXPECT_EQ(Ink(picture).pixels, 0u) << offset;
  }
  EXPECT_EQ(Ink(Draw("<text letter-spacing='1e38'><textPath href='#p'>III</textPath></text>")).pixels,
            Ink(Draw("<text><textPath href='#p'>I</textPath></text>")).pixels);
}

TEST(TextAlongAPath, OnlyAChildOfTheTextWithAShapeToGoAlong) {
  const char* const nothing[] = {
      "<text><textPath href='#none'>III</textPath></text>",
      "<text><textPath>III</textPath></text>",
      "<text><textPath href='#r'>III</textPath></text>",  // a shape without length
      "<text><tspan><textPath href='#p'>III</textPath></tspan></text>",
      "<text><textPath href='#p'><textPath href='#q'>III</textPath></textPath></text>",
      "<text><textPath href='p'>III</textPath></text>",  // not a reference within the file
  };
  for (const char* text : nothing) {
    const auto picture = Draw(text);
    ASSERT_EQ(picture.size(), size_t(120 * 60 * 4)) << text;
    EXPECT_EQ(Ink(picture).pixels, 0u) << text;
  }
  // A basic shape is a path too: the rectangle's outline.
  EXPECT_GT(Ink(Draw("<rect id='s' x='10' y='30' width='100' height='20'/>"
                     "<text><textPath href='#s'>III</textPath></text>")).pixels,
            Ink(Draw("<rect id='s' x='10' y='30' width='100' height='20'/>")).pixels);
}

TEST(TextAlongAPath, VerticalTextRunsAlongThePathCentredOnIt) {
  // Vertical text lies on its side along the path, centred across it by
  // the central baseline, where horizontal text stands on it.
  const InkBox sideways =
      Ink(Draw("<text writing-mode='tb'><textPath href='#p'>IIII</textPath></text>"));
  ASSERT_GT(sideways.pixels, 20u);
  EXPECT_LT(sideways.top, 28);
  EXPECT_GT(sideways.bottom, 31);
  // Upright, each letter is turned back a quarter: the stems of the I's,
  // tall on a line, lie along the path, a few pixels across it.
  const InkBox upright = Ink(Draw("<text writing-mode='tb' text-orientation='upright'>"
                                  "<textPath href='#p'>IIII</textPath></text>"));
  ASSERT_GT(upright.pixels, 20u);
  EXPECT_LE(upright.bottom - upright.top, 3);
  EXPECT_GT(upright.right - upright.left, 12);
  EXPECT_LE(upright.top, 30);
  EXPECT_GE(upright.bottom, 29);
}

TEST(TextAlongAPath, TheTextAfterAPathGoesOnFromItsLastGlyph) {
  // Two letters down the vertical path from y = 0, then a letter after it:
  // it starts where the second letter ends, below it on the path's line.
  const InkBox path = Ink(Draw("<text><textPath href='#q'>II</textPath></text>"));
  const InkBox after = Ink(Draw("<text><textPath href='#q'>II</textPath>W</text>"));
  ASSERT_GT(path.pixels, 0u);
  EXPECT_GT(after.pixels, path.pixels);
  EXPECT_GE(after.left, 50);
  EXPECT_LE(after.left, 61);
  EXPECT_LT(after.bottom, 30);
}

}  // namespace
