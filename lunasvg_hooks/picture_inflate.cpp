// Gzip-compressed SVG pictures inflated within the document budget
// (interface in picture_hooks.h).
#include "lunasvg_hooks/picture_hooks.h"

#include <zlib.h>

#include <cstdlib>

// Decompresses a gzip stream into one heap buffer that grows as output arrives, asking the budget
// before each growth and charging it after each step. Once the loop has begun, every failure just
// breaks out of it: the code after it frees the buffer and gives back the hold unless the stream's
// end was reached.
bool dorpane_is_gzip(const char* data, size_t length) {
  return length >= 2 && static_cast<unsigned char>(data[0]) == 0x1F &&
         static_cast<unsigned char>(data[1]) == 0x8B;
}

void dorpane_inflated_free(dorpane_inflated* inflated) {
  std::free(inflated->bytes);
  if (inflated->held > 0) dorpane_budget_release(inflated->budget, inflated->held);
  *inflated = dorpane_inflated{nullptr, 0, 0, nullptr};
}

namespace {

// Grows the buffer to capacity bytes, the room held first; false (nothing
// more held or allocated) when the budget or memory refuses it.
bool Grow(dorpane_inflated& out, size_t& capacity, size_t wanted) {
  if (!dorpane_budget_hold(wanted - capacity)) return false;
  // Counted before realloc: if that fails, the old buffer is still in out.bytes and
  // dorpane_inflated_free releases the whole hold.
  out.held += wanted - capacity;
  char* grown = static_cast<char*>(std::realloc(out.bytes, wanted));
  if (grown == nullptr) return false;
  out.bytes = grown;
  capacity = wanted;
  return true;
}

}  // namespace

bool dorpane_inflate_picture(const char* data, size_t length, dorpane_inflated* out) {
  *out = dorpane_inflated{nullptr, 0, 0, dorpane_budget_current()};
  if (!dorpane_is_gzip(data, length) || length > DORPANE_MAX_PICTURE_BYTES) return false;
  z_stream stream = {};
  // 15 is zlib's largest window; adding 16 makes it accept only the gzip wrapper.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = static_cast<uInt>(length);
  size_t capacity = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (out->length == capacity) {
      if (capacity >= DORPANE_MAX_PICTURE_BYTES) break;
      // A 1000-byte input gets 8096 bytes, then 16192, doubling up to the limit. The length check
      // above keeps this product small.
      size_t wanted = capacity == 0 ? length * 4 + 4096 : capacity * 2;
      if (wanted > DORPANE_MAX_PICTURE_BYTES) wanted = DORPANE_MAX_PICTURE_BYTES;
      if (!Grow(*out, capacity, wanted)) break;
    }
    // Set anew each round because realloc may have moved the buffer.
    stream.next_out = reinterpret_cast<Bytef*>(out->bytes + out->length);
    stream.avail_out = static_cast<uInt>(capacity - out->length);
    status = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = capacity - stream.avail_out - out->length;
    out->length += produced;
    // A truncated stream ends here: with no input left and no progress possible, inflate returns
    // Z_BUF_ERROR.
    if (status != Z_OK && status != Z_STREAM_END) break;
    if (!dorpane_budget_charge(DORPANE_WORK_TEXT_BYTES, produced)) break;
  }
  inflateEnd(&stream);
  if (status == Z_STREAM_END) return true;
  dorpane_inflated_free(out);
  return false;
}
