/*
 * Extracts the url(#...) targets from CSS text and, for a whole style sheet, pairs them with the
 * subjects of the rules that hold them. ReadStyleSheet walks the sheet block by block, gathers a
 * block's targets first, then splits the text before it into selectors and reduces each to one key
 * taken from its last compound. The targets AddUrlTargets adds are views into its input, which
 * must outlive them.
 */
#include "raster/style_references.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The library's CSS identifier characters.
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

std::string_view IdentifierAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && IsIdentifierChar(text[end])) ++end;
  return text.substr(at, end - at);
}

// Trims only the end, as the caller has already skipped what precedes the '#': url('#a' ) arrives
// as "a' " and becomes "a".
std::string_view TrimmedTarget(std::string_view id) {
  while (!id.empty() && (IsSpace(id.back()) || id.back() == '\'' || id.back() == '"')) {
    id.remove_suffix(1);
  }
  return id;
}

// Calls split(piece) for each piece of text between separators that lie
// outside brackets, parentheses and quotes.
template <typename IsSeparator, typename Split>
void SplitOutside(std::string_view text, IsSeparator isSeparator, Split split) {
  int nesting = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quote != 0) {
      // Only the same quote character closes a string, so brackets and separators inside it count
      // for nothing.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++nesting;
    } else if ((c == ')' || c == ']') && nesting > 0) {
      --nesting;
    } else if (nesting == 0 && isSeparator(c)) {
      split(text.substr(start, at - start));
      start = at + 1;
    }
  }
  // The last piece is passed on even when empty, so text without a separator still gives one call.
  split(text.substr(start));
}

// The last compound selector of a complex one: what the rule applies to.
std::string_view SubjectOf(std::string_view selector) {
  std::string_view last;
  SplitOutside(
      selector, [](char c) { return IsSpace(c) || c == '>' || c == '+' || c == '~'; },
      [&last](std::string_view compound) {
        // Adjacent separators yield empty pieces; skipping them makes "g > .a " end at ".a"
        // despite the trailing space.
        if (!compound.empty()) last = compound;
      });
  return last;
}

// The most selective of id, class and element name found outside brackets
// and parentheses; any element when the compound names none of them.
StyleSubject SubjectKey(std::string_view compound) {
  StyleSubject found{StyleSubject::Kind::kAny, {}};
  int nesting = 0;
  for (size_t at = 0; at < compound.size(); ++at) {
    const char c = compound[at];
    if (c == '(' || c == '[') ++nesting;
    if ((c == ')' || c == ']') && nesting > 0) --nesting;
    if (nesting > 0) continue;
    // An id ends the search at once, while a class is only remembered because an id may still
    // follow: rect.a.b#c gives id c, and rect.a.b gives class a.
    if (c == '#') return {StyleSubject::Kind::kId, IdentifierAt(compound, at + 1)};
    if (c == '.' && found.kind != StyleSubject::Kind::kClass) {
      found = {StyleSubject::Kind::kClass, IdentifierAt(compound, at + 1)};
    }
  }
  // Reached without an id or class: rect:hover gives element rect, while "*" and "[x]" stay at any
  // element.
  if (found.kind == StyleSubject::Kind::kAny && !compound.empty() &&
      IsIdentifierChar(compound[0])) {
    found = {StyleSubject::Kind::kElement, IdentifierAt(compound, 0)};
  }
  return found;
}

}  // namespace

void AddUrlTargets(std::string_view value, std::vector<std::string_view>& targets) {
  for (size_t at = value.find("url("); at != std::string_view::npos; at = value.find("url(", at)) {
    at += 4;
    while (at < value.size() && (IsSpace(value[at]) || value[at] == '\'' || value[at] == '"')) ++at;
    // Not a reference into the same document; the search goes on from here, already past this
    // "url(".
    if (at >= value.size() || value[at] != '#') continue;
    const size_t end = value.find(')', at);
    // With no closing parenthesis in the rest of the text, no later url( could end either.
    if (end == std::string_view::npos) return;
    targets.push_back(TrimmedTarget(value.substr(at + 1, end - at - 1)));
  }
}

StyleSheetRules ReadStyleSheet(std::string_view sheet) {
  StyleSheetRules rules{0, {}};
  std::vector<std::string_view> targets;
  size_t start = 0;
  for (size_t open = sheet.find('{'); open != std::string_view::npos;
       open = sheet.find('{', start)) {
    const size_t close = sheet.find('}', open + 1);
    // A block left open runs to the end of the sheet, and its targets still count.
    const std::string_view block =
        sheet.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    targets.clear();
    AddUrlTargets(block, targets);
    // Anything before the selector (a closing brace, an at-rule) only widens
    // the subjects found.
    SplitOutside(
        sheet.substr(start, open - start), [](char c) { return c == ',' || c == '}'; },
        [&](std::string_view selector) {
          // Counted even when the block has no targets, because the structure guard multiplies
          // this number by the elements. The rule ".a, .b { fill: url(#x); mask: url(#y) }" adds 2
          // selectors and 4 references.
          ++rules.selectors;
          const StyleSubject subject = SubjectKey(SubjectOf(selector));
          for (const std::string_view target : targets) {
            rules.references.push_back({subject, target});
          }
        });
    if (close == std::string_view::npos) break;
    start = close + 1;
  }
  return rules;
}
