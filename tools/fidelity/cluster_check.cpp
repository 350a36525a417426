// Developer program: a quick native loop over resvg tests. For each SVG
// named on the command line it draws the file through the plug-in's own
// pipeline (the thumbnail's budget, onto white) into its reference PNG's
// size (the .png beside it) and prints "file<TAB>share<TAB>verdict", share
// being what fidelity_compare measures (no channel off by more than 10)
// and the verdict "pass" at 99 %. With --out DIR it also writes each render
// there as DIR/<file's base name>.png beside its reference, to look at.
//   cluster_check [--out DIR] FILE.svg...
// The full measurement is run.sh under Wine; this one draws natively, so
// text comes out in the machine's fonts.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster/pipeline.h"
#include "tools/fidelity/png_read.h"

namespace {

struct Render {
  FittedSize size{0, 0};
  std::vector<uint8_t> premultiplied;
  std::vector<uint8_t> rows;
};

PipelineTarget Beside(void* context, FittedSize size) {
  auto& render = *static_cast<Render*>(context);
  render.size = size;
  render.premultiplied.assign(4 * static_cast<size_t>(size.width) * size.height, 0);
  render.rows.assign(BgrRowStride(size.width) * size.height, 0);
  return {render.premultiplied.data(), render.rows.data()};
}

double Share(const RgbaImage& reference, const Render& render) {
  if (reference.width != render.size.width || reference.height != render.size.height) return 0;
  const size_t stride = BgrRowStride(render.size.width);
  size_t matching = 0;
  for (int32_t y = 0; y < reference.height; ++y) {
    for (int32_t x = 0; x < reference.width; ++x) {
      const uint8_t* want = &reference.rgba[(size_t(y) * reference.width + x) * 4];
      const uint8_t* got = &render.rows[y * stride + size_t(x) * 3];
      bool close = true;
      for (int c = 0; c < 3; ++c) {
        const int onWhite = (want[3] * want[c] + 255 * (255 - want[3])) / 255;
        close = close && std::abs(onWhite - got[2 - c]) <= 10;
      }
      matching += close;
    }
  }
  return reference.rgba.empty() ? 0 : double(matching) / (double(reference.rgba.size()) / 4);
}

void AppendChunk(std::string& out, const char* type, const std::string& body) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((body.size() >> shift) & 0xFF));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((crc >> shift) & 0xFF));
}

// The render on the left, the reference onto white on the right, 4 pixels
// of red between them.
void WriteSideBySide(const std::string& path, const Render& render, const RgbaImage& reference) {
  const int32_t width = render.size.width * 2 + 4, height = render.size.height;
  const size_t stride = BgrRowStride(render.size.width);
  std::string raw;
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t r = x - render.size.width - 4;
      for (int c = 0; c < 3; ++c) {
        if (x < render.size.width) {
          raw.push_back(char(render.rows[y * stride + size_t(x) * 3 + 2 - c]));
        } else if (r < 0 || y >= reference.height || r >= reference.width) {
          raw.push_back(char(c == 0 ? 255 : 0));
        } else {
          const uint8_t* want = &reference.rgba[(size_t(y) * reference.width + r) * 4];
          raw.push_back(char((want[3] * want[c] + 255 * (255 - want[3])) / 255));
        }
      }
    }
  }
  uLongf packedLength = compressBound(uLong(raw.size()));
  std::string packed(packedLength, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLength,
           reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  packed.resize(packedLength);
  std::string header;
  for (const int32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(char((value >> shift) & 0xFF));
  }
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

void Check(const std::string& path, const char* outDir) {
  RgbaImage reference;
  const std::string referencePath = path.substr(0, path.size() - 4) + ".png";
  if (!ReadPng(referencePath, reference)) {
    printf("%s\t0.0000\tno-reference\n", path.c_str());
    return;
  }
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  const PipelineRequest request = {bytes.data(), bytes.size(), reference.width,
                                   reference.height, kWhiteBackdrop, BudgetClass::kThumbnail,
                                   nullptr, nullptr};
  Render render;
  const RenderOutcome result = RunPipeline(request, Beside, &render);
  const double share = result.end == RenderEnd::kDrawn ? Share(reference, render) : 0;
  printf("%s\t%.4f\t%s\n", path.c_str(), share, share >= 0.99 ? "pass" : "FAIL");
  if (outDir && result.end == RenderEnd::kDrawn) {
    const size_t slash = path.find_last_of('/');
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    WriteSideBySide(std::string(outDir) + "/" + base.substr(0, base.size() - 4) + ".png", render,
                    reference);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const char* outDir = nullptr;
  if (argc > 2 && strcmp(argv[1], "--out") == 0) {
    outDir = argv[2];
    first = 3;
  }
  for (int i = first; i < argc; ++i) Check(argv[i], outDir);
  return 0;
}
