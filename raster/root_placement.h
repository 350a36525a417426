// How a drawing's root asks to be fitted into a viewport of another shape:
// its preserveAspectRatio, which applies only when it has a viewBox. A
// browser drawing an SVG as an image of a given size puts the root's
// viewBox into that size by this rule, and stretches a root without a
// viewBox to the size along each axis. Read from the attributes' text, as
// the library keeps it (so platform-free, and unit-tested).
#pragma once

#include <string_view>

struct AspectRule {
  bool stretch;  // each axis at its own ratio: no viewBox, or "none"
  float alignX;  // where the room (or, for slice, the overflow) goes: 0 left,
  float alignY;  // 0.5 shared equally, 1 right; likewise top to bottom
  bool slice;    // cover the raster, cutting what overflows, instead of meet
};

// preserveAspectRatio's default: meet, centred on both axes.
constexpr AspectRule kMeetCentred = {false, 0.5f, 0.5f, false};

// The rule for a root with these viewBox and preserveAspectRatio texts (empty
// when absent). A viewBox that is not four numbers with a positive width and
// height counts as none; a preserveAspectRatio that does not read counts as
// the default.
AspectRule RootAspectRule(std::string_view viewBox, std::string_view preserveAspectRatio);
