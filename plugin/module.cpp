// The module entry. The viewer window class lives exactly as long as the
// module: registered by the first successful ListLoadW, removed here when
// the host unloads the plug-in, so that a reload registers it afresh with
// the new module's window procedure. The renderer processes end with the
// module too, and then the desktop made for them.
#include "plugin/module.h"

#include "plugin/window_class.h"
#include "render_client/renderer_pool.h"
#include "render_client/renderer_sandbox.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE PluginInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // Only when the host unloads the plug-in. At process exit (reserved
  // non-null) the class goes with the process, the other threads are
  // already gone, and a call into USER under the loader lock can only hang;
  // the renderers' jobs close with the process and end them.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    UnregisterViewerClass();
    EndRenderers();
    EndRendererSandbox();
  }
  return TRUE;
}
