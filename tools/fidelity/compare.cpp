// fidelity_compare [--near] LIST: for each line
// "name<TAB>reference.png<TAB>render.png" prints "name<TAB>share", both
// pictures composited onto white and judged as judge.h says: by default the
// strict judge (share of pixels within 10), with --near the tolerant one
// (share of pixels not bad), the reference cut to the render's size from its
// top-left first (a browser's screenshot of a larger window). A missing
// render, or one of another size, has share 0, and so has a reference that
// cannot be read (which is said on stderr).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/fidelity/judge.h"
#include "tools/fidelity/png_read.h"

int main(int argc, char** argv) {
  const bool near = argc == 3 && std::strcmp(argv[1], "--near") == 0;
  if (argc != 2 && !near) {
    std::fprintf(stderr, "usage: fidelity_compare [--near] LIST\n");
    return 2;
  }
  std::ifstream list(argv[argc - 1]);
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
    double share = 0;
    if (ReadPng(renderPath, render)) {
      const RgbImage drawn = OnWhite(render);
      share = near ? NearShare(TopLeft(OnWhite(reference), drawn.width, drawn.height), drawn)
                   : WithinShare(OnWhite(reference), drawn);
    }
    std::printf("%s\t%.4f\n", name.c_str(), share);
  }
  return 0;
}
