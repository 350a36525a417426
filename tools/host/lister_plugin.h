// A plug-in file loaded as the host loads it: LoadLibraryW, then each
// export bound by its plain name.
#pragma once

#include <windows.h>

struct ListerPlugin {
  HMODULE module;
  HWND(WINAPI* ListLoadW)(HWND, const wchar_t*, int);
  int(WINAPI* ListLoadNextW)(HWND, HWND, const wchar_t*, int);
  void(WINAPI* ListCloseWindow)(HWND);
  void(WINAPI* ListGetDetectString)(char*, int);
  int(WINAPI* ListSendCommand)(HWND, int, int);
  HBITMAP(WINAPI* ListGetPreviewBitmapW)(const wchar_t*, int, int, char*, int);
};

// False (with the missing name printed) if the file or an export is missing.
bool LoadListerPlugin(const wchar_t* path, ListerPlugin& plugin);
