// The fonts the library draws text with (interface in font_hooks.h).
//
// On Windows the system fonts are those of the Windows directory's Fonts
// folder, wherever Windows is (not a literal C:), then the current user's
// (%LOCALAPPDATA%\Microsoft\Windows\Fonts), where Windows 10 and later
// install fonts for one user. plutovg opens folders by their ANSI names; one
// the ANSI code page cannot spell is reached by its short form.
//
// Each generic family is what Windows has for it, then the free families
// other systems have in its place, so that the native tests and tools draw
// with the same table.
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "lunasvg_hooks/font_hooks.h"

namespace {

#ifdef _WIN32

enum FontFolder { kSystemFonts, kUserFonts, kFontFolderCount };

// The folder's wide path; false when it cannot be found or is too long.
bool WideFolder(int index, wchar_t (&path)[MAX_PATH]) {
  DWORD length = 0;
  if (index == kUserFonts) {
    length = GetEnvironmentVariableW(L"LOCALAPPDATA", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 32) return false;
    wcscat(path, L"\\Microsoft\\Windows\\Fonts");
  } else {
    length = GetWindowsDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 8) return false;
    wcscat(path, L"\\Fonts");
  }
  return true;
}

bool AnsiPath(const wchar_t* path, char* folder, int size) {
  BOOL lossy = FALSE;
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, folder, size, nullptr,
                             &lossy) > 0 &&
         !lossy;
}

#endif

const char* const kSansSerif[] = {"Arial",       "Segoe UI",        "Tahoma",    "Verdana",
                                  "DejaVu Sans", "Liberation Sans", "Noto Sans", nullptr};
const char* const kSerif[] = {"Times New Roman", "Georgia",          "Cambria",    "DejaVu Serif",
                              "Liberation Serif", "Noto Serif", nullptr};
const char* const kMonospace[] = {"Courier New",      "Consolas",        "Lucida Console",
                                  "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                  "Noto Mono",        nullptr};
const char* const kCursive[] = {"Comic Sans MS", "Segoe Script", "Segoe Print", nullptr};
const char* const kFantasy[] = {"Impact", "Gabriola", nullptr};
const char* const kSystemUi[] = {"Segoe UI", "Tahoma", nullptr};

const struct {
  const char* name;
  const char* const* families;
} kGenerics[] = {
    {"sans-serif", kSansSerif}, {"serif", kSerif},     {"monospace", kMonospace},
    {"cursive", kCursive},      {"fantasy", kFantasy}, {"system-ui", kSystemUi},
};

}  // namespace

extern "C" {

#ifdef _WIN32

int dorpane_font_folder_count(void) { return kFontFolderCount; }

bool dorpane_font_folder(int index, char* folder, int size) {
  wchar_t path[MAX_PATH];
  wchar_t shortPath[MAX_PATH];
  if (!WideFolder(index, path)) return false;
  if (AnsiPath(path, folder, size)) return true;
  return GetShortPathNameW(path, shortPath, MAX_PATH) != 0 && AnsiPath(shortPath, folder, size);
}

#endif

const char* const* dorpane_generic_families(const char* name) {
  for (const auto& generic : kGenerics) {
    if (std::strcmp(generic.name, name) == 0) return generic.families;
  }
  return nullptr;
}

}  // extern "C"
