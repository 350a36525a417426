#include "hostile_files.h"

#include <cstdint>

#include "encoded_text.h"
#include "png_picture.h"
#include "svg_pieces.h"

namespace {

std::string Nested(const std::string& open, const std::string& close, int depth) {
  return kOpen + Repeat(open, depth) + "<rect width='10' height='10'/>" + Repeat(close, depth) +
         kClose;
}

// Each level holds two copies of the level below: 2^levels rectangles.
std::string DoublingUses(int levels) {
  std::string body = "<defs><rect id='u0' width='1' height='1'/>";
  for (int i = 1; i <= levels; ++i) {
    const std::string below = "#u" + std::to_string(i - 1);
    body += "<g id='u" + std::to_string(i) + "'><use href='" + below + "'/><use href='" + below +
            "' x='1'/></g>";
  }
  body += "</defs><use href='#u" + std::to_string(levels) + "'/>";
  return kOpen + body + kClose;
}

// Each link nests groups around a <use> of the link before; the first holds
// a rectangle and the drawing uses the last. The clones nest about
// groups x (links + 2) deep.
std::string UseNesting(int groups, int links) {
  std::string body = "<defs><g id='c0'>" + Repeat("<g>", groups) + "<rect width='10' height='10'/>" +
                     Repeat("</g>", groups) + "</g>";
  for (int i = 1; i <= links; ++i) {
    body += "<g id='c" + std::to_string(i) + "'>" + Repeat("<g>", groups) + "<use href='#c" +
            std::to_string(i - 1) + "'/>" + Repeat("</g>", groups) + "</g>";
  }
  body += "</defs>" + Repeat("<g>", groups) + "<use href='#c" + std::to_string(links) + "'/>" +
          Repeat("</g>", groups);
  return kOpen + body + kClose;
}

// A chain of referenced elements, each pointing at the next one.
std::string ReferenceChain(const std::string& element, const std::string& property, int length) {
  std::string body = "<defs>";
  for (int i = 0; i < length; ++i) {
    body += "<" + element + " id='r" + std::to_string(i) + "'><rect width='50' height='50' " +
            property + "='url(#r" + std::to_string(i + 1) + ")'/></" + element + ">";
  }
  body += "</defs><rect width='100' height='100' " + property + "='url(#r0)'/>";
  return kOpen + body + kClose;
}

// The same chain made by a style sheet: one rule per link, by id.
std::string StyleSheetChain(const std::string& element, const std::string& property, int length) {
  std::string sheet = "<style>";
  std::string body = "<defs>";
  for (int i = 0; i < length; ++i) {
    const std::string n = std::to_string(i);
    sheet += "#e" + n + "{" + property + ":url(#r" + std::to_string(i + 1) + ")}";
    body += "<" + element + " id='r" + n + "'><rect id='e" + n + "' width='50' height='50'/></" +
            element + ">";
  }
  body += "</defs><rect width='100' height='100' " + property + "='url(#r0)'/>";
  return kOpen + sheet + "</style>" + body + kClose;
}

// A chain of clip paths or masks, each clipped or masked by the next, under
// a half-transparent shape whose layer is sized by measuring the chain.
std::string SelfReferenceChain(const std::string& element, const std::string& property, int length) {
  std::string body = "<defs>";
  for (int i = 0; i < length; ++i) {
    body += "<" + element + " id='r" + std::to_string(i) + "' " + property + "='url(#r" +
            std::to_string(i + 1) + ")'><rect width='50' height='50'/></" + element + ">";
  }
  return kOpen + body + "</defs><rect width='100' height='100' opacity='0.5' " + property +
         "='url(#r0)'/>" + kClose;
}

// Markers whose path carries the next marker, on a half-transparent line.
std::string MarkerChain(int length) {
  std::string body = "<defs>";
  for (int i = 0; i < length; ++i) {
    body += "<marker id='r" + std::to_string(i) + "'><path d='M0 0L5 5' stroke='black' marker-start='url(#r" +
            std::to_string(i + 1) + ")'/></marker>";
  }
  return kOpen + body + "</defs><path d='M10 10L90 90' stroke='black' opacity='0.5' marker-start='url(#r0)'/>" +
         kClose;
}

std::string BillionLaughs() {
  std::string doctype = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY lol0 'lol'>";
  for (int i = 1; i < 10; ++i) {
    doctype += "<!ENTITY lol" + std::to_string(i) + " '" +
               Repeat("&lol" + std::to_string(i - 1) + ";", 10) + "'>";
  }
  doctype += "]>";
  return doctype + kOpen + "<text x='0' y='50'>&lol9;</text>" + kClose;
}

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  uint32_t state = 0x2545F491u;
  for (char& c : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state);
  }
  return out;
}

void AppendLittleEndian32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Sized(const std::string& width, const std::string& height) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + width + "' height='" + height +
         "'><rect width='10' height='10'/></svg>";
}

std::string Image(const std::string& href) {
  return std::string(kOpen) + "<rect width='50' height='50' fill='red'/><image width='100' height='100' href='" +
         href + "'/>" + kClose;
}

// Convolutions of 200 x 200 taps: at the sizes the tests draw, each costs
// more than a whole document's budget, so the first is refused before it
// runs. (Long chains of affordable primitives are the filter-chain scaling
// family.)
std::string CostlyFilterChain(int convolutions) {
  const std::string convolution =
      "<feConvolveMatrix order='200' kernelMatrix='" + Repeat("1 ", 200 * 200) + "'/>";
  return kOpen + "<filter id='f'>" + Repeat(convolution, convolutions) +
         "</filter><rect width='50' height='50' filter='url(#f)'/>" + kClose;
}

}  // namespace

// A gzip member that unpacks to an SVG start tag followed by megabytes
// megabytes of spaces, built from one compressed megabyte repeated (each
// repeat is a byte-aligned, self-contained run after a full flush), so
// making it costs one megabyte of compression, not a gigabyte.
std::string GzipBomb(int megabytes) {
  const std::string head = kOpen;
  const std::string chunk(1 << 20, ' ');
  z_stream stream = {};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
  out += DeflateStep(stream, head, Z_FULL_FLUSH);
  const std::string first = DeflateStep(stream, chunk, Z_FULL_FLUSH);
  const std::string repeated = DeflateStep(stream, chunk, Z_FULL_FLUSH);
  out += first;
  for (int i = 1; i < megabytes; ++i) out += repeated;
  out += DeflateStep(stream, std::string(), Z_FINISH);
  deflateEnd(&stream);

  const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()),
                               static_cast<uInt>(chunk.size()));
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
  for (int i = 0; i < megabytes; ++i) crc = crc32_combine(crc, chunkCrc, static_cast<z_off_t>(chunk.size()));
  AppendLittleEndian32(out, static_cast<uint32_t>(crc));
  AppendLittleEndian32(out, static_cast<uint32_t>(head.size() + chunk.size() * megabytes));
  return out;
}

std::string SquashedPictureDrawing(uint32_t width, uint32_t height) {
  return kOpen + "<image width='1000000' height='1' preserveAspectRatio='none' href='" +
         PngDataUrl(BlackPng(width, height)) + "'/>" + kClose;
}

std::vector<HostileFile> HostileFiles() {
  const std::string smallDrawing = Nested("<g>", "</g>", 1);
  return {
      {"deep-g.svg", Nested("<g>", "</g>", 100000), false},
      {"deep-unknown.svg", Nested("<x>", "</x>", 100000), true},
      {"deep-svg.svg", Nested("<svg>", "</svg>", 30), false},
      {"deep-symbol-use.svg",
       kOpen + std::string("<symbol id='s'><use href='#s'/></symbol><use href='#s'/>") + kClose, true},
      {"use-doubling.svg", DoublingUses(29), false},
      {"use-nesting-within-depth.svg", UseNesting(120, 1), true},
      {"use-nesting-too-deep.svg", UseNesting(120, 3), false},
      {"dash-tiny.svg", kOpen + std::string("<path d='M0 50L100000000 50' stroke='black' "
                                            "stroke-dasharray='0.0001'/>") + kClose, false},
      {"dash-lost-in-float.svg",
       kOpen + std::string("<path d='M0 50L1e30 50' stroke='black' stroke-dasharray='1'/>") + kClose,
       false},  // dashes of 1 stop moving the distance along the line after 2^24
      {"dash-many-entries.svg",
       kOpen + std::string("<path d='M0 50H1000000' stroke='black' stroke-dasharray='") +
           Repeat("0.01 ", 999) + "1000'/>" + kClose, true},
      {"clip-path-chain.svg", ReferenceChain("clipPath", "clip-path", 20000), false},
      {"mask-chain.svg", ReferenceChain("mask", "mask", 20000), false},
      {"pattern-chain.svg", ReferenceChain("pattern", "fill", 20000), false},
      {"clip-path-clipped-chain.svg", SelfReferenceChain("clipPath", "clip-path", 20000), false},
      {"mask-masked-chain.svg", SelfReferenceChain("mask", "mask", 20000), false},
      {"marker-chain.svg", MarkerChain(20000), false},
      {"clip-path-chain-style-sheet.svg", StyleSheetChain("clipPath", "clip-path", 20000), false},
      {"mask-chain-character-references.svg",
       [] {
         std::string chain = ReferenceChain("mask", "mask", 20000);
         for (size_t at = chain.find("url(#"); at != std::string::npos; at = chain.find("url(#", at)) {
           chain.replace(at, 5, "url(&#35;");
         }
         return chain;
       }(),
       false},
      {"style-rules-times-elements.svg",
       kOpen + "<style>" + Repeat("#e{fill:red}", 20000) + "</style>" +
           Repeat("<rect width='5' height='5'/>", 40000) + kClose,
       false},
      {"style-not-nested.svg",
       kOpen + "<style>" + Repeat(":not(", 3000) + "rect" + Repeat(")", 3000) +
           "{fill:red}</style><rect width='5' height='5'/>" + kClose,
       true},  // the selector is refused, the rectangle drawn
      {"style-class-substring-long.svg",
       kOpen + "<style>[class*='" + std::string(10000, 'a') + "b']{fill:red}</style>" +
           "<rect width='5' height='5' class='" + std::string(1 << 20, 'a') + "'/>" + kClose,
       false},
      {"font-family-long.svg",
       kOpen + "<g font-family='" + Repeat("x,", 100000) + "serif'>" +
           Repeat("<text y='50'>a</text>", 1000) + "</g>" + kClose,
       false},
      // Thousands of text paths along one path of many segments: each is
      // measured anew, and the budget charges every piece it is cut into.
      {"text-path-many-along-a-long-path.svg",
       kOpen + "<path id='p' d='M0 0" + Repeat("L90 10L10 90", 50000) + "'/><text>" +
           Repeat("<textPath href='#p'>a</textPath>", 3000) + "</text>" + kClose,
       false},
      {"text-path-offsets-absurd.svg",
       kOpen + "<path id='p' d='M0 50H100'/><text letter-spacing='1e38'>" +
           "<textPath href='#p' startOffset='1e38'>ab</textPath>" +
           "<textPath href='#p' startOffset='-1e38'>ab</textPath>" +
           "<textPath href='#p' startOffset='1e38%'>ab</textPath>" +
           "<textPath href='#p' startOffset='nan'>ab</textPath></text>" + kClose,
       true},
      {"style-comment-open.svg", kOpen + std::string("<style>a/*</style><rect width='5' height='5'/>") +
                                     kClose, true},
      {"style-attribute-comment-open.svg",
       kOpen + std::string("<rect width='5' height='5' style='a/*'/>") + kClose, true},
      {"size-huge.svg", Sized("1e30", "1e30"), true},
      {"size-huge-viewbox.svg",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1e38 1e38'>"
       "<circle r='3e37' cx='5e37' cy='5e37'/></svg>", true},
      {"size-negative.svg", Sized("-100", "-100"), true},
      {"size-text.svg", Sized("wide", "tall"), true},
      {"size-nan.svg", Sized("nan", "inf"), true},
      {"truncated.svg", smallDrawing.substr(0, smallDrawing.size() / 2), false},
      {"truncated-tag.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect wid", false},
      {"random.svg", RandomBytes(65536), false},
      {"random-after-tag.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" +
                                   RandomBytes(65536), false},
      {"billion-laughs.svg", BillionLaughs(), true},
      {"gzip-bomb.svgz", GzipBomb(1024), false},
      {"gzip-truncated.svgz", Gzip(smallDrawing).substr(0, 20), false},
      {"gzip-random.svgz", "\x1f\x8b" + RandomBytes(4096), false},
      {"utf16-odd.svg", std::string("\xff\xfe<\0s\0v\0g\0>", 11), false},
      {"image-unc.svg", Image("\\\\localhost\\share\\x.png"), true},
      {"image-file-url.svg", Image("file:///C:/windows/win.ini"), true},
      {"image-http.svg", Image("http://localhost:9/x.png"), true},
      {"filter-chain-costly.svg", CostlyFilterChain(3), false},
      {"filter-turbulence-octaves.svg",
       kOpen + std::string("<filter id='f'><feTurbulence baseFrequency='0.1' numOctaves='1e30'/>"
                           "</filter><rect width='50' height='50' filter='url(#f)'/>") + kClose,
       true},  // octaves past 16 add nothing and are not computed
      // Filters under skews nested 40 deep: each drawn upright in a picture
      // of its own, charged as every surface is, or in device pixels where
      // the upright picture would outgrow the canvas it goes onto.
      {"filter-skews-nested.svg",
       kOpen + std::string("<filter id='f' x='-2' y='-2' width='5' height='5'>"
                           "<feGaussianBlur stdDeviation='1'/></filter>") +
           Repeat("<g filter='url(#f)' transform='skewX(60) rotate(30)'>", 40) +
           "<rect width='50' height='50'/>" + Repeat("</g>", 40) + kClose,
       true},
      // A tile a thousandth of a unit wide repeated over a region 21 times
      // the drawing: a pixel's copy each, charged by the region.
      {"filter-tile-tiny.svg",
       kOpen + std::string("<filter id='f' x='-10' y='-10' width='21' height='21'>"
                           "<feFlood x='0' y='0' width='0.001' height='0.001'/>"
                           "<feOffset dx='0.0001'/><feTile/></filter>"
                           "<rect width='50' height='50' filter='url(#f)'/>") + kClose,
       true},
      // Pattern tiles of a hundredth of a unit at a fraction of a pixel,
      // sampled between their pixels over the whole drawing.
      {"pattern-tiles-tiny.svg",
       kOpen + std::string("<pattern id='p' patternUnits='userSpaceOnUse' x='0.3' "
                           "width='0.011' height='0.013'><rect width='0.005' height='0.005'/>"
                           "</pattern><rect width='50' height='50' fill='url(#p)'/>") + kClose,
       true},
      {"filter-numbers-absurd.svg",
       kOpen + std::string("<filter id='f'><feGaussianBlur stdDeviation='nan 1e30'/>"
                           "<feMorphology radius='1e30 -1'/><feOffset dx='inf' dy='-1e39'/>"
                           "<feConvolveMatrix order='3' kernelMatrix='nan 1 1 1 inf 1 1 1 1' "
                           "targetX='1e30'/><feColorMatrix values='nan'/>"
                           "<feComponentTransfer><feFuncR type='gamma' exponent='nan'/>"
                           "</feComponentTransfer><feDiffuseLighting surfaceScale='inf'>"
                           "<fePointLight z='nan'/></feDiffuseLighting>"
                           "<feTurbulence baseFrequency='0.1' seed='-1e30'/>"
                           "<feTurbulence baseFrequency='0.1' seed='nan'/></filter>"
                           "<rect width='50' height='50' filter='url(#f)'/>") + kClose,
       true},
      {"image-huge-png.svg",
       Image("data:image/png;base64,iVBORw0KGgoAAAANSUhEUn////9/////CAYAAAAUyQtmAAAADElEQVR4nGNgoD0AAABkAAGGZDw1"), true},
      // 67 million pixels: more than a thumbnail's work decodes, and in a 32-bit
      // process more than its memory; the viewer decodes it, and its shrink's
      // columns (1 GB) pass the viewer's memory.
      {"image-squashed-png.svg", SquashedPictureDrawing(8200, 8200), false},
      // An .svgz picture that inflates to a gigabyte: inflated only to the
      // most a picture may be, then dropped; the drawing around it shows.
      {"image-svgz-bomb.svg", Image("data:image/svg+xml;base64," + Base64(GzipBomb(1024))), true},
  };
}
