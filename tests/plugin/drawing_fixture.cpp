// The thumbnail is a 24-bit top-down DIB section; its rows are read as they
// lie, blue first.
#include "drawing_fixture.h"

#include <algorithm>

// Turns SVG text into pixels and measures the ink in them. Svg wraps a body into a document,
// Thumbnail sends it through the plug-in's export and copies the bitmap into a Picture, and
// InkWidth and IsAboveMs measure text in the result. A failed thumbnail travels on as a Picture of
// width 0, so callers check the width before reading pixels.
std::string Svg(int width, int height, const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
         "' height='" + std::to_string(height) + "'>" + body + "</svg>";
}

// Pure red counts as ink because its green and blue are 0; mid grey 0x808080 does not, as 128 is
// not below 128.
bool Inked(uint32_t rgb) { return std::min({Red(rgb), Green(rgb), Blue(rgb)}) < 128; }

Picture Drawing::Thumbnail(const std::string& svg, int width, int height) {
  const std::wstring path = folder.Write(L"drawing.svg", svg);
  HBITMAP thumbnail = plugin.ListGetPreviewBitmapW(path.c_str(), width, height, nullptr, 0);
  Picture picture;
  if (thumbnail == nullptr) return picture;
  BITMAP bitmap{};
  GetObjectW(thumbnail, sizeof(bitmap), &bitmap);
  picture.width = bitmap.bmWidth;
  picture.height = bitmap.bmHeight;
  for (int y = 0; y < bitmap.bmHeight; ++y) {
    // Rows are stepped by bmWidthBytes, not width * 3, because DIB rows are padded to a multiple
    // of four bytes.
    const auto* row = static_cast<const uint8_t*>(bitmap.bmBits) + y * bitmap.bmWidthBytes;
    for (int x = 0; x < bitmap.bmWidth; ++x) {
      picture.rgb.push_back(uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 |
                            row[x * 3]);
    }
  }
  DeleteObject(thumbnail);
  return picture;
}

int Drawing::InkWidth(const Picture& picture, int top, int bottom) {
  // These starting values leave last below first when no pixel is inked, which gives 0; ink from
  // column 10 to 14 gives 5.
  int first = picture.width, last = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (Inked(picture.At(x, y))) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return last < first ? 0 : last - first + 1;
}

Drawing::TextWidths Drawing::IsAboveMs(const std::string& font, const std::string& group) {
  const std::string text = "<text x='10' y='35' " + font + ">iiiiiiii</text>"
                           "<text x='10' y='85' " + font + ">MMMMMMMM</text>";
  const Picture picture =
      Thumbnail(Svg(300, 100, group.empty() ? text : group + text + "</g>"), 300, 100);
  if (picture.width != 300) return {};
  return {InkWidth(picture, 0, 50), InkWidth(picture, 50, 100)};
}
