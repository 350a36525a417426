#include "scaling_families.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "encoded_text.h"
#include "svg_pieces.h"

namespace {

const std::string kMark = "<rect width='10' height='10' fill='blue'/>";

std::string StyleComments(int scale) {
  return kOpen + "<style>" + Repeat("/**/", 50000 * scale) + "</style>" + kMark + kClose;
}

// 40 MB of comments at 16x, from a 40 KB file.
std::string StyleCommentsGzip(int scale) {
  return Gzip(kOpen + "<style>" + Repeat("/**/", 625000 * scale) + "</style>" + kMark + kClose);
}

// One universal rule copies a 1 MB value into every element.
std::string LongIdRule(int scale) {
  return kOpen + "<style>*{fill:url(#" + std::string(1 << 20, 'i') + ")}</style>" +
         Repeat("<g/>", 3125 * scale) + kMark + kClose;
}

// Every selector of a rule gets its own copy of all its declarations.
std::string SelectorsTimesUrls(int scale) {
  return kOpen + "<style>" + Repeat("#a,", 937 * scale) + "#b{" + Repeat("fill:url(#a);", 7000) +
         "}</style>" + kMark + kClose;
}

std::string OverlappingUrls(int scale) {
  return kOpen + "<rect width='10' height='10' style='fill:" + Repeat("url(#", 37500 * scale) +
         "'/>" + kMark + kClose;
}

// About 1 MB of path data.
std::string BigPath() {
  std::string d = "M0 0";
  for (int i = 0; d.size() < (1u << 20); ++i) {
    d += "L" + std::to_string(i % 100) + " " + std::to_string((i * 7) % 100);
  }
  return d;
}

std::string PathThroughUses(int scale) {
  return kOpen + "<defs><path id='p' fill='none' stroke='black' d='" + BigPath() + "'/></defs>" +
         Repeat("<use href='#p'/>", 1250 * scale) + kClose;
}

std::string NestedGroupsGzip(int scale) {
  const int depth = 250000 * scale;
  return Gzip(kOpen + Repeat("<g>", depth) + kMark + Repeat("</g>", depth) + kClose);
}

std::string TinyDashes(int scale) {
  return kOpen + "<path stroke='black' stroke-dasharray='0.01' d='M0 50H" +
         std::to_string(2500 * scale) + "'/>" + kClose;
}

// :last-of-type walks the following siblings of every element it is tried on.
std::string SiblingSelectors(int scale) {
  return kOpen + "<style>rect:last-of-type{fill:red}</style>" +
         Repeat("<rect width='1' height='1'/>", 2500 * scale) + kClose;
}

// Each mask holds two rectangles masked by the next one: 2^levels renders.
std::string MaskFanout(int scale) {
  const int levels = 4 * scale;
  std::string body = "<defs>";
  for (int i = 0; i < levels; ++i) {
    const std::string next = i + 1 < levels ? " mask='url(#m" + std::to_string(i + 1) + ")'" : "";
    body += "<mask id='m" + std::to_string(i) + "'><rect width='50' height='50' fill='white'" +
            next + "/><rect x='50' width='50' height='50' fill='white'" + next + "/></mask>";
  }
  return kOpen + body + "</defs><rect width='100' height='100' mask='url(#m0)'/>" + kClose;
}

void AppendBigEndian32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendPngChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian32(png, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  png += typed;
  AppendBigEndian32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                     static_cast<uInt>(typed.size()))));
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    const size_t left = bytes.size() - i;
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

// A transparent PNG of 2000 x (2500 x scale) pixels: 25 KB per scale step
// that decode to 20 MB.
std::string ImageBomb(int scale) {
  const uint32_t width = 2000;
  const uint32_t height = 2500u * static_cast<uint32_t>(scale);
  std::string header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  std::string rows;
  rows.reserve((width * 4 + 1) * height);
  for (uint32_t y = 0; y < height; ++y) rows += std::string(width * 4 + 1, '\0');
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
            reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 9);
  packed.resize(packedSize);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendPngChunk(png, "IHDR", header);
  AppendPngChunk(png, "IDAT", packed);
  AppendPngChunk(png, "IEND", "");
  return kOpen + "<image width='100' height='100' href='data:image/png;base64," + Base64(png) +
         "'/>" + kMark + kClose;
}

// A scatter plot: 10,000 circles per scale step, 160,000 at 16x.
std::string Plot(int scale) {
  std::string body = "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>";
  const int count = 10000 * scale;
  for (int i = 0; i < count; ++i) {
    body += "<circle cx='" + std::to_string((i * 37) % 1000) + "' cy='" +
            std::to_string((i * 91) % 1000) + "' r='2' fill='#" +
            std::to_string(100 + i % 900) + "'/>";
  }
  return body + kClose;
}

// A coastline: one filled and stroked outline of 20,000 short segments per
// scale step (about 5 MB of path data at 16x), wiggling around a circle.
std::string Map(int scale) {
  const int count = 20000 * scale;
  std::string d = "M";
  for (int i = 0; i < count; ++i) {
    const double angle = 6.283185307179586 * i / count;
    const double radius = 400 + 20 * std::sin(angle * 200) + 3 * std::sin(angle * 3000);
    char point[48];
    snprintf(point, sizeof point, "%.2f %.2f ", 500 + radius * std::cos(angle),
             500 + radius * std::sin(angle));
    d += point;
  }
  return "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'><path fill='green' "
         "stroke='black' d='" + d + "Z'/>" + kClose;
}

// One filter whose chain grows by 25 rounds of the costliest primitives per
// scale step (noise of four octaves, a 3 x 3 convolution, a diffuse light
// and a blur), each over the whole drawing: a few hundred bytes of markup
// for seconds of pixel work unless every primitive is charged what it costs.
std::string FilterChain(int scale) {
  const std::string round =
      "<feTurbulence baseFrequency='0.05' numOctaves='4'/>"
      "<feConvolveMatrix order='3' kernelMatrix='1 2 1 2 4 2 1 2 1'/>"
      "<feDiffuseLighting><feDistantLight azimuth='45' elevation='45'/></feDiffuseLighting>"
      "<feGaussianBlur stdDeviation='3'/>";
  return kOpen + "<filter id='f' x='0' y='0' width='100' height='100' "
                 "filterUnits='userSpaceOnUse'>" + Repeat(round, 25 * scale) +
         "</filter><rect width='100' height='100' fill='teal' filter='url(#f)'/>" + kClose;
}

}  // namespace

const std::vector<ScalingFamily>& ScalingFamilies() {
  static const std::vector<ScalingFamily> families = {
      {"style-comments", ".svg", StyleComments, 0, 0},
      {"style-comments-gzip", ".svgz", StyleCommentsGzip, 0, 0},
      {"long-id-rule", ".svg", LongIdRule, 1, 1},
      {"selectors-times-urls", ".svg", SelectorsTimesUrls, 4, 1},
      {"overlapping-urls", ".svg", OverlappingUrls, 0, 0},
      {"path-through-uses", ".svg", PathThroughUses, 1, 1},
      {"nested-groups-gzip", ".svgz", NestedGroupsGzip, 1, 1},
      {"tiny-dashes", ".svg", TinyDashes, 8, 8},
      {"sibling-selectors", ".svg", SiblingSelectors, 8, 8},
      {"mask-fanout", ".svg", MaskFanout, 8, 8},
      {"image-bomb", ".svg", ImageBomb, 16, 16},
      {"plot", ".svg", Plot, 0, 0},
      {"map", ".svg", Map, 0, 0},
      {"filter-chain", ".svg", FilterChain, 4, 4},
  };
  return families;
}

const ScalingFamily& FamilyNamed(const std::string& name) {
  for (const ScalingFamily& family : ScalingFamilies()) {
    if (name == family.name) return family;
  }
  throw std::invalid_argument(name);
}
