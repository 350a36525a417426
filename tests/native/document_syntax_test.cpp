// The XML the library's parser reads as browsers do: entities declared in
// the document type, XML namespaces (a prefixed SVG namespace, elements and
// attributes of other vocabularies) and url() references with white space;
// and the document's own background-color.
// Each drawing paints its centre green when it is read right, red (or
// nothing, white) when it is not.
#include <gtest/gtest.h>
#include <lunasvg.h>

#include <cstdint>
#include <string>

namespace {

// The centre pixel of the drawing at 20 x 20 on white, as 0xRRGGBB; 0 when
// the document does not load.
uint32_t Centre(const std::string& svg) {
  auto document = lunasvg::Document::loadFromData(svg);
  if (!document) return 0;
  lunasvg::Bitmap bitmap = document->renderToBitmap(20, 20, 0xffffffff);
  const uint8_t* p = bitmap.data() + 10 * bitmap.stride() + 10 * 4;  // BGRA
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kWhite = 0xffffff;

TEST(DocumentSyntax, EntitiesOfTheDocumentTypeAreExpanded) {
  const struct {
    const char* name;
    std::string svg;
    uint32_t centre;
  } cases[] = {
      {"in an attribute value",
       "<!DOCTYPE svg [<!ENTITY colour \"green\">]>"
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
       "<rect width='20' height='20' fill='&colour;'/></svg>",
       kGreen},
      {"as elements",
       "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\" [\n"
       "  <!ENTITY ns_svg 'http://www.w3.org/2000/svg'>\n"
       "  <!ENTITY Box \"<rect width='20' height='20' fill='green'/>\">\n]>"
       "<svg xmlns='&ns_svg;' viewBox='0 0 20 20'>&Box;</svg>",
       kGreen},
      {"an entity inside an entity stays as written",
       "<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"<rect width='20' height='20'/>\">]>"
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>&a;</svg>",
       kWhite},  // "&b;" is then text between elements, which draws nothing
      {"predefined entities keep their meaning",
       "<!DOCTYPE svg [<!ENTITY x \"1\">]>"
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
       "<rect width='20' height='20' fill='green'/><title>&lt;&amp;&gt;</title></svg>",
       kGreen},
  };
  for (const auto& c : cases) EXPECT_EQ(Centre(c.svg), c.centre) << c.name;
}

TEST(DocumentSyntax, EntitiesCannotGrowTheDocumentWithoutBound) {
  // An entity of a green square and 10 KB of spaces. 400 references would
  // make 4 MB, past four times the document and 64 KiB: nothing is
  // expanded, the references stay text between elements, and no square is
  // drawn. 4 references are expanded.
  const auto drawing = [](int references) {
    std::string svg = "<!DOCTYPE svg [<!ENTITY big \"<rect width='20' height='20' fill='green'/>" +
                      std::string(10000, ' ') +
                      "\">]><svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>";
    for (int i = 0; i < references; ++i) svg += "&big;";
    return svg + "</svg>";
  };
  EXPECT_EQ(Centre(drawing(400)), kWhite);
  EXPECT_EQ(Centre(drawing(4)), kGreen);
}

TEST(DocumentSyntax, NamespacesDecideWhatIsSvg) {
  const struct {
    const char* name;
    const char* svg;
    uint32_t centre;
  } cases[] = {
      {"a prefixed SVG namespace",
       "<s:svg xmlns:s='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
       "<s:rect width='20' height='20' fill='green'/></s:svg>",
       kGreen},
      {"a default namespace of another vocabulary hides its elements",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
       "<s:g xmlns='http://example.org/other' xmlns:s='http://www.w3.org/2000/svg'>"
       "<s:rect width='20' height='20' fill='green'/><rect width='20' height='20' fill='red'/>"
       "</s:g></svg>",
       kGreen},
      {"the declaration ends with its element",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
       "<g xmlns='http://example.org/other'/><rect width='20' height='20' fill='green'/></svg>",
       kGreen},
      {"no namespace declared at all is read as SVG",
       "<svg viewBox='0 0 20 20'><rect width='20' height='20' fill='green'/></svg>",
       kGreen},
      {"xlink:href under another prefix",
       "<svg xmlns='http://www.w3.org/2000/svg' xmlns:l='http://www.w3.org/1999/xlink'"
       " viewBox='0 0 20 20'><defs><rect id='r' width='20' height='20' fill='green'/></defs>"
       "<use l:href='#r'/></svg>",
       kGreen},
      {"an href of another namespace is no link",
       "<svg xmlns='http://www.w3.org/2000/svg' xmlns:svg='http://www.w3.org/2000/svg'"
       " viewBox='0 0 20 20'><defs><rect id='r' width='20' height='20' fill='red'/></defs>"
       "<use svg:href='#r'/></svg>",
       kWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(Centre(c.svg), c.centre) << c.name;
}

TEST(DocumentSyntax, UrlReferencesMayHoldWhiteSpace) {
  EXPECT_EQ(Centre("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
                   "<linearGradient id='g'><stop stop-color='green'/></linearGradient>"
                   "<rect width='20' height='20' fill='  url(  #g   )  '/></svg>"),
            kGreen);
}

TEST(DocumentSyntax, TheOutermostSvgsBackgroundColorFillsItsViewport) {
  const struct {
    const char* name;
    const char* svg;
    uint32_t centre;
  } cases[] = {
      {"set by style",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-10 -10 20 20'"
       " style='background-color: #008000'/>",
       kGreen},
      {"an attribute of that name is no CSS",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20' background-color='#008000'/>",
       kWhite},
      {"a nested <svg>'s is not painted",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
       "<svg style='background-color: red'/></svg>",
       kWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(Centre(c.svg), c.centre) << c.name;
}

}  // namespace
