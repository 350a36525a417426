/*
 * Turns the text of a root's viewBox and preserveAspectRatio into an AspectRule. The viewBox is
 * checked first, since without a valid one the result is a plain stretch and the other text is not
 * looked at. The small readers take a string_view by reference and consume what they recognise
 * from its front, so the order of the calls is the grammar.
 */
#include "raster/root_placement.h"

#include <cmath>

#include "raster/filters/number_text.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view SkipSpaces(std::string_view text) {
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
  return text;
}

// Four finite numbers apart by white space or one comma, and nothing after.
bool ValidViewBox(std::string_view text) {
  float numbers[4] = {};
  text = SkipSpaces(text);
  for (int i = 0; i < 4; ++i) {
    const std::string_view rest = ReadNumber(text, numbers[i]);
    // An unchanged length means that no number was read, as with empty text or a letter.
    if (rest.size() == text.size() || !std::isfinite(numbers[i])) return false;
    text = SkipSpaces(rest);
    if (i < 3 && !text.empty() && text.front() == ',') text = SkipSpaces(text.substr(1));
  }
  // A comma is skipped only between numbers, so "0 0 24 24," still has text left here and is
  // invalid.
  return text.empty() && numbers[2] > 0 && numbers[3] > 0;
}

// Consumes the word only when it matches, so callers can try one word after another on the same
// text.
bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// "Min", "Mid" or "Max" after an axis's letter, as 0, 0.5 or 1.
bool TakeAlign(std::string_view& text, std::string_view axis, float& align) {
  if (!TakeWord(text, axis)) return false;
  if (TakeWord(text, "Min")) align = 0.0f;
  else if (TakeWord(text, "Mid")) align = 0.5f;
  else if (TakeWord(text, "Max")) align = 1.0f;
  else return false;
  return true;
}

// Writes into the rule as it reads, so after a false return the rule may be half changed.
// "xMidYMax slice" gives 0.5, 1 and slice.
bool ReadPreserveAspectRatio(std::string_view text, AspectRule& rule) {
  text = SkipSpaces(text);
  if (TakeWord(text, "none")) {
    rule.stretch = true;
  } else if (!TakeAlign(text, "x", rule.alignX) || !TakeAlign(text, "Y", rule.alignY)) {
    return false;
  }
  text = SkipSpaces(text);
  // Slice means nothing without an aspect ratio to keep.
  if (TakeWord(text, "slice")) rule.slice = !rule.stretch;
  else TakeWord(text, "meet");
  return SkipSpaces(text).empty();
}

}  // namespace

AspectRule RootAspectRule(std::string_view viewBox, std::string_view preserveAspectRatio) {
  if (!ValidViewBox(viewBox)) return {true, 0.0f, 0.0f, false};
  AspectRule rule = kMeetCentred;
  // Returns the constant rather than the rule, which a failed read may have altered; empty text
  // ends here too.
  if (!ReadPreserveAspectRatio(preserveAspectRatio, rule)) return kMeetCentred;
  return rule;
}
