// What a user would see: the host's parent window, the pixels the viewer
// painted, and the notifications it posted to its parent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "../common/window_capture.h"

// A visible top-level window with a plain class, standing in for the host's
// lister window; client area width x height at the screen's top-left.
HWND CreateHostWindow(int width, int height);

// What DrawTextW makes of "SVG unavailable" centred on white in a DC's
// default font, for the given size.
Capture UnavailableText(int width, int height);

// The WM_COMMAND messages posted to parent, taken once its viewers have
// drawn (removed from the queue).
struct Posted {
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Posted> TakeCommands(HWND parent);
// Those posted so far, without waiting for any render.
std::vector<Posted> TakeCommandsNow(HWND parent);

// wParam of the fit-state notification as the host receives it.
WPARAM FitNotification(bool on);

// Rows of column x whose colour is exactly rgb.
int CountInColumn(const Capture& capture, int x, uint32_t rgb);
