/* Text laid out along a path: the path measured as straight pieces, and
 * each glyph placed on it by the middle of its advance, turned to the
 * path's direction there. Our lunasvg patch (0051-text-path) hands the
 * referenced shape's outline over segment by segment and asks where each
 * glyph goes; nothing here knows the library's types.
 *
 * Distances run along the path from its first point, through every subpath
 * in order: the jump of a move between subpaths adds nothing. Coordinates
 * are the path's own, y pointing down. The flattening charges the current
 * document budget (budget_hooks.h) by the points it keeps and stops adding
 * once the budget is spent; the caller checks the budget after it. */
#ifndef DORPANE_TEXT_PATH_HOOKS_H
#define DORPANE_TEXT_PATH_HOOKS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dorpane_text_path dorpane_text_path;

/* An empty path; null when no memory is left. */
dorpane_text_path* dorpane_text_path_create(void);
void dorpane_text_path_destroy(dorpane_text_path* path);

void dorpane_text_path_move_to(dorpane_text_path* path, float x, float y);
void dorpane_text_path_line_to(dorpane_text_path* path, float x, float y);
void dorpane_text_path_cubic_to(dorpane_text_path* path, float x1, float y1, float x2, float y2,
                                float x, float y);
/* Back to the subpath's first point by a straight piece. */
void dorpane_text_path_close(dorpane_text_path* path);

/* The length of every piece together. */
float dorpane_text_path_length(const dorpane_text_path* path);

/* A point of the path and the path's direction there, in degrees clockwise
 * from the x axis (y down). */
typedef struct dorpane_path_point {
  float x;
  float y;
  float angle;
} dorpane_path_point;

/* The glyph whose advance runs from pen to pen + advance along the path,
 * shifted by shift across it (positive: the side y grows to when the path
 * runs along x): false when the middle of its advance falls before the
 * path's start or past its end, and the glyph is not drawn. Else origin is
 * where its pen goes, half its advance back along the direction at that
 * middle, turned by that direction. */
bool dorpane_text_path_place_glyph(const dorpane_text_path* path, float pen, float advance,
                                   float shift, dorpane_path_point* origin);

/* Where the glyph placed with these values ends: its origin moved by its
 * advance along its direction. The text after a path goes on from there. */
dorpane_path_point dorpane_text_path_glyph_end(dorpane_path_point origin, float advance);

/* A glyph of a vertical line set upright along the path, from the origin
 * place_glyph gave it lying on its side (shifted by shift across): turned
 * back a quarter, its top toward the path's start, and centred on the path
 * both ways, across by its advance and along by the font's ascent and
 * descent (descent below the baseline is negative). */
dorpane_path_point dorpane_text_path_upright(dorpane_path_point lying, float advance, float shift,
                                             float ascent, float descent);

/* Whether a vertical line sets the character upright: the scripts written
 * in columns (Han, kana, Hangul, Yi, with their punctuation and full-width
 * forms); the others lie on their side. */
bool dorpane_text_upright_in_vertical(uint32_t character);

#ifdef __cplusplus
}
#endif

#endif
