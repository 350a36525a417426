#include "raster/structure_guard.h"

#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

// Limits, each far above what real drawings use and far below what hurts:
// - depth 256: the deepest drawing of our corpus (Inkscape icons with layers,
//   clip paths and gradient chains) reaches about 20; the library overflows
//   a 1 MB stack near 4,000 nested groups and sooner through clip paths and
//   masks, which take larger frames per level.
// - viewportDepth 8: real drawings nest a viewport or two; the library's
//   layout cost doubles per level (25 levels take seconds, 30 minutes).
// - expandedElements 100,000: the largest corpus drawing expands to under
//   9,000; the library spends microseconds and hundreds of bytes on every
//   element it clones and renders, so this stays within a second and within
//   what a 32-bit host can spare. The library itself clones <use> targets
//   as already built, which grows faster than this count where <use> nests
//   in <use>; cmake/lunasvg-use-clone-budget.patch holds it to the same
//   number of clones.
const StructureLimits kStructureLimits = {256, 8, 100000};

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr uint64_t kCostCap = uint64_t(1) << 62;

struct Element {
  uint32_t parent;
  bool viewport;
};

struct Reference {
  uint32_t from;
  std::string_view id;
};

struct Scan {
  std::vector<Element> elements;
  std::vector<Reference> references;
  std::unordered_map<std::string_view, uint32_t> ids;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view TrimmedReference(std::string_view id) {
  while (!id.empty() && (IsSpace(id.back()) || id.back() == '\'' || id.back() == '"')) {
    id.remove_suffix(1);
  }
  return id;
}

// Every url(#id) in an attribute value (presentation attributes and style="").
void AddUrlReferences(uint32_t from, std::string_view value, Scan& scan) {
  for (size_t at = value.find("url("); at != std::string_view::npos; at = value.find("url(", at)) {
    at += 4;
    while (at < value.size() && (IsSpace(value[at]) || value[at] == '\'' || value[at] == '"')) ++at;
    if (at >= value.size() || value[at] != '#') continue;
    const size_t end = value.find(')', at);
    if (end == std::string_view::npos) return;
    scan.references.push_back({from, TrimmedReference(value.substr(at + 1, end - at - 1))});
  }
}

void AddAttribute(uint32_t element, std::string_view name, std::string_view value, Scan& scan) {
  if (name == "id") {
    scan.ids.emplace(value, element);  // the first element with an id keeps it
  } else if (EndsWith(name, "href") && !value.empty() && value[0] == '#') {
    scan.references.push_back({element, value.substr(1)});
  }
  AddUrlReferences(element, value, scan);
}

// Reads the attributes of a start tag from at (just past its name) to its
// end. Returns the position after the tag and whether it closes itself, or
// npos when the tag never ends.
size_t ReadAttributes(std::string_view text, size_t at, uint32_t element, Scan& scan,
                      bool& selfClosing) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') return at + 1;
    if (c == '/' && at + 1 < text.size() && text[at + 1] == '>') {
      selfClosing = true;
      return at + 2;
    }
    if (!IsNameChar(c)) {
      ++at;
      continue;
    }
    const size_t nameStart = at;
    while (at < text.size() && IsNameChar(text[at])) ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') continue;
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) continue;
    const size_t valueEnd = text.find(text[at], at + 1);
    if (valueEnd == std::string_view::npos) return std::string_view::npos;
    AddAttribute(element, name, text.substr(at + 1, valueEnd - at - 1), scan);
    at = valueEnd + 1;
  }
  return std::string_view::npos;
}

// The DOCTYPE's internal subset may hold '>' inside brackets.
size_t SkipDoctype(std::string_view text, size_t at) {
  int brackets = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '[') ++brackets;
    if (text[at] == ']' && brackets > 0) --brackets;
    if (text[at] == '>' && brackets == 0) return at + 1;
  }
  return std::string_view::npos;
}

size_t SkipPast(std::string_view text, size_t at, std::string_view end) {
  const size_t found = text.find(end, at);
  return found == std::string_view::npos ? found : found + end.size();
}

// Reads the markup from '<' at `at`; returns where scanning goes on.
size_t ReadMarkup(std::string_view text, size_t at, std::vector<uint32_t>& open, Scan& scan) {
  const std::string_view rest = text.substr(at);
  if (rest.substr(0, 4) == "<!--") return SkipPast(text, at + 4, "-->");
  if (rest.substr(0, 9) == "<![CDATA[") return SkipPast(text, at + 9, "]]>");
  if (rest.substr(0, 9) == "<!DOCTYPE") return SkipDoctype(text, at + 9);
  if (rest.substr(0, 2) == "<?") return SkipPast(text, at + 2, "?>");
  if (rest.substr(0, 2) == "<!") return SkipPast(text, at + 2, ">");
  if (rest.substr(0, 2) == "</") {
    if (!open.empty()) open.pop_back();
    return SkipPast(text, at + 2, ">");
  }
  size_t nameEnd = at + 1;
  while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
  const std::string_view name = text.substr(at + 1, nameEnd - at - 1);
  if (name.empty()) return at + 1;
  const uint32_t element = static_cast<uint32_t>(scan.elements.size());
  scan.elements.push_back({open.empty() ? kNone : open.back(), name == "svg" || name == "symbol"});
  bool selfClosing = false;
  const size_t next = ReadAttributes(text, nameEnd, element, scan, selfClosing);
  if (!selfClosing) open.push_back(element);
  return next;
}

void ScanText(std::string_view text, Scan& scan) {
  std::vector<uint32_t> open;
  for (size_t at = text.find('<'); at != std::string_view::npos && at < text.size();) {
    const size_t next = ReadMarkup(text, at, open, scan);
    if (next == std::string_view::npos) return;
    at = text.find('<', next);
  }
}

// Edges in one array, the edges of element e at edges[first[e] .. first[e + 1]).
struct Graph {
  std::vector<uint32_t> first;
  std::vector<uint32_t> edges;
};

Graph BuildGraph(const Scan& scan) {
  const size_t count = scan.elements.size();
  std::vector<uint32_t> targets(scan.references.size(), kNone);
  Graph graph;
  graph.first.assign(count + 1, 0);
  for (size_t e = 0; e < count; ++e) {
    if (scan.elements[e].parent != kNone) ++graph.first[scan.elements[e].parent + 1];
  }
  for (size_t r = 0; r < scan.references.size(); ++r) {
    const auto found = scan.ids.find(scan.references[r].id);
    if (found == scan.ids.end()) continue;
    targets[r] = found->second;
    ++graph.first[scan.references[r].from + 1];
  }
  for (size_t e = 0; e < count; ++e) graph.first[e + 1] += graph.first[e];
  graph.edges.resize(graph.first[count]);
  std::vector<uint32_t> filled(graph.first.begin(), graph.first.end() - 1);
  for (size_t e = 0; e < count; ++e) {
    const uint32_t parent = scan.elements[e].parent;
    if (parent != kNone) graph.edges[filled[parent]++] = static_cast<uint32_t>(e);
  }
  for (size_t r = 0; r < scan.references.size(); ++r) {
    if (targets[r] != kNone) graph.edges[filled[scan.references[r].from]++] = targets[r];
  }
  return graph;
}

enum class Visit : uint8_t { kNew, kOnChain, kDone };

struct Frame {
  uint32_t element;
  uint32_t nextEdge;
};

// Longest chains and expanded counts by one depth-first walk without
// recursion (this code runs on the host's stack too). An edge to an element
// still on the chain closes a cycle and is not followed.
StructureMeasure Measure(const Scan& scan, const Graph& graph) {
  const size_t count = scan.elements.size();
  std::vector<Visit> visit(count, Visit::kNew);
  std::vector<StructureMeasure> below(count, StructureMeasure{0, 0, 0});
  StructureMeasure whole{0, 0, 0};
  std::vector<Frame> chain;
  for (uint32_t root = 0; root < count; ++root) {
    if (scan.elements[root].parent != kNone) continue;
    chain.push_back({root, graph.first[root]});
    visit[root] = Visit::kOnChain;
    while (!chain.empty()) {
      Frame& frame = chain.back();
      if (frame.nextEdge < graph.first[frame.element + 1]) {
        const uint32_t target = graph.edges[frame.nextEdge++];
        if (visit[target] == Visit::kNew) {
          visit[target] = Visit::kOnChain;
          chain.push_back({target, graph.first[target]});
        }
        continue;
      }
      const uint32_t element = frame.element;
      StructureMeasure& own = below[element];
      own = {0, 0, 1};
      for (uint32_t e = graph.first[element]; e < graph.first[element + 1]; ++e) {
        const uint32_t target = graph.edges[e];
        if (visit[target] != Visit::kDone) continue;
        own.depth = std::max(own.depth, below[target].depth);
        own.viewportDepth = std::max(own.viewportDepth, below[target].viewportDepth);
        own.expandedElements = std::min(kCostCap, own.expandedElements + below[target].expandedElements);
      }
      own.depth += 1;
      own.viewportDepth += scan.elements[element].viewport ? 1 : 0;
      visit[element] = Visit::kDone;
      chain.pop_back();
    }
    whole.depth = std::max(whole.depth, below[root].depth);
    whole.viewportDepth = std::max(whole.viewportDepth, below[root].viewportDepth);
    whole.expandedElements = std::min(kCostCap, whole.expandedElements + below[root].expandedElements);
  }
  return whole;
}

}  // namespace

StructureMeasure MeasureStructure(std::string_view text) {
  try {
    Scan scan;
    ScanText(text, scan);
    if (scan.elements.size() >= kNone) return {kNone, kNone, kCostCap};
    return Measure(scan, BuildGraph(scan));
  } catch (const std::bad_alloc&) {
    return {kNone, kNone, kCostCap};
  }
}

bool StructureWithinLimits(const StructureMeasure& measure, const StructureLimits& limits) {
  return measure.depth <= limits.depth && measure.viewportDepth <= limits.viewportDepth &&
         measure.expandedElements <= limits.expandedElements;
}
