// The references a drawing makes through CSS: url(#id) in property values,
// and the rules of its style sheets, which attach such values to whichever
// elements their selectors match. The structure guard adds these to the
// references it reads from attributes.
//
// A rule is taken to apply to a superset of the elements the library would
// match: only one part of the selector's subject is checked (its id, else a
// class, else its element name; the library reads <a> as <g>), and
// combinators, attribute selectors and pseudo-classes are ignored. Rules inside at-rules, which the library
// skips, are read as well. Overestimating can only make the guard stricter.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Every id named as url(#id) in a property value or declaration block.
void AddUrlTargets(std::string_view value, std::vector<std::string_view>& targets);

struct StyleSubject {
  enum class Kind : uint8_t { kAny, kId, kClass, kElement };
  Kind kind;
  std::string_view name;
};

struct StyleReference {
  StyleSubject subject;
  std::string_view target;
};

struct StyleSheetRules {
  // Selectors in all rules: the library tries each one on every element.
  uint64_t selectors;
  std::vector<StyleReference> references;
};

// Reads a style sheet whose comments are already removed; the views point
// into sheet.
StyleSheetRules ReadStyleSheet(std::string_view sheet);
