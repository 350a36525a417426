/*
 * Turns the raw bytes of an SVG file, gzip-compressed or plain, into text of at most
 * kMaxDecodedBytes. The bytes are inflated at most once, then a byte-order mark selects UTF-8 or
 * either order of UTF-16; without a mark they are copied unchanged and unvalidated. The size bound
 * applies to the input, the inflated bytes and the final text alike. A failed step or allocation
 * gives false and an empty text.
 */
#include "raster/decode.h"

#include <zlib.h>

#include <cstdint>
#include <new>

#include "raster/utf8.h"

namespace {

bool StartsWith(const char* data, size_t length, const char* prefix, size_t prefixLength) {
  if (length < prefixLength) return false;
  for (size_t i = 0; i < prefixLength; ++i) {
    if (static_cast<uint8_t>(data[i]) != static_cast<uint8_t>(prefix[i])) return false;
  }
  return true;
}

// Inflates the first gzip member in steps, so the output grows with what the
// stream really holds and stops at the bound instead of trusting the size
// recorded in the trailer. Bytes after the member are ignored, as gzip does.
bool Gunzip(const char* data, size_t length, std::string& out) {
  z_stream stream = {};
  // 15 is the largest window; adding 32 makes zlib detect the header type itself.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = static_cast<uInt>(length);
  size_t produced = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (produced == out.size()) {
      if (out.size() >= kMaxDecodedBytes) break;
      // 1000 input bytes get 8096 bytes of output first, then 16192, doubling up to the bound.
      const size_t grown = out.empty() ? length * 4 + 4096 : out.size() * 2;
      out.resize(grown < kMaxDecodedBytes ? grown : kMaxDecodedBytes);
    }
    stream.next_out = reinterpret_cast<Bytef*>(&out[produced]);
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = out.size() - stream.avail_out;
    // Truncated input ends here: once inflate can make no progress it returns Z_BUF_ERROR.
    if (status != Z_OK && status != Z_STREAM_END) break;
  }
  inflateEnd(&stream);
  out.resize(produced);
  return status == Z_STREAM_END;
}

// data points just past the byte-order mark.
void Utf16ToUtf8(const char* data, size_t length, bool bigEndian, std::string& out) {
  // An odd last byte is dropped.
  const size_t units = length / 2;
  const auto unitAt = [&](size_t i) -> uint32_t {
    const uint32_t first = static_cast<uint8_t>(data[2 * i]);
    const uint32_t second = static_cast<uint8_t>(data[2 * i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  out.clear();
  out.reserve(units * 3);
  for (size_t i = 0; i < units; ++i) {
    const uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const uint32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    // An unpaired surrogate becomes U+FFFD; the unit after it is still read on its own.
    AppendUtf8(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit, out);
  }
}

bool DecodeText(const char* data, size_t length, std::string& text) {
  if (StartsWith(data, length, "\xEF\xBB\xBF", 3)) {
    text.assign(data + 3, length - 3);
  } else if (StartsWith(data, length, "\xFF\xFE", 2)) {
    Utf16ToUtf8(data + 2, length - 2, false, text);
  } else if (StartsWith(data, length, "\xFE\xFF", 2)) {
    Utf16ToUtf8(data + 2, length - 2, true, text);
  } else {
    text.assign(data, length);
  }
  // Checked after conversion because UTF-16 can grow by half: a two-byte unit may need three bytes
  // in UTF-8.
  return text.size() <= kMaxDecodedBytes;
}

bool Decode(const char* data, size_t length, std::string& text) {
  if (!StartsWith(data, length, "\x1F\x8B", 2)) return DecodeText(data, length, text);
  std::string inflated;
  if (!Gunzip(data, length, inflated)) return false;
  // The text of an .svgz may itself carry a byte-order mark.
  return DecodeText(inflated.data(), inflated.size(), text);
}

}  // namespace

// True when DecodeSvgText would only copy the bytes, so its tests must match the marks handled
// there.
bool NeedsNoDecoding(const char* data, size_t length) {
  return length <= kMaxDecodedBytes && !StartsWith(data, length, "\x1F\x8B", 2) &&
         !StartsWith(data, length, "\xEF\xBB\xBF", 3) && !StartsWith(data, length, "\xFF\xFE", 2) &&
         !StartsWith(data, length, "\xFE\xFF", 2);
}

// text is cleared first, so data must not point into it.
bool DecodeSvgText(const char* data, size_t length, std::string& text) {
  text.clear();
  bool decoded = false;
  try {
    decoded = length <= kMaxDecodedBytes && Decode(data, length, text);
  } catch (const std::bad_alloc&) {
  }
  // Swapping releases the partial text's memory, which clear() need not do.
  if (!decoded) std::string().swap(text);
  return decoded;
}
