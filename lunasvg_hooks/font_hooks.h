/* Where the library finds fonts, and what the generic families are: asked by
 * our lunasvg patches (0005-font-folders in plutovg's system font loading,
 * 0020-font-fallbacks in lunasvg's choice of a face), answered by
 * font_sources.cpp. Plain C, since plutovg is C. */
#ifndef DORPANE_FONT_HOOKS_H
#define DORPANE_FONT_HOOKS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
/* The folders the system fonts are loaded from, in order. Fills folder (size
 * bytes) with the ANSI path of folder index; false when that one cannot be
 * named (it is then skipped). */
int dorpane_font_folder_count(void);
bool dorpane_font_folder(int index, char* folder, int size);
#endif

/* The families to try, first installed wins, for a generic family name
 * (sans-serif, serif, monospace, cursive, fantasy, system-ui), as a list
 * ending in NULL; NULL for a name that is not a generic family. */
const char* const* dorpane_generic_families(const char* name);

#ifdef __cplusplus
}
#endif

#endif
