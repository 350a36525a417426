// What the host learns without waiting for a picture: the fit state in the
// message that changes the zoom or resets to fit, and ListLoadNextW's
// verdict on whether the new file can be shown at all.
//
// The slow drawing's every render takes longer than a view change waits
// once one has (the viewer then does not wait for the next), so each input
// returns with its sharp picture still to come: what the host has received
// by then it received before the picture.
#include <string>
#include <vector>

#include "../common/scaling_families.h"
#include "fixtures.h"

namespace {

using HostAnswersTest = ListerTest;

// Masks that fan out 16 levels deep: drawn within the viewer's budget,
// never within a view change's wait.
std::string SlowDrawing() { return FamilyNamed("mask-fanout").make(4); }

std::vector<WPARAM> NoticesNow(HWND host) {
  std::vector<WPARAM> notices;
  for (const Posted& posted : TakeCommandsNow(host)) notices.push_back(posted.wParam);
  return notices;
}

bool ShowsUnavailable(HWND viewer) {
  const Capture shown = CaptureClient(viewer);
  return shown.pixels == UnavailableText(shown.width, shown.height).pixels;
}

// Every way to zoom or reset, each from a sharp picture: the notice is in
// the host's queue when the input returns, with the sharp picture still
// rendering, and nothing more comes when it shows.
TEST_F(HostAnswersTest, TheFitNoticeArrivesBeforeTheSharpPicture) {
  HWND viewer = Open(folder.Write(L"slow.svg", SlowDrawing()));
  ASSERT_NE(viewer, nullptr);
  ASSERT_FALSE(ShowsUnavailable(viewer));
  TakeCommands(host);
  POINT centre{kHostWidth / 2, kHostHeight / 2};
  ClientToScreen(viewer, &centre);
  const LPARAM atCentre = MAKELPARAM(centre.x, centre.y);
  const WPARAM off = FitNotification(false), on = FitNotification(true);
  // Toolbar buttons at 96 DPI: zoom in, zoom out and fit at the top right.
  const LPARAM zoomInButton = MAKELPARAM(kHostWidth - 100 + 5, 20);
  const LPARAM zoomOutButton = MAKELPARAM(kHostWidth - 68 + 5, 20);
  const LPARAM fitButton = MAKELPARAM(kHostWidth - 36 + 5, 20);
  const struct {
    const char* how;
    UINT message;  // 0: the host's fit command
    WPARAM wParam;
    LPARAM lParam;
    WPARAM heard;
  } inputs[] = {
      // Each from a zoom of 1 or more, whose renders take no less.
      {"wheel notch in", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), atCentre, off},
      {"toolbar zoom out", WM_LBUTTONDOWN, 0, zoomOutButton, off},
      {"+", WM_KEYDOWN, VK_ADD, 0, off},
      {"F", WM_KEYDOWN, 'F', 0, on},
      {"toolbar zoom in", WM_LBUTTONDOWN, 0, zoomInButton, off},
      {"double-click", WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 150), on},
      {"wheel notch in", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), atCentre, off},
      {"wheel notch out", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), atCentre, off},
      {"+", WM_KEYDOWN, VK_ADD, 0, off},
      {"toolbar fit", WM_LBUTTONDOWN, 0, fitButton, on},
      {"+", WM_KEYDOWN, VK_ADD, 0, off},
      {"-", WM_KEYDOWN, VK_SUBTRACT, 0, off},
      {"the host's fit command", 0, 0, 0, on},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.how);
    if (input.message == 0) {
      EXPECT_EQ(plugin.ListSendCommand(viewer, 2, 2), 0);
    } else {
      SendMessageW(viewer, input.message, input.wParam, input.lParam);
      SendMessageW(viewer, WM_LBUTTONUP, 0, 0);
    }
    ASSERT_TRUE(RenderingNow(viewer)) << "drawn within the input: too quick for this test";
    EXPECT_EQ(NoticesNow(host), std::vector<WPARAM>{input.heard});
    WaitUntilDrawn(viewer);
    EXPECT_TRUE(TakeCommandsNow(host).empty()) << "a second notice with the picture";
  }

  // Two inputs in a row, the first still rendering: one notice each, in
  // their order, before either picture. (From a sharp picture at another
  // zoom than both: the last one drawn at the same size would only be put
  // onto the background again, at once.)
  SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  WaitUntilDrawn(viewer);
  TakeCommands(host);
  SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  SendMessageW(viewer, WM_KEYDOWN, 'F', 0);
  ASSERT_TRUE(RenderingNow(viewer));
  EXPECT_EQ(NoticesNow(host), (std::vector<WPARAM>{off, on}));
  WaitUntilDrawn(viewer);

  // Out to the smallest zoom, then a notch that the limit stops: it
  // changes nothing and tells the host nothing.
  SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120 * 40)), atCentre);
  EXPECT_EQ(NoticesNow(host), std::vector<WPARAM>{off});
  WaitUntilDrawn(viewer);
  const Capture smallest = CaptureClient(viewer);
  SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), atCentre);
  EXPECT_FALSE(RenderingNow(viewer));
  EXPECT_TRUE(TakeCommands(host).empty());
  EXPECT_TRUE(CaptureClient(viewer).pixels == smallest.pixels);
}

// ListLoadNextW answers 1 for a file known to show no picture, so that the
// host can offer another viewer, and 0 for a drawing, drawn or still
// rendering; either way the host hears fit on within the call.
TEST_F(HostAnswersTest, LoadNextTellsANonDrawingFromADrawing) {
  const std::wstring blue = folder.Write(L"blue.svg", kBlueDrawing);
  const std::wstring slow = folder.Write(L"slow.svg", SlowDrawing());
  const std::wstring text =
      folder.Write(L"notes.svg", "Shopping list\r\n- milk\r\n- bread\r\n- <svg> stickers\r\n");
  const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0";
  const std::wstring png =
      folder.Write(L"photo.svg", std::string(pngStart, sizeof(pngStart) - 1));
  const std::wstring archive = folder.Write(L"archive.svg", kNotSvg);
  const std::wstring truncated =
      folder.Write(L"truncated.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10'");
  const std::wstring folderNamedSvg = folder.PathOf(L"drawings.svg");
  ASSERT_TRUE(CreateDirectoryW(folderNamedSvg.c_str(), nullptr));
  const struct {
    const char* what;
    const std::wstring& path;
    int loaded;
  } files[] = {
      {"a drawing", blue, 0},
      {"a text file named .svg", text, 1},
      {"a slow drawing, still rendering", slow, 0},
      {"a PNG named .svg", png, 1},
      {"an archive named .svg", archive, 1},
      {"a drawing cut short", truncated, 1},
      {"a missing file", folder.PathOf(L"missing.svg"), 1},
      {"a folder named .svg", folderNamedSvg, 1},
      {"a drawing after them", blue, 0},
  };
  HWND viewer = Open(blue);
  ASSERT_NE(viewer, nullptr);
  TakeCommands(host);
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    EXPECT_EQ(plugin.ListLoadNextW(host, viewer, file.path.c_str(), 0), file.loaded);
    EXPECT_EQ(NoticesNow(host), std::vector<WPARAM>{FitNotification(true)});
    EXPECT_EQ(ShowsUnavailable(viewer), file.loaded == 1);
  }
  RemoveDirectoryW(folderNamedSvg.c_str());
}

}  // namespace
