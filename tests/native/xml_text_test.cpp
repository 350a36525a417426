// Character references decoded as the library decodes attribute values and
// style text: a guard that decoded less would miss references it makes.
#include "raster/xml_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeCharacterReferences, MatchesTheLibrary) {
  const struct {
    const char* text;
    std::string decoded;
  } cases[] = {
      {"url(#a)", "url(#a)"},
      {"&#35;a &#x23;b &#X23;", "#a #b "},  // no upper-case X: decoding stops
      {"&#+35;", "#"},
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&#233;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a&#0;b", "ab"},
      {"a&#x1FFFFF;b&#x200000;c", "a\xF7\xBF\xBF\xBF" "bc"},
      {"a&#4294967295;b", "ab"},
      {"a&#4294967296;b", "a"},
      {"a&#35b", "a#"},
      {"a&nbsp;b", "a"},
      {"a&#;b", "a"},
      {"a&", "a"},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    DecodeCharacterReferences(c.text, out);
    EXPECT_EQ(out, c.decoded) << c.text;
  }
}

}  // namespace
