// Which paths get the \\?\ form for opening, and how.
#include "raster/long_path.h"

#include <gtest/gtest.h>

namespace {

TEST(PathForOpening, PrefixesOnlyLongAbsolutePaths) {
  const std::wstring tail(300, L'a');
  // Windows' MAX_PATH of 260 counts the terminating null, so a path of 259 characters stays as it
  // is and 260 is the first length to get the prefix.
  const std::wstring name259 = L"C:\\" + std::wstring(256, L'b');  // 259 characters
  const std::wstring name260 = name259 + L"c";
  // Forward slashes are turned round because Windows takes the prefixed form literally. Paths
  // already prefixed, device paths, and relative, rooted or drive-relative ones come back
  // unchanged.
  const struct {
    std::wstring path;
    std::wstring opened;
  } cases[] = {
      {L"C:\\short.svg", L"C:\\short.svg"},
      {name259, name259},
      {name260, L"\\\\?\\" + name260},
      {L"d:/dir/" + tail, L"\\\\?\\d:\\dir\\" + tail},
      {L"\\\\server\\share\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"//server/share/" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"\\\\?\\C:\\" + tail, L"\\\\?\\C:\\" + tail},
      {L"\\\\.\\C:\\" + tail, L"\\\\.\\C:\\" + tail},
      {L"relative\\" + tail, L"relative\\" + tail},
      {L"\\rooted\\" + tail, L"\\rooted\\" + tail},
      {L"C:" + tail, L"C:" + tail},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathForOpening(c.path), c.opened) << c.path.size();
  }
}

}  // namespace
