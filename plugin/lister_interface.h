// The signatures of the lister plug-in interface, spelled once: the plug-in
// declares its exports with these types, and every program that loads the
// plug-in (the tests, the host stand-in, the benchmarks) binds GetProcAddress
// results to pointers of them, so a changed signature fails to compile
// everywhere instead of calling with the wrong arguments.
#pragma once

#include <windows.h>

extern "C" {

typedef HWND WINAPI ListLoadFunction(HWND parent, const char* path, int showFlags);
typedef HWND WINAPI ListLoadWFunction(HWND parent, const wchar_t* path, int showFlags);
typedef int WINAPI ListLoadNextFunction(HWND parent, HWND viewer, const char* path,
                                        int showFlags);
typedef int WINAPI ListLoadNextWFunction(HWND parent, HWND viewer, const wchar_t* path,
                                         int showFlags);
typedef void WINAPI ListCloseWindowFunction(HWND viewer);
typedef void WINAPI ListGetDetectStringFunction(char* buffer, int length);
typedef int WINAPI ListSendCommandFunction(HWND viewer, int command, int parameter);
typedef void WINAPI ListSetDefaultParamsFunction(void* params);
typedef HBITMAP WINAPI ListGetPreviewBitmapWFunction(const wchar_t* path, int width, int height,
                                                     char* content, int contentLength);
}
