// The user's language for the library's systemLanguage tests (interface in
// language_hooks.h, asked by cmake/lunasvg-patches/0004-switch.patch): on
// Windows the user-interface language the user chose
// (GetUserDefaultUILanguage) as a tag such as "en-US"; elsewhere (the native
// tests and tools) English. Built into lunasvg.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#include "lunasvg_hooks/language_hooks.h"

namespace {

std::string UserLanguage() {
#ifdef _WIN32
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                       LOCALE_NAME_MAX_LENGTH, 0) > 0) {
    std::string tag;
    for (const wchar_t* c = name; *c != 0 && *c < 0x80; ++c) tag.push_back(char(*c));
    if (!tag.empty()) return tag;
  }
#endif
  return "en";
}

// The part of a tag before its first '-'.
std::string_view Primary(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// The white space the library's attribute values are read with.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" bool dorpane_user_language_listed(const char* list, size_t length) {
  static const std::string user = UserLanguage();
  const std::string_view primary = Primary(user);
  std::string_view languages(list, length);
  while (!languages.empty()) {
    const std::string_view tag = languages.substr(0, languages.find(','));
    languages.remove_prefix(std::min(languages.size(), tag.size() + 1));
    const std::string_view language = Primary(Trimmed(tag));
    if (!language.empty() && SameIgnoringCase(language, primary)) return true;
  }
  return false;
}
