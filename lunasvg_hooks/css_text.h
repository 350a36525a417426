/* Style sheet text worked on as plain bytes, for our lunasvg patches
 * 0002-style-comment (comments removed) and 0017-style-type (which <style>
 * holds CSS); answered by css_text.cpp. */
#ifndef DORPANE_CSS_TEXT_H
#define DORPANE_CSS_TEXT_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Removes the comments from length bytes of text in place, in one pass so
 * that many comments cost no more than their bytes; returns the length
 * left. A comment never closed runs to the end. As when each comment is
 * erased in turn, a '/' kept before a removed comment and a '*' after it
 * open a comment anew. */
size_t dorpane_remove_css_comments(char* text, size_t length);

/* Whether a <style> element's type attribute (length bytes, spaces around
 * it allowed) lets its text be CSS: empty, or text/css in any case. */
bool dorpane_is_css_type(const char* type, size_t length);

#ifdef __cplusplus
}
#endif

#endif
