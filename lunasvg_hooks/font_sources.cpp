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
// with the same table. A list none of whose families is installed, and that
// names no generic family with an installed face, draws in the default
// serif, as browsers draw it; a generic family with nothing installed for it
// matches nothing, as a browser skips a family it lacks. Helvetica, Times
// and Courier stand for the Windows families made to their metrics, as a
// browser takes Arial where Helvetica is missing, and those for their free
// metric twins, as systems without them map them.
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

const char* const kHelvetica[] = {"Arial", "Liberation Sans", nullptr};
const char* const kTimes[] = {"Times New Roman", "Liberation Serif", nullptr};
const char* const kCourier[] = {"Courier New", "Liberation Mono", nullptr};
const char* const kArial[] = {"Liberation Sans", nullptr};
const char* const kTimesNewRoman[] = {"Liberation Serif", nullptr};
const char* const kCourierNew[] = {"Liberation Mono", nullptr};

// Names in lower case.
const struct {
  const char* name;
  const char* const* families;
} kStandIns[] = {
    {"sans-serif", kSansSerif}, {"serif", kSerif},       {"monospace", kMonospace},
    {"cursive", kCursive},      {"fantasy", kFantasy},   {"system-ui", kSystemUi},
    {"helvetica", kHelvetica},  {"times", kTimes},       {"courier", kCourier},
    {"arial", kArial},          {"times new roman", kTimesNewRoman},
    {"courier new", kCourierNew},
};

// Family names and generic keywords match in any ASCII case.
bool SameName(const char* lowered, const char* name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (; *lowered != '\0' && *lowered == lower(*name); ++lowered, ++name) {
  }
  return *lowered == '\0' && *name == '\0';
}

// The families that stand for a name of a font-family list: a generic
// family's, or those made to a family's metrics, and the default's for the
// empty name that ends the list; none for any other name.
const char* const* StandIns(const char* name) {
  if (*name == '\0') return kSerif;
  for (const auto& standIn : kStandIns) {
    if (SameName(standIn.name, name)) return standIn.families;
  }
  return nullptr;
}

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

const char* dorpane_font_family_for(const char* name, dorpane_font_installed installed,
                                    void* context) {
  if (*name != '\0' && installed(name, context)) return name;
  for (const char* const* family = StandIns(name); family && *family; ++family) {
    if (installed(*family, context)) return *family;
  }
  return nullptr;
}

}  // extern "C"
