// Real viewer windows for tests: a top-level parent of the test's own that
// records every WM_COMMAND posted to it, child windows of a class whose
// procedure is ViewerWndProc, states set up as the plug-in sets them up, and
// pixels read back from what the window painted (window_capture.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/window_capture.h"
#include "viewer/viewer_state.h"

struct PostedCommand {
  WPARAM wParam;
  LPARAM lParam;
};

// One parent window for the whole program: destroying a visible top-level
// window without a window manager is slow under Wine.
HWND TestParent();

// Resizes the parent's client area (the viewer follows only when the test
// resizes it too, as a host would).
void SetParentClientSize(int32_t width, int32_t height);

// Dispatches everything queued for this thread and returns the WM_COMMANDs
// the parent received since the previous call.
std::vector<PostedCommand> PumpCommands();

// wParam of the fit-state notification as it arrives: the 32-bit value
// 0xFFFB000x sign-extended to the width of WPARAM.
WPARAM FitStateWParam(bool on);

// A viewer window filling the parent's client area, with its state made as
// the plug-in makes it (CreateViewerState with the last mouse position at
// half the parent's client size, AttachViewerState, OpenViewerFile), drawn.
// Destroyed by the destructor. Send and Resize return once the window has
// drawn what they asked for (WaitUntilDrawn).
struct TestViewer {
  explicit TestViewer(const std::wstring& path);
  ~TestViewer();
  TestViewer(const TestViewer&) = delete;
  TestViewer& operator=(const TestViewer&) = delete;

  HWND window = nullptr;
  ViewerState* state = nullptr;

  // Synchronous input as the window would receive it, in client coordinates.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT Mouse(UINT message, int32_t x, int32_t y) const;
  LRESULT Wheel(int32_t delta, int32_t x, int32_t y) const;
  void Resize(int32_t width, int32_t height) const;
};

// Pixel of a 24-bit top-down DIB section as 0xRRGGBB.
uint32_t RasterPixel(HBITMAP raster, int32_t x, int32_t y);
