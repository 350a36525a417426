// Binding by plain name: a decorated or missing export fails here.
#include "plugin_library.h"

namespace {

// Loads the plug-in DLL and turns its exports into typed function pointers. LoadPlugin fills a
// PluginLibrary through Bind, which stores what GetProcAddress finds and reports whether that is
// non-null; FreePlugin ends the pointers' use.
template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace

const wchar_t* PluginPath() { return DORPANE_PLUGIN_PATH; }

bool LoadPlugin(PluginLibrary& plugin) {
  plugin.module = LoadLibraryW(PluginPath());
  if (plugin.module == nullptr) return false;
  const HMODULE m = plugin.module;
  // The chain stops at the first missing export with the module still loaded, so FreePlugin is
  // needed after this failure too.
  return Bind(m, "ListLoad", plugin.ListLoad) && Bind(m, "ListLoadW", plugin.ListLoadW) &&
         Bind(m, "ListLoadNext", plugin.ListLoadNext) &&
         Bind(m, "ListLoadNextW", plugin.ListLoadNextW) &&
         Bind(m, "ListCloseWindow", plugin.ListCloseWindow) &&
         Bind(m, "ListGetDetectString", plugin.ListGetDetectString) &&
         Bind(m, "ListSendCommand", plugin.ListSendCommand) &&
         Bind(m, "ListSetDefaultParams", plugin.ListSetDefaultParams) &&
         Bind(m, "ListGetPreviewBitmapW", plugin.ListGetPreviewBitmapW);
}

void FreePlugin(PluginLibrary& plugin) {
  if (plugin.module != nullptr) FreeLibrary(plugin.module);
  // Clearing the struct makes a second FreePlugin do nothing.
  plugin = PluginLibrary{};
}
