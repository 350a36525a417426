// The function is looked up once per call: a handful of GetProcAddress
// calls per paint is cheap, and nothing is kept between calls.
#include "viewer/window_dpi.h"

#include "viewer/dpi_scale.h"

int32_t WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return kBaseDpi;
  const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  const UINT dpi = getDpi != nullptr ? getDpi(window) : 0;
  return dpi != 0 ? static_cast<int32_t>(dpi) : kBaseDpi;
}
