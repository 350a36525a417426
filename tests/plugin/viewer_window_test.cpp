// Viewer windows through the exports: creation, what they show, the fit
// notifications they post to the host, the host's fit command, loading the
// next file, ANSI paths and closing.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

// The middle column crosses the centred drawing as well as the centred text, so one column tells
// which of the two is on show.
constexpr int kCentreX = kHostWidth / 2;
// A blue 2:1 drawing fitted into 300 x 200 is 150 rows high.
constexpr int kFittedRows = 150;

using ViewerWindowTest = ListerTest;

// Draws the expected text at the size of the captured client area and compares every pixel. Two
// blank pictures would compare equal too, so the last check wants at least one pixel of the middle
// column not white.
void ExpectShowsUnavailable(HWND viewer) {
  const Capture shown = CaptureClient(viewer);
  const Capture expected = UnavailableText(shown.width, shown.height);
  ASSERT_EQ(shown.pixels.size(), expected.pixels.size());
  EXPECT_TRUE(shown.pixels == expected.pixels) << "not the centred \"SVG unavailable\"";
  EXPECT_LT(CountInColumn(shown, kCentreX, kWhite), shown.height) << "no text drawn";
}

// The 200 rows less 150 of drawing leave 25 white above and 25 below, so blue runs from row 25 to
// row 174. The rows on either side of both edges catch a picture of the right height that is off
// centre.
void ExpectShowsFittedBlue(HWND viewer) {
  const Capture shown = CaptureClient(viewer);
  EXPECT_EQ(CountInColumn(shown, kCentreX, kBlue), kFittedRows);
  EXPECT_EQ(shown.At(kCentreX, 24), kWhite);
  EXPECT_EQ(shown.At(kCentreX, 25), kBlue);
  EXPECT_EQ(shown.At(kCentreX, 174), kBlue);
  EXPECT_EQ(shown.At(kCentreX, 175), kWhite);
}

// Expects exactly one notice since the last TakeCommands, so a test must first take those of
// earlier steps. The size is asserted because posted[0] is read next; a failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectPostedOnly(HWND host, HWND viewer, bool fitOn) {
  const std::vector<Posted> posted = TakeCommands(host);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, FitNotification(fitOn));
  EXPECT_EQ(posted[0].lParam, LPARAM(viewer));
}

TEST_F(ViewerWindowTest, NewWindowFillsTheHostAndShowsTheDrawing) {
  HWND viewer = Open(folder.Write(L"blue.svg", kBlueDrawing));
  ASSERT_NE(viewer, nullptr);
  wchar_t className[32] = {};
  GetClassNameW(viewer, className, 32);
  EXPECT_STREQ(className, L"dorpane");
  // Compared whole, not bit by bit: one more style bit on the viewer fails here.
  EXPECT_EQ(GetWindowLongPtrW(viewer, GWL_STYLE), LONG_PTR(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(GetParent(viewer), host);
  RECT client{};
  GetClientRect(viewer, &client);
  EXPECT_EQ(client.right, kHostWidth);
  EXPECT_EQ(client.bottom, kHostHeight);
  EXPECT_EQ(GetFocus(), viewer);
  ExpectPostedOnly(host, viewer, true);
  ExpectShowsFittedBlue(viewer);
}

TEST_F(ViewerWindowTest, UnrenderableFilesStillGetAWindow) {
  const struct {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {{L"archive.svg", kNotSvg}, {L"empty.svg", ""}, {L"truncated.svg", "<svg xmlns="}};
  for (const auto& c : cases) {
    HWND viewer = Open(folder.Write(c.name, c.bytes));
    ASSERT_NE(viewer, nullptr) << c.name;
    // A file that cannot be drawn still announces fit on, just as a drawing does.
    ExpectPostedOnly(host, viewer, true);
    ExpectShowsUnavailable(viewer);
    plugin.ListCloseWindow(viewer);
  }
}

TEST_F(ViewerWindowTest, OnlyTheFitCommandResetsTheZoom) {
  const std::wstring path = folder.Write(L"blue.svg", kBlueDrawing);
  // The two parameters that reset, 2 and 3, share the bit of value 2, which 1 lacks; command 1
  // does nothing even with parameter 2.
  const struct {
    int command;
    int parameter;
    bool resets;
  } cases[] = {{2, 2, true}, {2, 1, false}, {1, 2, false}, {2, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << ", parameter " << c.parameter);
    HWND viewer = Open(path);
    ASSERT_NE(viewer, nullptr);
    // Drops the notice posted on opening, so that the next check sees only the one from the zoom.
    TakeCommands(host);
    SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
    ExpectPostedOnly(host, viewer, false);
    const int zoomedRows = CountInColumn(CaptureClient(viewer), kCentreX, kBlue);
    EXPECT_GT(zoomedRows, kFittedRows);

    // The result is 0 whether or not the command resets anything, so the notices and the picture
    // have to tell the cases apart.
    EXPECT_EQ(plugin.ListSendCommand(viewer, c.command, c.parameter), 0);
    if (c.resets) {
      ExpectPostedOnly(host, viewer, true);
      ExpectShowsFittedBlue(viewer);
    } else {
      EXPECT_TRUE(TakeCommands(host).empty());
      EXPECT_EQ(CountInColumn(CaptureClient(viewer), kCentreX, kBlue), zoomedRows);
    }
    plugin.ListCloseWindow(viewer);
  }
}

TEST_F(ViewerWindowTest, FitCommandToAWindowThatIsNotAViewerIsIgnored) {
  // The host window stands in for a stranger here: the call returns 0 as it does for a viewer, and
  // posts nothing.
  EXPECT_EQ(plugin.ListSendCommand(host, 2, 2), 0);
  EXPECT_TRUE(TakeCommands(host).empty());
}

TEST_F(ViewerWindowTest, LoadNextReplacesTheFileInTheSameWindow) {
  const std::wstring blue = folder.Write(L"blue.svg", kBlueDrawing);
  const std::wstring broken = folder.Write(L"broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'");
  HWND viewer = Open(blue);
  ASSERT_NE(viewer, nullptr);
  // Zoomed in first, so that the fitted picture at the end can only come from loading and not from
  // a zoom that never changed.
  SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);
  TakeCommands(host);

  // A file that is no drawing is known as such before the call returns:
  // the host may offer another viewer.
  EXPECT_EQ(plugin.ListLoadNextW(host, viewer, broken.c_str(), 0), 1);
  ExpectPostedOnly(host, viewer, true);
  ExpectShowsUnavailable(viewer);
  EXPECT_EQ(plugin.ListLoadNextW(host, viewer, (broken + L".missing").c_str(), 0), 1);
  ExpectPostedOnly(host, viewer, true);
  ExpectShowsUnavailable(viewer);

  // The same window draws again after two failed loads: a failure returns 1 but leaves the viewer
  // usable.
  EXPECT_EQ(plugin.ListLoadNextW(host, viewer, blue.c_str(), 0), 0);
  ExpectPostedOnly(host, viewer, true);
  ExpectShowsFittedBlue(viewer);  // fitted again, not at the old zoom
}

TEST_F(ViewerWindowTest, LoadNextIntoAWindowThatIsNotAViewerFails) {
  const std::wstring blue = folder.Write(L"blue.svg", kBlueDrawing);
  // A child of the right host but of another class, so being the host's child is not enough to
  // pass for a viewer.
  HWND stranger = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, host, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(stranger, nullptr);
  EXPECT_EQ(plugin.ListLoadNextW(host, stranger, blue.c_str(), 0), 1);
  // Another window's user-data slot is not a viewer's state.
  SetWindowLongPtrW(stranger, GWLP_USERDATA, LONG_PTR(0x7FF00010));
  EXPECT_EQ(plugin.ListLoadNextW(host, stranger, blue.c_str(), 0), 1);
  EXPECT_EQ(plugin.ListSendCommand(stranger, 2, 2), 0);
  EXPECT_EQ(plugin.ListLoadNextW(host, nullptr, blue.c_str(), 0), 1);
  EXPECT_TRUE(TakeCommands(host).empty());
  DestroyWindow(stranger);
}

TEST_F(ViewerWindowTest, AnsiPathsReachTheSameFiles) {
  // An accented name: a path widened byte by byte (or as UTF-8) would miss it.
  const std::string blue = Narrow(folder.Write(L"bl\u00E9.svg", kBlueDrawing));
  // A question mark cannot occur in a Windows file name, so one found here was substituted for a
  // character the code page lacks.
  ASSERT_EQ(blue.find('?'), std::string::npos) << "name not representable in the ANSI code page";
  const std::string broken = Narrow(folder.Write(L"broken.svg", kNotSvg));
  HWND viewer = plugin.ListLoad(host, blue.c_str(), 0);
  ASSERT_NE(viewer, nullptr);
  // This viewer came straight from the ANSI export and not through Open, so it is entered in the
  // fixture's list by hand.
  opened.push_back(viewer);
  ExpectPostedOnly(host, viewer, true);
  ExpectShowsFittedBlue(viewer);

  EXPECT_EQ(plugin.ListLoadNext(host, viewer, broken.c_str(), 0), 1);
  ExpectShowsUnavailable(viewer);
  EXPECT_EQ(plugin.ListLoadNext(host, viewer, blue.c_str(), 0), 0);
  ExpectShowsFittedBlue(viewer);
}

// A file deeper than 259 characters opens by its whole path: cutting the path
// would name another, usually missing, file.
TEST_F(ViewerWindowTest, LongPathsAreKeptWhole) {
  std::vector<std::wstring> folders;
  std::wstring path = folder.path();
  for (wchar_t letter : {L'a', L'b', L'c'}) {
    // Each level adds 101 characters, so three levels and the 9 of the file name make 312 beyond
    // the temporary folder's own path.
    path += L"\\" + std::wstring(100, letter);
    folders.push_back(path);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr));
  }
  const std::wstring file = path + L"\\blue.svg";
  ASSERT_GT(file.size(), 300u);
  // The prefix lifts the usual path limit for the test's own calls. The plug-in is given the path
  // without it and has to cope by itself.
  HANDLE handle = CreateFileW((L"\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(handle, kBlueDrawing, DWORD(strlen(kBlueDrawing)), &written, nullptr);
  CloseHandle(handle);

  HWND viewer = Open(file);
  ASSERT_NE(viewer, nullptr);
  ExpectShowsFittedBlue(viewer);
  EXPECT_EQ(plugin.ListLoadNextW(host, viewer, file.c_str(), 0), 0);
  ExpectShowsFittedBlue(viewer);

  DeleteFileW((L"\\\\?\\" + file).c_str());
  // Innermost first, since RemoveDirectoryW removes only empty folders.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    RemoveDirectoryW((L"\\\\?\\" + *it).c_str());
  }
}

// A resize that keeps the size draws nothing new, and one that changes it
// draws from the bytes read when the file was opened: the file, half red
// now, is not read again.
TEST_F(ViewerWindowTest, SameSizeResizeKeepsThePicture) {
  const std::wstring path = folder.Write(L"blue.svg", kBlueDrawing);
  HWND viewer = Open(path);
  ASSERT_NE(viewer, nullptr);
  SendMessageW(viewer, WM_KEYDOWN, VK_ADD, 0);  // a raster that does not fill its box
  const Capture zoomed = CaptureClient(viewer);
  folder.Write(L"blue.svg", kHalfRed);
  // Sent by hand because moving a window to the size it already has brings no WM_SIZE of its own.
  SendMessageW(viewer, WM_SIZE, SIZE_RESTORED, MAKELPARAM(kHostWidth, kHostHeight));
  MoveWindow(viewer, 0, 0, kHostWidth, kHostHeight, TRUE);
  EXPECT_TRUE(CaptureClient(viewer).pixels == zoomed.pixels);
  // One row less is enough to count as a new size and force a new picture.
  MoveWindow(viewer, 0, 0, kHostWidth, kHostHeight - 1, TRUE);
  EXPECT_GT(CountInColumn(CaptureClient(viewer), kCentreX, kBlue), kFittedRows);
  // Column 10 lies in the left half, which would be red had the changed file been read.
  EXPECT_EQ(CountInColumn(CaptureClient(viewer), 10, 0xFF0000), 0);
  MoveWindow(viewer, 0, 0, kHostWidth, kHostHeight, TRUE);
}

TEST_F(ViewerWindowTest, CloseWindowDestroysTheViewer) {
  HWND viewer = Open(folder.Write(L"blue.svg", kBlueDrawing));
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(IsWindow(viewer));
  plugin.ListCloseWindow(viewer);
  EXPECT_FALSE(IsWindow(viewer));
  // The host has no child window left at all, so no helper window stayed behind either.
  EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}

TEST_F(ViewerWindowTest, DefaultParamsChangeNothing) {
  HWND viewer = Open(folder.Write(L"blue.svg", kBlueDrawing));
  ASSERT_NE(viewer, nullptr);
  TakeCommands(host);
  struct {
    int size;
    DWORD version[2];
    char iniFile[260];
  } params{int(sizeof(params)), {1, 2}, "C:\\nowhere\\settings.ini"};
  // Called with a viewer open: the parameters must neither post a notice nor disturb the picture
  // already on show.
  plugin.ListSetDefaultParams(&params);
  EXPECT_TRUE(TakeCommands(host).empty());
  ExpectShowsFittedBlue(viewer);
}

}  // namespace
