#include "plugin/thumbnail.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "render_client/render_requests.h"

namespace {

// A host waits for the thumbnail with its own thread blocked: long enough
// for every ordinary drawing, short enough that a hostile one is not felt.
constexpr int kDefaultDeadline = 1500;

std::atomic<uint32_t> deadline{kDefaultDeadline};

}  // namespace

void UseThumbnailSettings(const char* iniPath) {
  // The host's record need not end the path within its 260 characters.
  char file[MAX_PATH] = {};
  std::strncpy(file, iniPath, MAX_PATH - 1);
  int milliseconds = kDefaultDeadline;
  // An empty path would make the profile functions use win.ini.
  if (file[0] != '\0') {
    milliseconds = static_cast<int>(
        GetPrivateProfileIntA("dorpane", "thumbnail_deadline", kDefaultDeadline, file));
  }
  deadline = static_cast<uint32_t>(milliseconds >= 0 ? milliseconds : kDefaultDeadline);
}

HBITMAP RenderThumbnail(const wchar_t* path, int width, int height) {
  RenderDocument* document = OpenRenderDocument(path);
  if (!document) return nullptr;
  const RenderRequest request = {width, height, kWhiteBackdrop, BudgetClass::kThumbnail, nullptr, 0};
  const uint32_t ticket = RequestRender(document, request);
  RenderResult result{};
  const bool drawn = ticket != 0 && WaitForRender(document, ticket, deadline) &&
                     TakeRender(document, &result) && result.outcome.end == RenderEnd::kDrawn;
  // Closing cancels a render still running; the worker lets go of it.
  CloseRenderDocument(document);
  return drawn ? result.bitmap : nullptr;
}
