/* Font weights as numbers, as browsers compute and match them: asked by our
 * lunasvg patch 0074-font-weights (lunasvg's computed font-weight, plutovg's
 * choice among a family's faces), answered by font_weight.cpp. Plain C,
 * since plutovg is C. */
#ifndef DORPANE_FONT_WEIGHT_HOOKS_H
#define DORPANE_FONT_WEIGHT_HOOKS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The computed font-weight (1 to 1000) of the value written (length bytes)
 * over the inherited one: normal 400, bold 700, a number from 1 to 1000,
 * bolder and lighter a step from the inherited weight by the CSS table
 * (bolder: below 350 to 400, below 550 to 700, below 900 to 900; lighter:
 * from 100 to 550 to 100, below 750 to 400, from 750 to 700); anything else
 * keeps the inherited weight. */
int dorpane_font_weight_computed(const char* value, size_t length, int inherited);

/* Whether a face of weight a is a nearer match than one of weight b for the
 * weight asked for, by the CSS order: the weight itself; asked from 400 to
 * 500, the heavier faces up to 500 from the nearest; then, asked up to 500,
 * the lighter faces from the nearest down and then the heavier ones from
 * the nearest up; asked above 500, the heavier ones up, then the lighter
 * down. */
bool dorpane_font_weight_nearer(int asked, int a, int b);

#ifdef __cplusplus
}
#endif

#endif
