/*
 * Builds grey PNG files in memory and turns them into data: URLs. GreyPng compresses all its rows
 * in one call, while BlackPng repeats one compressed block and combines the checksums. Both give
 * Png a complete zlib stream to wrap in chunks.
 */
#include "png_picture.h"

#include <zlib.h>

#include "encoded_text.h"

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  png += typed;
  // The CRC covers the type and the data but not the length, so those two are joined first.
  AppendBigEndian(png, static_cast<uint32_t>(crc32(
                           0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// The file around compressed rows (a zlib stream): 8-bit grey, no interlace.
std::string Png(uint32_t width, uint32_t height, const std::string& packed) {
  std::string header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  // The explicit length keeps the zero bytes, which a plain C string would end at.
  header += std::string("\x08\x00\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  return png;
}

uLong Adler(const std::string& bytes) {
  return adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                 uInt(bytes.size()));
}

}  // namespace

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    // Counts the bytes from i on, so a short last group is padded: the single byte "M" gives
    // "TQ==".
    const size_t left = bytes.size() - i;
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

std::string GreyPng(uint32_t width, uint32_t height,
                    const std::function<uint8_t(uint32_t x, uint32_t y)>& grey) {
  std::string rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows += '\0';  // no filter
    for (uint32_t x = 0; x < width; ++x) rows += static_cast<char>(grey(x, y));
  }
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
           reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
  // compress has replaced the bound in packedSize with the size it wrote.
  packed.resize(packedSize);
  return Png(width, height, packed);
}

std::string BlackPng(uint32_t width, uint32_t height) {
  // Each row is its filter byte (none) and width zeros. After a full flush
  // the compressor starts afresh, so the same block of rows compresses to
  // the same bytes each time; the zlib wrapper and its checksum are ours.
  const uint32_t blockRows = 64;
  const std::string block(size_t(width + 1) * blockRows, '\0');
  const std::string rest(size_t(width + 1) * (height % blockRows), '\0');
  // A height of 8200 gives 128 blocks and leaves 8 rows for rest.
  const uint32_t blocks = height / blockRows;
  z_stream stream = {};
  // Negative window bits give raw deflate without header or trailer, so runs can be joined and the
  // wrapper added by hand.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string packed("\x78\xda", 2);
  uLong adler = adler32(0, nullptr, 0);
  if (blocks > 0) {
    packed += DeflateStep(stream, block, Z_FULL_FLUSH);
    const std::string repeated = DeflateStep(stream, block, Z_FULL_FLUSH);
    const uLong blockAdler = Adler(block);
    adler = adler32_combine(adler, blockAdler, z_off_t(block.size()));
    for (uint32_t i = 1; i < blocks; ++i) {
      packed += repeated;
      // Combining needs only the two checksums and the second part's length, so repeated rows are
      // not read again.
      adler = adler32_combine(adler, blockAdler, z_off_t(block.size()));
    }
  }
  // Needed even when rest is empty (a height of 128, say), because Z_FINISH writes the block that
  // ends the stream.
  packed += DeflateStep(stream, rest, Z_FINISH);
  deflateEnd(&stream);
  adler = adler32_combine(adler, Adler(rest), z_off_t(rest.size()));
  // A zlib stream ends with the Adler-32 of the uncompressed rows, high byte first.
  AppendBigEndian(packed, static_cast<uint32_t>(adler));
  return Png(width, height, packed);
}

std::string PngDataUrl(const std::string& png) { return "data:image/png;base64," + Base64(png); }
