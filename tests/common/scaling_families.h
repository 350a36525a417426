// Families of drawings that grow with a scale factor (1, 2, 4, 8, 16): each
// hostile kind seen against the library (many CSS comments, a long id copied
// into many elements, selectors times declarations, overlapping url(...),
// one big path through many <use>, deep nesting, tiny dashes, sibling
// selectors, masks that fan out, a long chain of filter primitives) and
// large legitimate drawings (a plot of many circles, a map of one long
// path). The benchmark measures how time and memory grow along each family;
// the tests check that every member ends drawn or refused as the document
// budget decides. Platform-free apart from zlib.
#pragma once

#include <string>
#include <vector>

struct ScalingFamily {
  const char* name;
  const char* extension;  // ".svg" or ".svgz"
  std::string (*make)(int scale);
  // The smallest scale the budget refuses (0: every member is drawn), in a
  // 64-bit and in a 32-bit process, whose memory caps differ.
  int firstRefusedScale64;
  int firstRefusedScale32;
};

const std::vector<ScalingFamily>& ScalingFamilies();
// The family of that name; throws std::invalid_argument for none.
const ScalingFamily& FamilyNamed(const std::string& name);

// The family's first refused scale for the process this runs in.
inline int FirstRefusedScale(const ScalingFamily& family) {
  return sizeof(void*) == 8 ? family.firstRefusedScale64 : family.firstRefusedScale32;
}

constexpr int kScales[] = {1, 2, 4, 8, 16};
