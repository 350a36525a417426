// The built plug-in DLL, loaded and bound by name exactly as the host does:
// LoadLibraryW on the file, GetProcAddress for each export.
#pragma once

#include <windows.h>

struct PluginLibrary {
  HMODULE module = nullptr;
  HWND(WINAPI* ListLoad)(HWND, const char*, int) = nullptr;
  HWND(WINAPI* ListLoadW)(HWND, const wchar_t*, int) = nullptr;
  int(WINAPI* ListLoadNext)(HWND, HWND, const char*, int) = nullptr;
  int(WINAPI* ListLoadNextW)(HWND, HWND, const wchar_t*, int) = nullptr;
  void(WINAPI* ListCloseWindow)(HWND) = nullptr;
  void(WINAPI* ListGetDetectString)(char*, int) = nullptr;
  int(WINAPI* ListSendCommand)(HWND, int, int) = nullptr;
  void(WINAPI* ListSetDefaultParams)(void*) = nullptr;
  HBITMAP(WINAPI* ListGetPreviewBitmapW)(const wchar_t*, int, int, char*, int) = nullptr;
};

// The path of the DLL under test (set by the build).
const wchar_t* PluginPath();

// Loads the DLL and binds all nine exports; false if any step fails.
bool LoadPlugin(PluginLibrary& plugin);
void FreePlugin(PluginLibrary& plugin);
