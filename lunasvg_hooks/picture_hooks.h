/* SVG pictures in <image> given gzip-compressed (an .svgz in a data: URL),
 * inflated for our lunasvg patch (0059-svgz-pictures) by
 * picture_inflate.cpp. A few bytes of such a stream can stand for gigabytes,
 * so it is inflated in steps, each step's room held against the current
 * document budget before it is allocated and its bytes charged as text, and
 * never past kMaxPictureBytes: a stream that would pass either stops there.
 * Plain C types. */
#ifndef DORPANE_PICTURE_HOOKS_H
#define DORPANE_PICTURE_HOOKS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "lunasvg_hooks/budget_hooks.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most an inflated picture may be: as much as a whole document. */
#define DORPANE_MAX_PICTURE_BYTES (64u << 20)

typedef struct dorpane_inflated {
  char* bytes;               /* the inflated picture, NULL when there is none */
  size_t length;             /* its length */
  uint64_t held;             /* what is held against budget for it */
  dorpane_budget_t* budget;  /* the budget current when it was inflated */
} dorpane_inflated;

/* Whether the bytes start as a gzip stream does. */
bool dorpane_is_gzip(const char* data, size_t length);

/* Inflates the first gzip member of data (what follows it is ignored, as
 * gzip ignores it). False when the stream is corrupt or truncated, or the
 * budget or DORPANE_MAX_PICTURE_BYTES runs out before its end: out is then
 * empty and nothing is held. True leaves the picture in out, held until
 * dorpane_inflated_free gives it back. */
bool dorpane_inflate_picture(const char* data, size_t length, dorpane_inflated* out);

/* Frees an inflated picture and gives back what it held; out is then empty.
 * Safe on an empty one. */
void dorpane_inflated_free(dorpane_inflated* inflated);

#ifdef __cplusplus
}
#endif

#endif
