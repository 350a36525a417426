// Reading back what was painted: a window's client area, or whatever a
// drawing function puts on a memory DC, as 0xRRGGBB pixels row by row from
// the top. One copy for the test programs and the host tool's screenshots.
//
// Under Wine PrintWindow and WM_PRINTCLIENT capture nothing (they go through
// the window procedure); UpdateWindow and a BitBlt from the window's DC do.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

struct Capture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // Number of pixels of that colour in [left, right) x [top, bottom).
  int32_t Count(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
};

// Runs draw on a memory DC holding a width x height 32-bit top-down DIB
// section and returns its pixels; empty if the section cannot be made.
Capture DrawnPixels(int32_t width, int32_t height, const std::function<void(HDC)>& draw);

// A viewer that renders in the background says so with the app-starting
// pointer over its client area. This handles the window's own messages
// (the render's completion among them) until it no longer does; any other
// window's messages stay queued. Returns at once for other windows.
void WaitUntilDrawn(HWND window);
// The same for every child window of parent.
void WaitUntilChildrenDrawn(HWND parent);
// Whether the window says it renders in the background now; handles none
// of its messages, so a render that has ended but is not yet shown counts.
bool RenderingNow(HWND window);

// Waits until the window has drawn (WaitUntilDrawn), lets it paint
// (UpdateWindow) and copies its client area.
Capture CaptureClient(HWND window);
// What the window shows now, while it may still be rendering.
Capture CaptureClientNow(HWND window);
