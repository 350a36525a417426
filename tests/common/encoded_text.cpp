/*
 * Compresses test text with zlib and widens it to UTF-16; Gzip sets up a stream, passes it through
 * DeflateStep once with Z_FINISH, then ends it.
 */
#include "encoded_text.h"

std::string DeflateStep(z_stream& stream, const std::string& bytes, int flush) {
  // deflate is called once, so the buffer must take all its output, including a flush's marker.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, flush);
  out.resize(out.size() - stream.avail_out);
  return out;
}

// The fastest level: the bound tests compress 64 MB of spaces.
std::string Gzip(const std::string& bytes) {
  z_stream stream = {};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out = DeflateStep(stream, bytes, Z_FINISH);
  deflateEnd(&stream);
  return out;
}

std::string Utf16(const std::string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}
