// fidelity_compare LIST: for each line "name<TAB>reference.png<TAB>render.png"
// prints "name<TAB>share" where share is the fraction of pixels (0..1) on
// which no channel of the render differs by more than 10 from the reference
// composited onto white. A missing render, or one of another size, has share
// 0, and so has a reference that cannot be read (which is said on stderr).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fidelity/png_read.h"

namespace {

double MatchingShare(const RgbaImage& reference, const RgbaImage& render) {
  if (reference.width != render.width || reference.height != render.height) return 0;
  const size_t pixels = size_t(reference.width) * reference.height;
  size_t matching = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* want = &reference.rgba[i * 4];
    const uint8_t* got = &render.rgba[i * 4];
    bool close = true;
    for (int c = 0; c < 3; ++c) {
      const int onWhite = (want[3] * want[c] + 255 * (255 - want[3])) / 255;
      close = close && std::abs(onWhite - got[c]) <= 10;
    }
    matching += close;
  }
  return pixels == 0 ? 0 : double(matching) / double(pixels);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fidelity_compare LIST\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string name, referencePath, renderPath;
    if (!std::getline(fields, name, '\t') || !std::getline(fields, referencePath, '\t') ||
        !std::getline(fields, renderPath, '\t')) {
      continue;
    }
    RgbaImage reference, render;
    if (!ReadPng(referencePath, reference)) {
      std::fprintf(stderr, "unreadable reference %s\n", referencePath.c_str());
      std::printf("%s\t0.0000\n", name.c_str());
      continue;
    }
    const double share = ReadPng(renderPath, render) ? MatchingShare(reference, render) : 0;
    std::printf("%s\t%.4f\n", name.c_str(), share);
  }
  return 0;
}
