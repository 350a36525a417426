// A cheap structural scan of the XML text before the library parses it, so
// that drawings built to exhaust the library are refused instead of crashing
// or freezing the host's thread.
//
// The library renders by recursion over the element tree, follows references
// (<use href>, clip-path, mask, fill and stroke url(#...), gradient and
// pattern href chains) by recursion too, clones each <use> target in full,
// and lays out nested viewports (<svg>, and <symbol> reached through <use>)
// at a cost that doubles with each level. The scan reads tags and
// attributes only (comments, CDATA, processing instructions and the DOCTYPE
// are skipped as the library skips them) and measures, over the graph whose
// edges are parent -> child and referrer -> referenced element:
//   depth            the longest chain of elements: the library's recursion;
//   viewportDepth    the most <svg>/<symbol> elements on one chain;
//   expandedElements how many elements rendering visits once every reference
//                    is followed and every <use> cloned (saturating);
//   styleMatches     style sheet selectors times elements: the library tries
//                    every selector on every element.
// References come from attributes (character references decoded as the
// library decodes them) and from the rules of <style> sheets, attached to
// every element a rule may match (raster/style_references.h). A reference
// back into its own chain is a cycle the library breaks itself; the scan
// does not follow it either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct StructureMeasure {
  uint32_t depth;
  uint32_t viewportDepth;
  uint64_t expandedElements;
  uint64_t styleMatches;
};

struct StructureLimits {
  uint32_t depth;
  uint32_t viewportDepth;
  uint64_t expandedElements;
  uint64_t styleMatches;
};

// See structure_guard.cpp for how each number was chosen.
extern const StructureLimits kStructureLimits;

// Never throws; a text too large to measure in memory measures as beyond
// every limit.
StructureMeasure MeasureStructure(std::string_view text);

bool StructureWithinLimits(const StructureMeasure& measure,
                           const StructureLimits& limits = kStructureLimits);
