// The shaping engine's face behind text_shaping_hooks.h, shared by the hook
// files that read a face through HarfBuzz (shaping and outlines in
// text_shaping_hooks.cpp, line metrics in text_metrics_hooks.cpp). Not for
// the library: it sees the face as opaque.
#pragma once

#include <hb.h>

#include "lunasvg_hooks/text_shaping_hooks.h"

namespace dorpane {

struct ShapingFace {
  hb_face_t* face = nullptr;
  float unitsPerEm = 1000;
  // A face without variation axes is read through one font for every run
  // and size (the scale is its units per em), made once and immutable, so
  // threads share it.
  hb_font_t* fixed = nullptr;
};

// A font over the face at one unit per font unit with the style's
// variations; the caller destroys it.
hb_font_t* ShapingFont(const ShapingFace& face, const ShapingStyle& style);

}  // namespace dorpane
