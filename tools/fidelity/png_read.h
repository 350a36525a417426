// Reading the reference PNG files of the test suite: 8-bit RGBA, grey+alpha
// and RGB, grey and palettes of 1 to 8 bits (palettes with tRNS), not
// interlaced.
// Output is straight (not premultiplied) RGBA, rows packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

// False for a file that cannot be read or a form listed above as unread.
bool ReadPng(const std::string& path, RgbaImage& image);
