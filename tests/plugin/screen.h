// What a user would see: the host's parent window, the pixels the viewer
// painted, and the notifications it posted to its parent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// A visible top-level window with a plain class, standing in for the host's
// lister window; client area width x height at the screen's top-left.
HWND CreateHostWindow(int width, int height);

// 0x00RRGGBB pixels of a window's client area, row by row from the top.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Paints the window (UpdateWindow) and copies its client area from its DC.
Capture CaptureClient(HWND window);

// What DrawTextW makes of "SVG unavailable" centred on white in a DC's
// default font, for the given size.
Capture UnavailableText(int width, int height);

// The WM_COMMAND messages posted to parent so far (removed from the queue).
struct Posted {
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Posted> TakeCommands(HWND parent);

// wParam of the fit-state notification as the host receives it.
WPARAM FitNotification(bool on);

// Rows of column x whose colour is exactly rgb.
int CountInColumn(const Capture& capture, int x, uint32_t rgb);
