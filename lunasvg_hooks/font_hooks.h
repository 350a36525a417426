/* Where the library finds fonts, and which family a font-family list draws
 * in: asked by our lunasvg patches (0005-font-folders in plutovg's system
 * font loading, 0020-font-fallbacks in lunasvg's choice of a face), answered
 * by font_sources.cpp. Plain C, since plutovg is C. */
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

/* Whether a family has an installed face; context is the caller's. */
typedef bool (*dorpane_font_installed)(const char* family, void* context);

/* The family to draw text in for one name of an element's font-family list,
 * tried in the list's order, first answer wins: the name itself when
 * installed; for a generic family (sans-serif, serif, monospace, cursive,
 * fantasy, system-ui) or a family others are made to the metrics of
 * (Helvetica, Times, Courier, Arial, Times New Roman, Courier New), the
 * first installed of the families that stand for it; for the empty name,
 * asked once the whole list has answered NULL, the default (serif) family's.
 * NULL when nothing installed answers for the name: the list's next name is
 * tried, and after the empty name any installed face is taken, so that text
 * never vanishes while a font is installed. Each family tried is one call of
 * installed. */
const char* dorpane_font_family_for(const char* name, dorpane_font_installed installed,
                                    void* context);

#ifdef __cplusplus
}
#endif

#endif
