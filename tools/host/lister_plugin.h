// A plug-in file loaded as the host loads it: LoadLibraryW, then each
// export bound by its plain name.
#pragma once

#include "plugin/lister_interface.h"

struct ListerPlugin {
  HMODULE module;
  ListLoadWFunction* ListLoadW;
  ListLoadNextWFunction* ListLoadNextW;
  ListCloseWindowFunction* ListCloseWindow;
  ListGetDetectStringFunction* ListGetDetectString;
  ListSendCommandFunction* ListSendCommand;
  ListGetPreviewBitmapWFunction* ListGetPreviewBitmapW;
};

// False (with the missing name printed) if the file or an export is missing.
bool LoadListerPlugin(const wchar_t* path, ListerPlugin& plugin);
