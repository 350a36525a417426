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

#include <windows.h>

extern "C" {

// Opens path in a new child window filling parent's client area. A file that
// cannot be rendered still gets a window (showing "SVG unavailable").
HWND WINAPI ListLoadW(HWND parent, const wchar_t* path, int showFlags);
HWND WINAPI ListLoad(HWND parent, const char* path, int showFlags);

// Shows path in an existing viewer window, fitted. 0 if it rendered, 1 if not
// (or if viewer is not one of ours).
int WINAPI ListLoadNextW(HWND parent, HWND viewer, const wchar_t* path, int showFlags);
int WINAPI ListLoadNext(HWND parent, HWND viewer, const char* path, int showFlags);

void WINAPI ListCloseWindow(HWND viewer);

// Copies the detect string, cut to length - 1 characters and terminated;
// length <= 0 leaves buffer untouched.
void WINAPI ListGetDetectString(char* buffer, int length);

// Command 2 with flag 2 (fit to window) resets the view; all else is
// ignored. Always 0.
int WINAPI ListSendCommand(HWND viewer, int command, int parameter);

// params points to the host's record {int size; DWORD version low, high;
// char iniFile[260]} (ANSI): the background choice is read from, and later
// written to, section [dorpane] of that file. A smaller record is ignored.
void WINAPI ListSetDefaultParams(void* params);

// A thumbnail: the drawing fitted into width x height on white, as a 24-bit
// DIB section of the fitted size, or null. content is ignored.
HBITMAP WINAPI ListGetPreviewBitmapW(const wchar_t* path, int width, int height, char* content,
                                     int contentLength);
}
