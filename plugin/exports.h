// The lister plug-in interface the host binds by name (see dorpane.def).
//
// All functions run on the host's UI thread, which owns the viewer windows,
// except ListGetPreviewBitmapW, which keeps no state and may run on any
// thread. None throws: failure is a null handle or the result 1.
//
// Ownership: a viewer window and its ViewerState belong to the plug-in from
// ListLoadW until ListCloseWindow destroys the window (the window procedure
// frees the state); a bitmap from ListGetPreviewBitmapW belongs to the host.
#pragma once

#include "plugin/lister_interface.h"

extern "C" {

// Opens path in a new child window filling parent's client area. A file that
// cannot be rendered still gets a window (showing "SVG unavailable").
ListLoadWFunction ListLoadW;
ListLoadFunction ListLoad;

// Shows path in an existing viewer window, fitted. 1 when the file is known
// to show no picture (it cannot be read, is not a drawing, or is refused)
// or viewer is not one of ours; 0 once it is drawn, has parsed into a
// drawing, or is still on its way when the wait for that ends (its parse
// gets a view change's wait, the hand-over to a renderer before it longer:
// render_wait.h). A drawing that fails later shows "SVG unavailable" then.
ListLoadNextWFunction ListLoadNextW;
ListLoadNextFunction ListLoadNext;

ListCloseWindowFunction ListCloseWindow;

// Copies the detect string, cut to length - 1 characters and terminated;
// length <= 0 leaves buffer untouched.
ListGetDetectStringFunction ListGetDetectString;

// Command 2 with flag 2 (fit to window) resets the view; all else is
// ignored. Always 0.
ListSendCommandFunction ListSendCommand;

// params points to the host's record {int size; DWORD version low, high;
// char iniFile[260]} (ANSI): the background choice is read from, and later
// written to, section [dorpane] of that file. A smaller record is ignored.
ListSetDefaultParamsFunction ListSetDefaultParams;

// A thumbnail: the drawing fitted into width x height on white, as a 24-bit
// DIB section of the fitted size, or null. content is ignored.
ListGetPreviewBitmapWFunction ListGetPreviewBitmapW;
}
