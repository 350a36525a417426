#include "plugin/thumbnail.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "render_client/file_bytes.h"
#include "render_client/render_job.h"
#include "render_client/renderer_pool.h"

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

// The thumbnail is drawn on the caller's thread, with no thread of ours
// started for it: the bytes are read, handed to a renderer, and waited for
// until the deadline; a render still running then is cancelled, and the
// pool watches the rest of it (renderer_pool.h).
HBITMAP RenderThumbnail(const wchar_t* path, int width, int height) {
  FileBytes bytes;
  if (!ReadFileBytes(path, bytes)) return nullptr;
  volatile int32_t cancel = 0;
  const RenderJob job = {&bytes,  width,   height,  kWhiteBackdrop, BudgetClass::kThumbnail,
                         &cancel, nullptr, nullptr};
  const RenderResult result = RenderOnThisThread(job, deadline);
  ReleaseFileBytes(bytes);
  if (result.outcome.end == RenderEnd::kDrawn) return result.bitmap;
  if (result.bitmap) DeleteObject(result.bitmap);
  return nullptr;
}
