#include "raster/structure_guard.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "raster/style_references.h"
#include "raster/xml_text.h"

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
// - styleMatches 50,000,000: the library tries every selector on every
//   element, some 30 ns each, so this is about 1.5 s at most; the corpus
//   needs up to 2,000,000 (icons repeating a colour-scheme sheet), while
//   20,000 rules over 40,000 elements (2 MB) took 26 s.
const StructureLimits kStructureLimits = {256, 8, 100000, 50000000};

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr uint64_t kCostCap = uint64_t(1) << 62;
// Style rules attach references to every element they may match; past this
// many, rendering would visit more elements than any limit allows.
constexpr size_t kMaxStyleReferences = 1000000;

struct Element {
  uint32_t parent;
  bool viewport;
  bool style;
  std::string_view name;  // <a> is read as <g>, as the library reads it
  std::string_view id;
  std::string_view classes;
};

struct Reference {
  uint32_t from;
  std::string_view id;
};

struct Scan {
  std::vector<Element> elements;
  std::vector<Reference> references;
  std::unordered_map<std::string_view, uint32_t> ids;
  // Attribute values with character references, decoded; a deque keeps the
  // views into them valid as it grows.
  std::deque<std::string> decoded;
  std::string styleSheet;
  uint64_t styleSelectors = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view Decoded(std::string_view value, Scan& scan) {
  if (value.find('&') == std::string_view::npos) return value;
  scan.decoded.emplace_back();
  DecodeCharacterReferences(value, scan.decoded.back());
  return scan.decoded.back();
}

void AddAttribute(uint32_t element, std::string_view name, std::string_view value, Scan& scan) {
  value = Decoded(value, scan);
  if (name == "id") {
    scan.elements[element].id = value;
    scan.ids.emplace(value, element);  // the first element with an id keeps it
  } else if (name == "class") {
    scan.elements[element].classes = value;
  } else if (EndsWith(name, "href") && !value.empty() && value[0] == '#') {
    scan.references.push_back({element, value.substr(1)});
  }
  std::vector<std::string_view> targets;
  AddUrlTargets(value, targets);
  for (const std::string_view target : targets) scan.references.push_back({element, target});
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

// Text directly inside a <style> element (character data, CDATA sections and,
// as the library reads them, comments) is its style sheet, piece by piece
// with CSS comments removed; a comment left open runs to the end of its piece.
void AddStyleText(std::string_view text, bool decode, const std::vector<uint32_t>& open,
                  Scan& scan) {
  if (text.empty() || open.empty() || !scan.elements[open.back()].style) return;
  std::string piece;
  if (decode) {
    DecodeCharacterReferences(text, piece);
  } else {
    piece.assign(text);
  }
  for (size_t comment = piece.find("/*"); comment != std::string::npos;
       comment = piece.find("/*", comment)) {
    const size_t end = piece.find("*/", comment + 2);
    piece.erase(comment, end == std::string::npos ? end : end - comment + 2);
  }
  scan.styleSheet += piece;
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

// A comment or CDATA section from at to its end marker; its text may belong
// to a style sheet.
size_t ReadSection(std::string_view text, size_t at, std::string_view end, bool decode,
                   const std::vector<uint32_t>& open, Scan& scan) {
  const size_t found = text.find(end, at);
  if (found == std::string_view::npos) return found;
  AddStyleText(text.substr(at, found - at), decode, open, scan);
  return found + end.size();
}

// Reads the markup from '<' at `at`; returns where scanning goes on.
size_t ReadMarkup(std::string_view text, size_t at, std::vector<uint32_t>& open, Scan& scan) {
  const std::string_view rest = text.substr(at);
  if (rest.substr(0, 4) == "<!--") return ReadSection(text, at + 4, "-->", true, open, scan);
  if (rest.substr(0, 9) == "<![CDATA[") return ReadSection(text, at + 9, "]]>", false, open, scan);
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
  scan.elements.push_back({open.empty() ? kNone : open.back(), name == "svg" || name == "symbol",
                           name == "style", name == "a" ? "g" : name, {}, {}});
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
    AddStyleText(text.substr(next, at == std::string_view::npos ? at : at - next), true, open,
                 scan);
  }
}

// Elements by id, by class name and by element name, for matching rules.
struct ElementIndex {
  std::unordered_map<std::string_view, std::vector<uint32_t>> byId, byClass, byName;
};

ElementIndex IndexElements(const Scan& scan) {
  ElementIndex index;
  for (uint32_t e = 0; e < scan.elements.size(); ++e) {
    const Element& element = scan.elements[e];
    if (!element.id.empty()) index.byId[element.id].push_back(e);
    index.byName[element.name].push_back(e);
    std::string_view classes = element.classes;
    while (!classes.empty()) {
      const size_t end = std::min(classes.find_first_of(" \t\n\r\f"), classes.size());
      if (end > 0) index.byClass[classes.substr(0, end)].push_back(e);
      classes.remove_prefix(std::min(end + 1, classes.size()));
    }
  }
  return index;
}

// The elements a rule may apply to; null for every element.
const std::vector<uint32_t>* Candidates(const ElementIndex& index, const StyleSubject& subject) {
  static const std::vector<uint32_t> kNoElements;
  const std::unordered_map<std::string_view, std::vector<uint32_t>>* map = nullptr;
  std::string_view key = subject.name;
  switch (subject.kind) {
    case StyleSubject::Kind::kAny:
      return nullptr;
    case StyleSubject::Kind::kId:
      map = &index.byId;
      break;
    case StyleSubject::Kind::kClass:
      map = &index.byClass;
      break;
    case StyleSubject::Kind::kElement:
      map = &index.byName;
      if (key == "a") key = "g";
      break;
  }
  const auto found = map->find(key);
  return found == map->end() ? &kNoElements : &found->second;
}

// Adds the references of the style sheet's rules from every element they
// may match; false when there are too many to measure.
bool AddStyleReferences(Scan& scan) {
  const StyleSheetRules sheet = ReadStyleSheet(scan.styleSheet);
  scan.styleSelectors = sheet.selectors;
  const std::vector<StyleReference>& rules = sheet.references;
  if (rules.empty()) return true;
  const ElementIndex index = IndexElements(scan);
  size_t added = 0;
  for (const StyleReference& rule : rules) {
    const std::vector<uint32_t>* candidates = Candidates(index, rule.subject);
    added += candidates != nullptr ? candidates->size() : scan.elements.size();
    if (added > kMaxStyleReferences) return false;
  }
  for (const StyleReference& rule : rules) {
    if (const std::vector<uint32_t>* candidates = Candidates(index, rule.subject)) {
      for (const uint32_t e : *candidates) scan.references.push_back({e, rule.target});
    } else {
      for (uint32_t e = 0; e < scan.elements.size(); ++e) scan.references.push_back({e, rule.target});
    }
  }
  return true;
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
  std::vector<StructureMeasure> below(count, StructureMeasure{0, 0, 0, 0});
  StructureMeasure whole{0, 0, 0, 0};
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
      own = {0, 0, 1, 0};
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
    if (scan.elements.size() >= kNone || !AddStyleReferences(scan)) {
      return {kNone, kNone, kCostCap, kCostCap};
    }
    StructureMeasure measure = Measure(scan, BuildGraph(scan));
    measure.styleMatches = scan.styleSelectors * scan.elements.size();
    return measure;
  } catch (const std::bad_alloc&) {
    return {kNone, kNone, kCostCap, kCostCap};
  }
}

bool StructureWithinLimits(const StructureMeasure& measure, const StructureLimits& limits) {
  return measure.depth <= limits.depth && measure.viewportDepth <= limits.viewportDepth &&
         measure.expandedElements <= limits.expandedElements &&
         measure.styleMatches <= limits.styleMatches;
}
