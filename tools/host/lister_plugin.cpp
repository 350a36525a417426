// Binding by name, as the host does; a missing export is reported by name.
#include "lister_plugin.h"

#include <cstdio>

namespace {

// Loads the plug-in and fills the ListerPlugin table, one Bind call per export. Bind takes the
// function type from the field it is given, so each field's declaration must match its export's
// signature.
template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (function == nullptr) std::fprintf(stderr, "export missing: %s\n", name);
  return function != nullptr;
}

}  // namespace

bool LoadListerPlugin(const wchar_t* path, ListerPlugin& plugin) {
  plugin = ListerPlugin{};
  plugin.module = LoadLibraryW(path);
  if (plugin.module == nullptr) {
    std::fprintf(stderr, "cannot load %ls (error %lu)\n", path, GetLastError());
    return false;
  }
  const HMODULE m = plugin.module;
  // The plain & evaluates every Bind, so one run reports all missing exports; && would stop at the
  // first.
  return Bind(m, "ListLoadW", plugin.ListLoadW) & Bind(m, "ListLoadNextW", plugin.ListLoadNextW) &
         Bind(m, "ListCloseWindow", plugin.ListCloseWindow) &
         Bind(m, "ListGetDetectString", plugin.ListGetDetectString) &
         Bind(m, "ListSendCommand", plugin.ListSendCommand) &
         Bind(m, "ListGetPreviewBitmapW", plugin.ListGetPreviewBitmapW);
}
