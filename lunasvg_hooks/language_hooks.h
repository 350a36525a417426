/* The user's language, against which our lunasvg patch 0004-switch tests an
 * element's systemLanguage; answered by user_language.cpp. */
#ifndef DORPANE_LANGUAGE_HOOKS_H
#define DORPANE_LANGUAGE_HOOKS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether a systemLanguage value (length bytes of comma-separated language
 * tags, spaces around each allowed) names the user's language: a tag matches
 * when its primary part (before any '-') is the user's, whatever the case,
 * so "en" and "en-GB" both match a user of "en-US". */
bool dorpane_user_language_listed(const char* list, size_t length);

#ifdef __cplusplus
}
#endif

#endif
