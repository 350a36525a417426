// The two hand cursors of the plug-in module, loaded once and kept.
//
// They come from the module that contains this code (the plug-in DLL, or a
// test program linking the viewer statically), resources 101 and 102. The
// first call loads both, safely against concurrent first use; the handles
// are shared cursors and are never destroyed. Without the resources both are
// null, which SetCursor accepts.
#pragma once

#include <windows.h>

constexpr WORD kHandCursorClosedId = 101;
constexpr WORD kHandCursorOpenId = 102;

HCURSOR HandCursorClosed();  // while dragging
HCURSOR HandCursorOpen();    // when the raster is larger than the client area
