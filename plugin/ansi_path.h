// Paths handed to the ANSI exports, converted from the ANSI code page.
#pragma once

#include <windows.h>

// Returns the path as a UTF-16 string allocated with malloc (the caller
// frees it), or null if it cannot be converted or allocated.
wchar_t* WidenAnsiPath(const char* path);
