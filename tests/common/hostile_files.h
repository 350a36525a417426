// Hostile input files for the raster pipeline, as name/bytes pairs, so that
// the same set can be written to disk by any test program (the in-process
// raster tests, the black-box thumbnail run through the plug-in exports) and
// used natively as fuzzing seeds. Platform-free apart from zlib.
//
// Each file is built in memory; the largest is a few megabytes. The names
// carry the extension the file would have in a folder (.svg or .svgz).
// `shown` says whether a bitmap is expected: true for files that are odd
// but harmless within the document budget (absurd sizes, entity references,
// images that are not drawn, many dashes), false for files whose work the
// budget refuses or that cannot parse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostileFile {
  std::string name;
  std::string bytes;
  bool shown;
};

std::vector<HostileFile> HostileFiles();

// A black PNG of width x height pixels in an <image> one unit high and far
// wider than the drawing, its aspect not preserved: averaged down to its
// drawn height at its full width, its columns take four floats for each
// pixel of the width in every row of the picture, four times the decoded
// picture's bytes.
std::string SquashedPictureDrawing(uint32_t width, uint32_t height);

// A gzip member that unpacks to an SVG start tag followed by megabytes
// megabytes of spaces, made in the time of compressing one megabyte.
std::string GzipBomb(int megabytes);
