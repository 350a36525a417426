// A PNG is chunks: IHDR, optional PLTE/tRNS, IDAT (one zlib stream across
// chunks), IEND. Each row of the inflated stream starts with its filter
// byte; filters work on bytes, with the left neighbour a whole pixel back
// (at least one byte for depths below 8).
#include "tools/fidelity/png_read.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Decodes a non-interlaced PNG into packed RGBA. ReadPng first walks the chunks to collect header,
// palette, transparency and compressed data, then inflates the data in one call. Unfilter restores
// the rows in place, and each pixel is then expanded by colour type, with Sample picking values
// out of the one-channel types. The order is fixed: row sizes come from the header, and samples
// mean nothing until Unfilter has finished.
uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The zero defaults matter: without an IHDR chunk width stays 0, and ReadPng refuses the file.
struct Header {
  uint32_t width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
};

// Samples per pixel; a palette index counts as one. 0 marks an unknown colour type, which ReadPng
// refuses.
int Channels(int colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

// Picks whichever of left (a), up (b) and upper left (c) is nearest to a + b - c. Ties go to a,
// then b, and the PNG filter depends on that order. With a=10, b=20, c=15 the estimate is 15, so c
// is returned.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

bool Unfilter(std::vector<uint8_t>& data, size_t rowBytes, uint32_t height, size_t pixelBytes) {
  if (data.size() < (rowBytes + 1) * height) return false;
  // The row above the first one counts as all zeros.
  std::vector<uint8_t> previous(rowBytes, 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = &data[y * (rowBytes + 1)];
    const uint8_t filter = row[0];
    uint8_t* line = row + 1;
    // Must run left to right, since left has to be a restored byte. Sums wrap modulo 256: 250 + 10
    // gives 4.
    for (size_t i = 0; i < rowBytes; ++i) {
      const int left = i >= pixelBytes ? line[i - pixelBytes] : 0;
      const int up = previous[i];
      const int upLeft = i >= pixelBytes ? previous[i - pixelBytes] : 0;
      switch (filter) {
        case 0: break;
        case 1: line[i] = uint8_t(line[i] + left); break;
        case 2: line[i] = uint8_t(line[i] + up); break;
        case 3: line[i] = uint8_t(line[i] + (left + up) / 2); break;
        case 4: line[i] = uint8_t(line[i] + Paeth(left, up, upLeft)); break;
        default: return false;
      }
    }
    previous.assign(line, line + rowBytes);
  }
  return true;
}

// Packed samples fill each byte from its high bits. For depth 2 and index 5, bit is 10, so byte 1
// is shifted right by 4 and masked with 3.
uint8_t Sample(const uint8_t* line, uint32_t index, int depth) {
  if (depth == 8) return line[index];
  const uint32_t bit = index * uint32_t(depth);
  const int shift = 8 - depth - int(bit % 8);
  return uint8_t((line[bit / 8] >> shift) & ((1 << depth) - 1));
}

}  // namespace

bool ReadPng(const std::string& path, RgbaImage& image) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 8) return false;
  Header header;
  std::vector<uint8_t> palette, alphas, compressed;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = BigEndian(&bytes[at]);
    // The 12 bytes are the length, type and CRC fields around the body; a 13-byte body thus moves
    // on by 25.
    if (at + 12 + length > bytes.size()) return false;
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const uint8_t* body = &bytes[at + 8];
    if (type == "IHDR" && length >= 13) {
      header = {BigEndian(body), BigEndian(body + 4), body[8], body[9], body[12]};
    } else if (type == "PLTE") {
      palette.assign(body, body + length);
    } else if (type == "tRNS") {
      alphas.assign(body, body + length);
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), body, body + length);
    }
    at += 12 + length;
  }
  const int channels = Channels(header.colorType);
  // Colour types 2, 4 and 6 need depth 8 because their samples are read below as whole bytes.
  if (channels == 0 || header.interlace != 0 || header.width == 0 || header.width > 16384 ||
      header.height > 16384 || (header.depth != 8 && header.colorType != 3 && header.colorType != 0)) {
    return false;
  }
  // Rounded up to whole bytes: 10 one-bit pixels take 2.
  const size_t rowBytes = (size_t(header.width) * channels * header.depth + 7) / 8;
  std::vector<uint8_t> raw((rowBytes + 1) * header.height);
  uLongf rawLength = raw.size();
  if (uncompress(raw.data(), &rawLength, compressed.data(), compressed.size()) != Z_OK ||
      !Unfilter(raw, rowBytes, header.height, (size_t(channels) * header.depth + 7) / 8)) {
    return false;
  }
  image.width = int32_t(header.width);
  image.height = int32_t(header.height);
  // Filling with 255 makes pixels opaque by default, so grey and RGB write alpha only for their
  // transparent value.
  image.rgba.assign(size_t(header.width) * header.height * 4, 255);
  for (uint32_t y = 0; y < header.height; ++y) {
    const uint8_t* line = &raw[y * (rowBytes + 1) + 1];
    for (uint32_t x = 0; x < header.width; ++x) {
      uint8_t* out = &image.rgba[(size_t(y) * header.width + x) * 4];
      const uint8_t* in = line + size_t(x) * channels;
      switch (header.colorType) {
        case 3: {
          const uint8_t index = Sample(line, x, header.depth);
          // All three palette bytes must exist: with 6 bytes, index 1 passes and index 2 fails.
          if (size_t(index) * 3 + 2 >= palette.size()) return false;
          out[0] = palette[index * 3];
          out[1] = palette[index * 3 + 1];
          out[2] = palette[index * 3 + 2];
          out[3] = index < alphas.size() ? alphas[index] : 255;
          break;
        }
        case 0: {
          // tRNS of a grey image: the one sample value that is transparent.
          const uint8_t sample = Sample(line, x, header.depth);
          // Stretches the sample to 0..255: 9 at depth 4 becomes 9 * 255 / 15 = 153.
          out[0] = out[1] = out[2] = uint8_t(sample * 255 / ((1 << header.depth) - 1));
          if (alphas.size() >= 2 && sample == (alphas[0] << 8 | alphas[1])) out[3] = 0;
          break;
        }
        case 4: out[0] = out[1] = out[2] = in[0]; out[3] = in[1]; break;
        case 2:
          out[0] = in[0]; out[1] = in[1]; out[2] = in[2];
          // tRNS of an RGB image: the one colour that is transparent (16-bit samples).
          if (alphas.size() >= 6 && in[0] == alphas[1] && in[1] == alphas[3] && in[2] == alphas[5]) {
            out[3] = 0;
          }
          break;
        default: out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = in[3]; break;
      }
    }
  }
  return true;
}
