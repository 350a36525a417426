// The user's language for the library's systemLanguage tests (declared by
// cmake/lunasvg-patches/0004-switch.patch): on Windows the user-interface language the
// user chose (GetUserDefaultUILanguage) as a tag such as "en-US"; elsewhere
// (the native tests and tools) English. Built into lunasvg.
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lunasvg {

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

}  // namespace

const std::string& systemLanguage() {
  static const std::string language = UserLanguage();
  return language;
}

}  // namespace lunasvg
