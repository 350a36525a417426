// The built plug-in DLL, loaded and bound by name exactly as the host does:
// LoadLibraryW on the file, GetProcAddress for each export.
#pragma once

#include "plugin/lister_interface.h"

struct PluginLibrary {
  HMODULE module = nullptr;
  ListLoadFunction* ListLoad = nullptr;
  ListLoadWFunction* ListLoadW = nullptr;
  ListLoadNextFunction* ListLoadNext = nullptr;
  ListLoadNextWFunction* ListLoadNextW = nullptr;
  ListCloseWindowFunction* ListCloseWindow = nullptr;
  ListGetDetectStringFunction* ListGetDetectString = nullptr;
  ListSendCommandFunction* ListSendCommand = nullptr;
  ListSetDefaultParamsFunction* ListSetDefaultParams = nullptr;
  ListGetPreviewBitmapWFunction* ListGetPreviewBitmapW = nullptr;
};

// The path of the DLL under test (set by the build).
const wchar_t* PluginPath();

// Loads the DLL and binds all nine exports; false if any step fails.
bool LoadPlugin(PluginLibrary& plugin);
void FreePlugin(PluginLibrary& plugin);
