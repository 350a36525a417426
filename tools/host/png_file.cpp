// A minimal PNG encoder: one IHDR (8-bit RGB), one IDAT compressed by zlib,
// IEND. Every row uses filter 0.
#include "png_file.h"

#include <zlib.h>

#include <cstdio>
#include <string>

namespace {

// Builds the whole PNG in memory and writes it with a single fwrite. WritePng converts the BGR
// rows to filtered RGB rows, compresses them, and wraps the parts with AppendChunk, which adds
// length and checksum.
void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
}

void AppendChunk(std::string& out, const char* type, const std::string& body) {
  AppendBigEndian(out, uint32_t(body.size()));
  // The CRC covers type and body but not the length, so these two are joined first.
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  AppendBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                      uInt(typed.size()))));
}

}  // namespace

bool WritePng(const wchar_t* path, int32_t width, int32_t height, const uint8_t* bgrRows,
              size_t stride) {
  std::string raw;
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back('\0');
    // stride may exceed width * 3, as bitmap rows can be padded; the padding is not copied.
    const uint8_t* row = bgrRows + size_t(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      raw.push_back(char(row[x * 3 + 2]));
      raw.push_back(char(row[x * 3 + 1]));
      raw.push_back(char(row[x * 3]));
    }
  }
  // compressBound gives the worst-case size; compress2 then sets packedSize to the real one, to
  // which the buffer is cut.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);

  std::string header;
  AppendBigEndian(header, uint32_t(width));
  AppendBigEndian(header, uint32_t(height));
  // The explicit count 5 keeps the zero bytes, where a plain C string would end after two.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string file("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(file, "IHDR", header);
  AppendChunk(file, "IDAT", packed);
  AppendChunk(file, "IEND", "");

  FILE* out = _wfopen(path, L"wb");
  if (out == nullptr) return false;
  const bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush also counts as failure.
  return fclose(out) == 0 && written;
}
