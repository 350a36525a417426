// Files drawn as the plug-in draws them: a document opened through the
// render client, a request for a box, the wait and the take, with the renderer
// program beside this test as it lies beside the plug-in. The DIB section
// that comes back is read through GetObject.
#include "render_client/file_renders.h"

#include <gtest/gtest.h>
#include <lunasvg.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <utility>

#include "../common/encoded_text.h"
#include "../common/placed_drawing.h"
#include "../common/svg_pieces.h"
#include "temp_folder.h"

namespace {

// 200 x 100: red left half, the right half transparent.
const char kHalfRed[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<rect width='100' height='100' fill='#ff0000'/></svg>";

struct CloseDocument {
  void operator()(FileRenders* document) const { CloseFileRenders(document); }
};
using Document = std::unique_ptr<FileRenders, CloseDocument>;

struct Rendered {
  RenderResult result{0, {RenderEnd::kRendererEnded, {0, 0}, 0}, nullptr, 0};
  DIBSECTION dib{};
  ~Rendered() {
    if (result.bitmap) DeleteObject(result.bitmap);
  }
  // Bytes B, G, R of the pixel at (x, y).
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return static_cast<const uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + x * 3;
  }
};

// One render of an open document, as the thumbnail and the viewer ask for
// it: requested, waited for and taken.
void RenderOnce(FileRenders* document, int32_t boxWidth, int32_t boxHeight, Rendered& out,
                const Backdrop& backdrop = kWhiteBackdrop,
                BudgetClass budgetClass = BudgetClass::kThumbnail) {
  const RenderRequest request = {boxWidth, boxHeight, backdrop, budgetClass, nullptr, 0};
  const uint32_t ticket = RequestRender(document, request);
  ASSERT_NE(ticket, 0u);
  ASSERT_TRUE(WaitForRender(document, ticket, INFINITE));
  ASSERT_TRUE(TakeRender(document, &out.result));
  EXPECT_EQ(out.result.ticket, ticket);
  if (out.result.bitmap) {
    ASSERT_EQ(GetObjectW(out.result.bitmap, sizeof(out.dib), &out.dib), int(sizeof(out.dib)));
  }
}

// The file opened, drawn once into the box and closed, as a thumbnail is.
void Render(const std::wstring& path, int32_t boxWidth, int32_t boxHeight, Rendered& out,
            const Backdrop& backdrop = kWhiteBackdrop) {
  const Document document(OpenFileRenders(path.c_str()));
  ASSERT_NE(document, nullptr);
  RenderOnce(document.get(), boxWidth, boxHeight, out, backdrop);
}

// Text in UTF-16 with its byte-order mark (the text is ASCII).
// A 2 x 2 opaque blue PNG.
std::string BluePng() {
  // Builds one PNG chunk: length, type, data, checksum, with both numbers stored high byte first.
  // The length counts the data alone, so the 13 bytes of IHDR give 00 00 00 0D, while the checksum
  // covers type and data.
  const auto chunk = [](const char* type, const std::string& data) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(data.size() >> shift);
    const std::string body = type + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
    return out;
  };
  // The explicit length is needed because the literal contains zero bytes, at which the string
  // would otherwise end.
  const std::string header("\0\0\0\2\0\0\0\2\x08\x02\0\0\0", 13);  // 2 x 2, 8-bit RGB
  // Each row is a filter byte of 0 and two pixels of three bytes, 1 + 2 * 3 = 7, so two rows make
  // 14.
  const std::string rows("\0\0\0\xFF\0\0\xFF\0\0\0\xFF\0\0\xFF", 14);
  std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
  uLongf packedLength = static_cast<uLongf>(packed.size());
  // packedLength goes in as the room available and comes back as the bytes used; the resize after
  // it cuts off the unused rest.
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLength,
           reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
  packed.resize(packedLength);
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
         chunk("IEND", "");
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Packs up to three bytes into the top of a 24-bit group and writes it as four digits of six
  // bits. Missing bytes count as zero.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    for (size_t k = 0; k < 4; ++k) {
      // With n bytes left in the group, digits 0 to n carry data and the others become padding. A
      // lone 0x4D gives 19 and 16, then two pads: TQ==.
      out += i + k <= bytes.size() ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

std::string Utf8(const std::wstring& path) {
  std::string out;
  for (wchar_t c : path) out += static_cast<char>(c);  // temp paths here are ASCII
  return out;
}

// Red in the left half, the right half left to the caller.
bool LeftRedRight(const Rendered& rendered, uint8_t blue, uint8_t green, uint8_t red) {
  const uint8_t* left = rendered.Pixel(10, 20);
  const uint8_t* right = rendered.Pixel(rendered.result.outcome.size.width - 10, 20);
  return left[0] == 0 && left[1] == 0 && left[2] == 255 && right[0] == blue &&
         right[1] == green && right[2] == red;
}

class RenderTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(RenderTest, AFileThatCannotBeReadOpensNoDocument) {
  // Nothing to parse: the caller shows "SVG unavailable" without a request.
  EXPECT_EQ(OpenFileRenders(folder.PathOf(L"missing.svg").c_str()), nullptr);
  EXPECT_EQ(OpenFileRenders(folder.Write(L"empty.svg", "").c_str()), nullptr);
  EXPECT_EQ(OpenFileRenders(folder.path().c_str()), nullptr) << "a folder";
}

TEST_F(RenderTest, FailuresBeforeTheSizeIsKnownReportNoSize) {
  const struct {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {
      {L"text.svg", "this is not a drawing"},
      {L"truncated.svgz", Gzip(kHalfRed).substr(0, 30)},
      {L"bom-then-text.svg", "\xEF\xBB\xBFthis is not a drawing"},
      {L"zero-width.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>"},
      {L"negative-height.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='-3'/>"},
  };
  for (const auto& c : cases) {
    Rendered rendered;
    Render(folder.Write(c.name, c.bytes), 100, 100, rendered);
    EXPECT_EQ(rendered.result.bitmap, nullptr) << c.name;
    EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kNotADrawing) << c.name;
    EXPECT_EQ(rendered.result.outcome.size.width, 0) << c.name;
    EXPECT_EQ(rendered.result.outcome.size.height, 0) << c.name;
  }
}

TEST_F(RenderTest, ADrawingFittedToNothingFailsWithItsSize) {
  Rendered rendered;
  Render(folder.Write(L"thin.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1'/>"),
         100, 100, rendered);
  EXPECT_EQ(rendered.result.bitmap, nullptr);
  EXPECT_EQ(rendered.result.outcome.end, RenderEnd::kEmptyFit);
  EXPECT_EQ(rendered.result.outcome.size.width, 100);
  EXPECT_EQ(rendered.result.outcome.size.height, 0);

  // A box with no area, as a window being made or hidden may have.
  const std::wstring drawing = folder.Write(L"half.svg", kHalfRed);
  for (const auto& [width, height] : {std::pair{0, 100}, std::pair{96, -5}, std::pair{0, 0}}) {
    Rendered empty;
    Render(drawing, width, height, empty);
    EXPECT_EQ(empty.result.bitmap, nullptr) << width << "x" << height;
    EXPECT_EQ(empty.result.outcome.end, RenderEnd::kEmptyFit) << width << "x" << height;
  }
}

TEST_F(RenderTest, DrawingBecomesTopDown24BitSectionOnWhite) {
  Rendered rendered;
  Render(folder.Write(L"half.svg", kHalfRed), 96, 96, rendered);
  ASSERT_NE(rendered.result.bitmap, nullptr);
  EXPECT_EQ(rendered.result.outcome.size.width, 96);
  EXPECT_EQ(rendered.result.outcome.size.height, 48);

  const DIBSECTION& dib = rendered.dib;
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(dib.dsBm.bmWidth, 96);
  EXPECT_EQ(dib.dsBm.bmHeight, 48);
  EXPECT_EQ(dib.dsBm.bmWidthBytes, 288);
  EXPECT_EQ(dib.dsBmih.biBitCount, 24);
  EXPECT_EQ(dib.dsBmih.biCompression, DWORD(BI_RGB));
  ASSERT_NE(dib.dsBm.bmBits, nullptr);

  for (int32_t y : {0, 24, 47}) {
    const uint8_t* red = rendered.Pixel(10, y);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 255);
    const uint8_t* white = rendered.Pixel(90, y);
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);
    EXPECT_EQ(white[2], 255);
  }
}

TEST_F(RenderTest, FirstRowIsTheTopOfTheDrawing) {
  Rendered rendered;
  Render(folder.Write(L"top.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                      "<rect width='10' height='5' fill='#0000ff'/></svg>"),
         10, 10, rendered);
  ASSERT_NE(rendered.result.bitmap, nullptr);
  EXPECT_EQ(rendered.Pixel(5, 0)[0], 255);  // blue on top
  EXPECT_EQ(rendered.Pixel(5, 0)[2], 0);
  EXPECT_EQ(rendered.Pixel(5, 9)[0], 255);  // white below
  EXPECT_EQ(rendered.Pixel(5, 9)[2], 255);
}

TEST_F(RenderTest, OddWidthRowsArePadded) {
  Rendered rendered;
  Render(folder.Write(L"five.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='5' height='3'>"
                      "<rect width='5' height='3' fill='#102030'/></svg>"),
         5, 3, rendered);
  ASSERT_NE(rendered.result.bitmap, nullptr);
  EXPECT_EQ(rendered.dib.dsBm.bmWidthBytes, 16);
  for (int32_t y = 0; y < 3; ++y) {
    const uint8_t* last = rendered.Pixel(4, y);
    EXPECT_EQ(last[0], 0x30);
    EXPECT_EQ(last[1], 0x20);
    EXPECT_EQ(last[2], 0x10);
  }
}

TEST_F(RenderTest, PlainTextInSvgzFileIsShown) {
  Rendered rendered;
  Render(folder.Write(L"plain.svgz", kHalfRed), 50, 50, rendered);
  ASSERT_NE(rendered.result.bitmap, nullptr);
  EXPECT_EQ(rendered.result.outcome.size.width, 50);
  EXPECT_EQ(rendered.result.outcome.size.height, 25);
}

TEST_F(RenderTest, CompressedAndEncodedFilesAreDecoded) {
  const struct {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {
      {L"compressed.svgz", Gzip(kHalfRed)},
      {L"bom.svg", "\xEF\xBB\xBF" + std::string(kHalfRed)},
      {L"utf16le.svg", Utf16(kHalfRed, false)},
      {L"utf16be.svg", Utf16(kHalfRed, true)},
      {L"compressed-utf16.svgz", Gzip(Utf16(kHalfRed, true))},
  };
  for (const auto& c : cases) {
    Rendered rendered;
    Render(folder.Write(c.name, c.bytes), 96, 96, rendered);
    ASSERT_NE(rendered.result.bitmap, nullptr) << c.name;
    EXPECT_EQ(rendered.result.outcome.size.width, 96) << c.name;
    EXPECT_EQ(rendered.result.outcome.size.height, 48) << c.name;
    EXPECT_TRUE(LeftRedRight(rendered, 255, 255, 255)) << c.name;
  }
}

TEST_F(RenderTest, PathLongerThanMaxPathIsShown) {
  // Created in the \\?\ form so that this also holds where MAX_PATH is
  // enforced; the render is given the plain long path as the viewer gives it.
  const std::wstring folderPath = folder.path() + L"\\" + std::wstring(150, L'd');
  const std::wstring filePath = folderPath + L"\\" + std::wstring(150, L'f') + L".svg";
  ASSERT_GT(filePath.size(), 300u);
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folderPath).c_str(), nullptr));
  HANDLE file = CreateFileW((L"\\\\?\\" + filePath).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, kHalfRed, sizeof(kHalfRed) - 1, &written, nullptr);
  CloseHandle(file);

  for (const std::wstring& path : {filePath, L"\\\\?\\" + filePath}) {
    Rendered rendered;
    Render(path, 96, 96, rendered);
    ASSERT_NE(rendered.result.bitmap, nullptr) << path.size();
    EXPECT_TRUE(LeftRedRight(rendered, 255, 255, 255));
  }
  DeleteFileW((L"\\\\?\\" + filePath).c_str());
  RemoveDirectoryW((L"\\\\?\\" + folderPath).c_str());
}

TEST_F(RenderTest, OnlyEmbeddedImagesAreDrawn) {
  const std::string png = BluePng();
  const std::wstring local = folder.Write(L"blue.png", png);
  // The image covers the right half of the drawing.
  const auto drawing = [](const std::string& href) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
           "<rect width='100' height='100' fill='#ff0000'/>"
           "<image x='100' width='100' height='100' preserveAspectRatio='none' href='" +
           href + "'/></svg>";
  };
  const struct {
    const wchar_t* name;
    std::string href;
    bool drawn;
  } cases[] = {
      {L"embedded.svg", "data:image/png;base64," + Base64(png), true},
      {L"local.svg", Utf8(local), false},
      {L"unc.svg", "\\\\localhost\\share\\blue.png", false},
      {L"file-url.svg", "file:///" + Utf8(local), false},
  };
  for (const auto& c : cases) {
    Rendered rendered;
    Render(folder.Write(c.name, drawing(c.href)), 96, 96, rendered);
    ASSERT_NE(rendered.result.bitmap, nullptr) << c.name;
    if (c.drawn) {
      EXPECT_TRUE(LeftRedRight(rendered, 255, 0, 0)) << c.name;
    } else {
      EXPECT_TRUE(LeftRedRight(rendered, 255, 255, 255)) << c.name;
    }
  }
}

TEST_F(RenderTest, EveryPixelIsTheLibrarysComposited) {
  // The library's bitmap un-premultiplied by the library itself, then
  // composited by the formula over the backdrop: the section holds exactly
  // that, onto white and onto checkerboards; at 5100 pixels wide (over the
  // 16 MB of drawing memory a renderer keeps) the raster is drawn in the
  // pixel section and compacted there in place.
  const std::wstring path = folder.Write(L"translucent.svg", kTranslucent);
  const struct {
    int32_t box;
    Backdrop backdrop;
  } cases[] = {{301, kWhiteBackdrop},
               {301, {255, 204, 8}},
               {301, {30, 200, 5}},
               {301, {64, 64, 0}},
               {5100, {255, 204, 8}}};
  for (const auto& [box, backdrop] : cases) {
    SCOPED_TRACE(testing::Message() << "box " << box);
    Rendered rendered;
    Render(path, box, box, rendered, backdrop);
    ASSERT_NE(rendered.result.bitmap, nullptr);
    ASSERT_EQ(rendered.result.outcome.size.width, box);
    const int32_t width = rendered.result.outcome.size.width, height = rendered.result.outcome.size.height;

    auto document = lunasvg::Document::loadFromData(kTranslucent);
    ASSERT_NE(document, nullptr);
    lunasvg::Bitmap straight = PlacedDrawing(*document, width, height);
    straight.convertToRGBA();
    int32_t translucent = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* s = straight.data() + y * straight.stride() + x * 4;
        const bool dark =
            backdrop.square > 0 && (x / backdrop.square + y / backdrop.square) % 2 == 1;
        const uint32_t a = s[3], k = (dark ? backdrop.dark : backdrop.light) * (255 - a);
        translucent += a > 0 && a < 255;
        const uint8_t* d = rendered.Pixel(x, y);
        ASSERT_EQ(d[0], (a * s[2] + k) / 255) << x << "," << y << " square " << backdrop.square;
        ASSERT_EQ(d[1], (a * s[1] + k) / 255) << x << "," << y << " square " << backdrop.square;
        ASSERT_EQ(d[2], (a * s[0] + k) / 255) << x << "," << y << " square " << backdrop.square;
      }
    }
    EXPECT_GT(translucent, width * height / 4) << "the drawing should be mostly translucent";
  }
}

bool SamePixels(const Rendered& a, const Rendered& b) {
  if (a.result.outcome.size.width != b.result.outcome.size.width || a.result.outcome.size.height != b.result.outcome.size.height) return false;
  for (int32_t y = 0; y < a.result.outcome.size.height; ++y) {
    if (std::memcmp(a.Pixel(0, y), b.Pixel(0, y), 3 * static_cast<size_t>(a.result.outcome.size.width)) != 0) {
      return false;
    }
  }
  return true;
}

TEST_F(RenderTest, AKeptDocumentDrawsEveryStepAsAFreshDocumentWould) {
  // A viewer's zoom steps and backgrounds on one open document: the renderer
  // keeps its parse, its drawing memory (reused while a step fits it, cleared
  // first) and its last picture (composited anew for a new backdrop without
  // drawing). Each step must give exactly what a document opened for it
  // gives. A translucent drawing, so that pixels left from an earlier, larger
  // step would show through; one step over the 16 MB the renderer keeps is
  // drawn in the pixel section itself, and the next is kept memory again.
  const std::wstring path = folder.Write(L"translucent.svg", kTranslucent);
  const Backdrop checkerboard = {255, 204, 8};
  const Backdrop dark = {64, 64, 0};
  const struct {
    int32_t box;
    Backdrop backdrop;
  } steps[] = {{440, kWhiteBackdrop}, {440, checkerboard}, {363, checkerboard},
               {400, dark},           {201, kWhiteBackdrop}, {200, kWhiteBackdrop},
               {2900, checkerboard},  {300, checkerboard}};
  const Document kept(OpenFileRenders(path.c_str()));
  ASSERT_NE(kept, nullptr);
  for (const auto& [box, backdrop] : steps) {
    SCOPED_TRACE(testing::Message() << "box " << box << " square " << backdrop.square);
    Rendered again, fresh;
    RenderOnce(kept.get(), box, box, again, backdrop, BudgetClass::kViewer);
    ASSERT_NE(again.result.bitmap, nullptr);
    ASSERT_EQ(again.result.outcome.size.width, box);
    const Document other(OpenFileRenders(path.c_str()));
    ASSERT_NE(other, nullptr);
    RenderOnce(other.get(), box, box, fresh, backdrop, BudgetClass::kViewer);
    ASSERT_NE(fresh.result.bitmap, nullptr);
    EXPECT_TRUE(SamePixels(again, fresh));
  }
}

TEST_F(RenderTest, HugeBoxIsCappedAt8192) {
  Rendered rendered;
  Render(folder.Write(L"wide.svg",
                      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='30'/>"),
         20000, 20000, rendered);
  EXPECT_EQ(rendered.result.outcome.size.width, 8192);
  EXPECT_EQ(rendered.result.outcome.size.height, 2457);
  ASSERT_NE(rendered.result.bitmap, nullptr);
  EXPECT_EQ(rendered.dib.dsBm.bmWidth, 8192);
  EXPECT_EQ(rendered.Pixel(8191, 2456)[1], 255);  // empty drawing: all white
}

}  // namespace
