// Style sheet text as plain bytes (interface in css_text.h). Built into
// lunasvg.
#include "lunasvg_hooks/css_text.h"

#include <cctype>
#include <string_view>

namespace {

// The white space the library's attribute values are read with.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

extern "C" size_t dorpane_remove_css_comments(char* text, size_t length) {
  // Only bytes before `in` are written, so the searches see the text as it was.
  const std::string_view original(text, length);
  size_t out = 0;
  size_t in = 0;
  while (in < length) {
    if (original.compare(in, 2, "/*") != 0) {
      text[out++] = text[in++];
      continue;
    }
    size_t end = original.find("*/", in + 2);
    in = end == std::string_view::npos ? length : end + 2;
    while (out > 0 && text[out - 1] == '/' && in < length && text[in] == '*') {
      --out;
      end = original.find("*/", in + 1);
      in = end == std::string_view::npos ? length : end + 2;
    }
  }
  return out;
}

extern "C" bool dorpane_is_css_type(const char* type, size_t length) {
  std::string_view value(type, length);
  while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
  constexpr std::string_view kCss = "text/css";
  if (value.empty()) return true;
  if (value.size() != kCss.size()) return false;
  for (size_t i = 0; i < kCss.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(value[i])) != kCss[i]) return false;
  }
  return true;
}
