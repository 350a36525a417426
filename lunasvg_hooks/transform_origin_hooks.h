/* The point a transform works around (the transform-origin property), read
 * for the library by transform_origin.cpp: asked by our lunasvg patch for
 * paint servers (gradientTransform and patternTransform about their origin).
 * Plain C types; the library's own element transforms read it in their
 * patch. */
#ifndef DORPANE_TRANSFORM_ORIGIN_HOOKS_H
#define DORPANE_TRANSFORM_ORIGIN_HOOKS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads a transform-origin value (one or two of left, center, right, top,
 * bottom, a number of user units, optionally "px", or a percentage; a third,
 * the depth, is ignored) against a box of width x height user units into
 * x and y. A side left out is the box's centre; keywords and percentages
 * are fractions of the box. False, x and y untouched, when the text is
 * empty or not such a value: the transform then works around 0,0. */
bool dorpane_transform_origin(const char* text, size_t length, float width, float height,
                              float* x, float* y);

#ifdef __cplusplus
}
#endif

#endif
