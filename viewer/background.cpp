// Background choices: their backdrops and their names in the settings file.
#include "viewer/background.h"

#include <cstring>

#include "viewer/dpi_scale.h"

namespace {

// Steps through the backgrounds, turns one into the two greys and square size to composite with,
// and converts it to and from its settings name. The enum's values double as indexes into kNames,
// so both must keep the same order.
constexpr int32_t kCheckerSquare = 8;  // pixels at 96 DPI
constexpr uint8_t kCheckerLight = 0xFF;
constexpr uint8_t kCheckerDark = 0xCC;
constexpr uint8_t kDarkGrey = 0x40;

const char* const kNames[] = {"white", "checkerboard", "dark"};

}  // namespace

ViewerBackground NextBackground(ViewerBackground background) {
  switch (background) {
    case ViewerBackground::White:
      return ViewerBackground::Checkerboard;
    case ViewerBackground::Checkerboard:
      return ViewerBackground::Dark;
    case ViewerBackground::Dark:
      break;
  }
  return ViewerBackground::White;
}

Backdrop BackdropFor(ViewerBackground background, int32_t dpi) {
  switch (background) {
    case ViewerBackground::Checkerboard:
      // At 144 DPI a square is 8 * 144 / 96 = 12 pixels.
      return {kCheckerLight, kCheckerDark, ScaleForDpi(kCheckerSquare, dpi)};
    case ViewerBackground::Dark:
      // Equal greys give a plain colour, so there is no square to size.
      return {kDarkGrey, kDarkGrey, 0};
    case ViewerBackground::White:
      break;
  }
  return kWhiteBackdrop;
}

// The index is not checked: pass only the three enumerators.
const char* BackgroundName(ViewerBackground background) {
  return kNames[static_cast<int32_t>(background)];
}

ViewerBackground BackgroundNamed(const char* name) {
  for (int32_t index = 0; index < 3; ++index) {
    if (std::strcmp(name, kNames[index]) == 0) return static_cast<ViewerBackground>(index);
  }
  return ViewerBackground::White;
}
