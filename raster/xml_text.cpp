/*
 * Turns character references in XML text into UTF-8 in one forward pass. Plain text is copied up
 * to each '&'; the helpers then consume what they recognise from the front of the same view, so
 * each continues where the last stopped: a&#x41;b gives aAb.
 */
#include "raster/xml_text.h"

#include <cstdint>

#include "raster/utf8.h"

namespace {

bool SkipPrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// 99 exceeds both bases, so the caller's one comparison ends a number at any non-digit, and at a
// letter in decimal.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// As the library reads it: an optional '+', then digits up to the range of
// a 32-bit unsigned value.
bool ReadCodePoint(std::string_view& text, uint32_t& codePoint) {
  const uint64_t base = SkipPrefix(text, "x") ? 16 : 10;
  SkipPrefix(text, "+");
  size_t digits = 0;
  uint64_t value = 0;
  for (; digits < text.size() && uint64_t(DigitValue(text[digits])) < base; ++digits) {
    value = value * base + uint64_t(DigitValue(text[digits]));
    // Tested after every digit, so value is within 32 bits before the next multiplication and the
    // 64-bit arithmetic cannot wrap.
    if (value > UINT32_MAX) return false;
  }
  text.remove_prefix(digits);
  codePoint = static_cast<uint32_t>(value);
  return digits > 0;
}

bool DecodeReference(std::string_view& text, std::string& out) {
  if (SkipPrefix(text, "#")) {
    uint32_t codePoint = 0;
    if (!ReadCodePoint(text, codePoint)) return false;
    // Zero and code points from 0x200000 up give no bytes, as in the library.
    if (codePoint != 0 && codePoint < 0x200000) AppendUtf8(codePoint, out);
  } else {
    static const struct {
      std::string_view name;
      char character;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool known = false;
    for (const auto& named : kNamed) {
      if (SkipPrefix(text, named.name)) {
        out += named.character;
        known = true;
        break;
      }
    }
    if (!known) return false;
  }
  // The character is already in out by now, so a missing ';' ends decoding but keeps it: &ampx
  // leaves &.
  return SkipPrefix(text, ";");
}

}  // namespace

void DecodeCharacterReferences(std::string_view text, std::string& out) {
  out.clear();
  while (!text.empty()) {
    const size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) return;
    text.remove_prefix(amp + 1);
    if (!DecodeReference(text, out)) return;
  }
}
