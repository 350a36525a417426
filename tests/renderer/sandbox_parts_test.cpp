/*
 * Checks the sandbox rules as pure functions over bit masks, without starting a process. The
 * tables follow a start in order: which parts a system is asked for, which remain when some cannot
 * be made, and which a renderer reports missing. A last test covers the desktop name that ties a
 * start to one id.
 */
#include "renderer/sandbox_parts.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a version, the Wine flag, the expected mask and whether mitigations apply. The
// rows bracket the thresholds: 6.1 to 6.2 adds the AppContainer, and build 10240 to 10586 adds
// mitigations. Wine removes just the desktop bit.
TEST(SandboxPartsTest, EverySystemGetsTheTokenAndADesktopWindows8AnAppContainerAnd1511Mitigations) {
  const uint32_t least = kSandboxLowIntegrity | kSandboxDesktop;
  const uint32_t contained = least | kSandboxAppContainer;
  const struct {
    SandboxSystem system;
    uint32_t asked;
    bool mitigations;
  } cases[] = {
      {{6, 1, 7601, false}, least, false},  // Windows 7
      {{6, 2, 9200, false}, contained, false},
      {{6, 3, 9600, false}, contained, false},
      {{10, 0, 10240, false}, contained, false},
      {{10, 0, 10586, false}, contained | kSandboxMitigations, true},
      {{10, 0, 22631, false}, contained | kSandboxMitigations, true},
      {{0, 0, 0, false}, least, false},  // version unknown
      // The 32-bit plug-in under Wine goes without the desktop.
      {{6, 1, 7601, true}, kSandboxLowIntegrity, false},
      {{10, 0, 19045, true}, kSandboxLowIntegrity | kSandboxAppContainer | kSandboxMitigations,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.system.major << "." << c.system.minor << "."
                                    << c.system.build);
    EXPECT_EQ(PartsToAsk(c.system), c.asked);
    // Asked separately from the mask, yet in each row it must agree with the mitigations bit
    // there.
    EXPECT_EQ(HasMitigations(c.system), c.mitigations);
  }
}

// An expected 0 means no start at all. The one failure tolerated is the AppContainer under Wine,
// which is cleared from the mask while the others stay; a token failure alongside it still gives
// 0.
TEST(SandboxPartsTest, APartThatCannotBeMadeFailsTheStartUnlessWineLacksIt) {
  const uint32_t all = kSandboxLowIntegrity | kSandboxDesktop | kSandboxAppContainer;
  const struct {
    const char* what;
    uint32_t failed;
    bool underWine;
    uint32_t startsWith;
  } cases[] = {
      {"nothing failed", 0, false, all},
      {"nothing failed, Wine", 0, true, all},
      {"AppContainer on Windows", kSandboxAppContainer, false, 0},
      {"AppContainer under Wine", kSandboxAppContainer, true,
       kSandboxLowIntegrity | kSandboxDesktop},
      {"desktop on Windows", kSandboxDesktop, false, 0},
      {"desktop under Wine, which has desktops", kSandboxDesktop, true, 0},
      {"the least sandbox's token under Wine", kSandboxLowIntegrity, true, 0},
      {"token and AppContainer under Wine", kSandboxLowIntegrity | kSandboxAppContainer, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PartsToStartWith(all, c.failed, c.underWine), c.startsWith);
  }
  // A part never asked for cannot fail the start.
  EXPECT_EQ(PartsToStartWith(kSandboxLowIntegrity | kSandboxDesktop, kSandboxAppContainer, false),
            kSandboxLowIntegrity | kSandboxDesktop);
}

// The result is the asked bits that were not found, so extra found bits are harmless and 0 means
// the renderer may serve. Under Wine the unchecked bit covers the token, AppContainer and
// mitigations, but a missing desktop is still reported.
TEST(SandboxPartsTest, ARendererServesOnlyWhenItFoundEveryPartAsked) {
  const uint32_t windows7 = kSandboxLowIntegrity | kSandboxDesktop;
  const uint32_t windows10 = windows7 | kSandboxAppContainer;
  const struct {
    const char* what;
    uint32_t asked;
    uint32_t found;
    bool underWine;
    uint32_t missing;
  } cases[] = {
      {"all found", windows10, windows10, false, 0},
      {"more found than asked", windows7, windows10, false, 0},
      {"no desktop", windows10, kSandboxLowIntegrity | kSandboxAppContainer, false,
       kSandboxDesktop},
      {"no AppContainer", windows10, windows7, false, kSandboxAppContainer},
      {"nothing", windows7, 0, false, windows7},
      {"Wine, unchecked, stands for the token under Wine", windows7,
       kSandboxWineUnchecked | kSandboxDesktop, true, 0},
      {"but not for the desktop", windows7, kSandboxWineUnchecked, true, kSandboxDesktop},
      {"and never off Wine", windows7, kSandboxWineUnchecked | kSandboxDesktop, false,
       kSandboxLowIntegrity},
      {"mitigations asked, not found", windows10 | kSandboxMitigations, windows10, false,
       kSandboxMitigations},
      {"mitigations unchecked under Wine", windows10 | kSandboxMitigations,
       kSandboxWineUnchecked | kSandboxDesktop, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PartsMissing(c.asked, c.found, c.underWine), c.missing);
  }
}

TEST(SandboxPartsTest, TheStartNamesThePluginsDesktopOnlyByItsWholeName) {
  // The leading zero digit shows that the id is padded to 16 lowercase hex digits in the name.
  const uint64_t id = 0x0123456789abcdefull;
  const std::wstring name = RendererDesktopName(id);
  EXPECT_EQ(name, L"dorpane-renderers-0123456789abcdef");
  EXPECT_NE(RendererDesktopName(id + 1), name);
  // The name is accepted with or without the window station prefix.
  EXPECT_TRUE(StartNamesDesktop((L"WinSta0\\" + name).c_str(), id));
  EXPECT_TRUE(StartNamesDesktop(name.c_str(), id));
  EXPECT_FALSE(StartNamesDesktop(L"WinSta0\\Default", id));
  EXPECT_FALSE(StartNamesDesktop(L"", id));
  EXPECT_FALSE(StartNamesDesktop(nullptr, id));
  // An extra trailing character must fail, which rules out a prefix comparison.
  EXPECT_FALSE(StartNamesDesktop((L"WinSta0\\" + name + L"x").c_str(), id));
  EXPECT_FALSE(StartNamesDesktop((L"WinSta0\\" + RendererDesktopName(id + 1)).c_str(), id));
  // Here the name stands where the window station belongs, so the desktop is Default and must not
  // match.
  EXPECT_FALSE(StartNamesDesktop((name + L"\\Default").c_str(), id));
}

}  // namespace
