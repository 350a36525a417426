// Decoding file bytes into parser text: gzip with its size bound, byte-order
// marks, UTF-16 in both byte orders.
#include "raster/decode.h"

#include <gtest/gtest.h>

#include <string>

#include "../common/encoded_text.h"

namespace {

// Values are taken as ints so that bytes above 0x7F and character literals can share one list;
// appending them one at a time keeps zero bytes, which a C string literal converted to std::string
// would end at.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// For a row that does not decode, text is what must be left in the output, which is empty in each
// such row.
struct DecodeCase {
  const char* what;
  std::string bytes;
  bool decodes;
  std::string text;
};

TEST(DecodeSvgText, DecodesEachFormIntoUtf8) {
  const std::string svg = "<svg/>";
  // The last 8 bytes of a gzip member are its checksum and length, so the row without them holds
  // complete compressed data and must still be refused.
  const DecodeCase cases[] = {
      {"plain text as it stands", svg, true, svg},
      {"empty", "", true, ""},
      {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBF" + svg, true, svg},
      {"only a byte-order mark", "\xEF\xBB\xBF", true, ""},
      {"gzip", Gzip(svg), true, svg},
      {"gzip of text with a byte-order mark", Gzip("\xEF\xBB\xBF" + svg), true, svg},
      {"gzip of UTF-16", Gzip(Bytes({0xFF, 0xFE, '<', 0, '/', 0, '>', 0})), true, "</>"},
      {"bytes after the gzip member ignored", Gzip(svg) + "trailing", true, svg},
      {"truncated gzip", Gzip(svg).substr(0, 12), false, ""},
      {"gzip without its trailer", Gzip(svg).substr(0, Gzip(svg).size() - 8), false, ""},
      {"gzip magic then garbage", "\x1F\x8B garbage", false, ""},
      {"UTF-16 LE", Bytes({0xFF, 0xFE, '<', 0, 's', 0, '/', 0, '>', 0}), true, "<s/>"},
      {"UTF-16 BE", Bytes({0xFE, 0xFF, 0, '<', 0, 's', 0, '/', 0, '>'}), true, "<s/>"},
      {"UTF-16 LE two- and three-byte forms", Bytes({0xFF, 0xFE, 0xE9, 0x00, 0xAC, 0x20}), true,
       "\xC3\xA9\xE2\x82\xAC"},
      {"UTF-16 LE surrogate pair", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), true,
       "\xF0\x9F\x98\x80"},
      {"UTF-16 BE surrogate pair", Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), true,
       "\xF0\x9F\x98\x80"},
      {"lone high surrogate at the end", Bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8}), true,
       "a\xEF\xBF\xBD"},
      {"high surrogate then a letter", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 'a', 0}), true,
       "\xEF\xBF\xBD" "a"},
      {"lone low surrogate", Bytes({0xFE, 0xFF, 0xDE, 0x00}), true, "\xEF\xBF\xBD"},
      {"odd last byte dropped", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), true, "a"},
      {"only a UTF-16 byte-order mark", Bytes({0xFE, 0xFF}), true, ""},
  };
  // The expectation for NeedsNoDecoding is derived from the row: empty input expects true, while a
  // dropped UTF-8 mark makes text three bytes shorter than bytes and expects false.
  for (const DecodeCase& c : cases) {
    // Starting non-empty makes the rows that expect "" prove that old contents are cleared, on
    // failure as well as on success.
    std::string text = "stale";
    EXPECT_EQ(DecodeSvgText(c.bytes.data(), c.bytes.size(), text), c.decodes) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    // Parsed in place exactly where decoding would give the bytes back.
    EXPECT_EQ(NeedsNoDecoding(c.bytes.data(), c.bytes.size()), c.decodes && c.text == c.bytes)
        << c.what;
  }
}

// The bound is inclusive and counts decoded bytes, not packed ones.
TEST(DecodeSvgText, GzipUpToTheBoundDecodesAndOneByteMoreDoesNot) {
  const struct {
    size_t size;
    bool decodes;
  } cases[] = {{kMaxDecodedBytes, true}, {kMaxDecodedBytes + 1, false}};
  for (const auto& c : cases) {
    // A run of spaces packs small and carries no byte-order mark, so the decoded size is exactly
    // c.size.
    const std::string packed = Gzip(std::string(c.size, ' '));
    std::string text;
    EXPECT_EQ(DecodeSvgText(packed.data(), packed.size(), text), c.decodes) << c.size;
    // A refused file must leave no partial output behind.
    EXPECT_EQ(text.size(), c.decodes ? c.size : 0) << c.size;
  }
}

}  // namespace
