// The viewer window's procedure: painting, sizing, mouse, keyboard, cursors.
#pragma once

#include <windows.h>

LRESULT CALLBACK ViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
