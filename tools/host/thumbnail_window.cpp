// The window owns its bitmap (GWLP_USERDATA) from creation to WM_DESTROY.
#include "thumbnail_window.h"

namespace {

// Opens a captioned tool window sized to a bitmap and paints the bitmap at its top-left corner.
// ShowThumbnailWindow hands the handle over through the window's user data, and ThumbnailProc
// fetches it anew for each message. Messages sent during creation come before that, so the
// procedure has to cope with null.
const wchar_t kClassName[] = L"dorpane_host_thumbnail";

LRESULT CALLBACK ThumbnailProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      BITMAP header{};
      if (bitmap != nullptr && GetObjectW(bitmap, sizeof(header), &header) != 0) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(dc, 0, 0, header.bmWidth, header.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
      }
      // Outside the test above, as BeginPaint needs its EndPaint even without a bitmap.
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      if (bitmap != nullptr) DeleteObject(bitmap);
      // Messages after this one, such as WM_NCDESTROY, then read null instead of a deleted handle.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void ShowThumbnailWindow(HWND owner, HBITMAP thumbnail) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ThumbnailProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = kClassName;
  // Fails from the second call on, which is harmless: the class registered first is still there.
  RegisterClassW(&windowClass);
  BITMAP header{};
  GetObjectW(thumbnail, sizeof(header), &header);
  RECT frame{0, 0, header.bmWidth, header.bmHeight};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"thumbnail", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, owner, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    // No window took the bitmap over, so it is deleted here.
    DeleteObject(thumbnail);
    return;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(thumbnail));
  // A paint during creation would have found no bitmap, so ask for another.
  InvalidateRect(window, nullptr, TRUE);
}
