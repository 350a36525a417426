// Writing what the user would see to PNG: a window's client area as it is
// painted, and a thumbnail bitmap from the plug-in.
#pragma once

#include <windows.h>

// The client area as painted (window_capture.h), written as 24-bit PNG.
bool WriteWindowPng(HWND window, const wchar_t* path);

// Any bitmap, copied through a memory DC.
bool WriteBitmapPng(HBITMAP bitmap, const wchar_t* path);
