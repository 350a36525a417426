// The DPI of a viewer window, as the system reports it.
//
// GetDpiForWindow is looked up in user32 at run time, so the plug-in still
// loads where it does not exist; there, and whenever it reports nothing,
// the window counts as 96 DPI.
#pragma once

#include <windows.h>

#include <cstdint>

int32_t WindowDpi(HWND window);
