// Filter functions as the primitives Filter Effects defines them by: blur()
// a feGaussianBlur, drop-shadow() a feDropShadow, the colour functions a
// feColorMatrix or a feComponentTransfer with the values that module gives them.
#include "raster/filters/filter_functions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "raster/filters/color.h"
#include "raster/filters/filter_attributes.h"
#include "raster/filters/length_text.h"
#include "raster/filters/number_text.h"

namespace {

using dorpane::FilterNode;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Gives a view into the same text, empty when it is all white space.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The words of a function's arguments, split at white space outside
// parentheses (a colour may be rgb(0, 0, 255)). False at a comma between
// words or unbalanced parentheses.
bool Words(std::string_view text, std::vector<std::string_view>& words) {
  // Where the current word began; npos means that no word is open.
  size_t start = std::string_view::npos;
  int depth = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // One space is imagined past the end, so that the last word is closed by the same branch as
    // the others. "2px 3px rgb(0, 0, 255)" gives three words, as the commas inside the parentheses
    // are at depth 1.
    const char c = i < text.size() ? text[i] : ' ';
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;
    if (depth == 0 && (IsSpace(c) || c == ',')) {
      if (c == ',') return false;
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
  }
  return depth == 0;
}

// A length in user units; percentages are not lengths here.
bool UserLength(std::string_view text, float fontSize, float& value) {
  Length length;
  if (!ReadLength(text, length) || length.unit == LengthUnit::Percent) return false;
  // At a font size of 16, 2em is 32 and 2ex is 16; any other unit leaves the number as ReadLength
  // gave it.
  value = length.value * (length.unit == LengthUnit::Em   ? fontSize
                          : length.unit == LengthUnit::Ex ? fontSize / 2
                                                          : 1.f);
  return std::isfinite(value);
}

// An amount: a number or a percentage, not negative; `fallback` when empty.
bool Amount(std::string_view text, float fallback, float& amount) {
  text = Trimmed(text);
  if (text.empty()) {
    amount = fallback;
    return true;
  }
  float value = NAN;
  std::string_view rest = ReadNumber(text, value);
  // Written as !(value >= 0) so that NaN is refused along with negative numbers. An unchanged
  // length means that no number was read.
  if (rest.size() == text.size() || !(value >= 0) || !std::isfinite(value)) return false;
  if (rest == "%") {
    value /= 100;
  } else if (!rest.empty()) {
    return false;
  }
  amount = value;
  return true;
}

// An angle in degrees: deg, grad, rad or turn; a bare number only when 0.
bool Angle(std::string_view text, float& degrees) {
  text = Trimmed(text);
  if (text.empty()) {
    degrees = 0;
    return true;
  }
  float value = NAN;
  const std::string_view unit = ReadNumber(text, value);
  if (unit.size() == text.size() || !std::isfinite(value)) return false;
  if (unit == "deg") {
    degrees = value;
  } else if (unit == "grad") {
    // A full turn is 400 grad, so 100grad becomes 90 degrees.
    degrees = value * 0.9f;
  } else if (unit == "rad") {
    degrees = value * 180.f / 3.14159265358979f;
  } else if (unit == "turn") {
    degrees = value * 360.f;
  } else {
    if (!unit.empty() || value != 0) return false;
    degrees = 0;
  }
  return true;
}

// Numbers as attribute text, with a point whatever the C locale says.
std::string_view Text(FilterFunctionList& list, const float* numbers, size_t count) {
  // The string is stored in the list's deque because the nodes keep views of it. push_back on a
  // deque leaves the earlier strings where they are; a vector could move them as it grows, and
  // views of short strings would then dangle.
  std::string text;
  for (const float* number = numbers; number != numbers + count; ++number) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
    if (!text.empty()) text += ' ';
    text.append(digits, end);
  }
  list.text.push_back(std::move(text));
  return list.text.back();
}

// For literal lists; the braces live until the call ends, which is long enough as the numbers are
// turned into text at once.
std::string_view Text(FilterFunctionList& list, std::initializer_list<float> numbers) {
  return Text(list, numbers.begin(), numbers.size());
}

// Start of each top-level primitive built here. Filter functions work in sRGB, so the linear flag
// is cleared on it.
FilterNode Primitive(std::string_view name) {
  FilterNode node;
  node.name = name;
  node.linearRgb = false;
  return node;
}

// Makes the child node of a feComponentTransfer for one channel: its type first, then the values
// that type needs.
FilterNode TransferFunction(std::string_view channel, std::string_view type,
                            std::vector<std::pair<std::string_view, std::string_view>> values) {
  FilterNode node;
  node.name = channel;
  node.attributes.emplace_back("type", type);
  for (const auto& value : values) node.attributes.push_back(value);
  return node;
}

// feComponentTransfer with the same function on red, green and blue.
FilterNode ColorTransfer(std::string_view type,
                         const std::vector<std::pair<std::string_view, std::string_view>>& values) {
  FilterNode node = Primitive("feComponentTransfer");
  for (const char* channel : {"feFuncR", "feFuncG", "feFuncB"}) {
    // The three children share the same value views, so the numbers are written to the list's text
    // once.
    node.children.push_back(TransferFunction(channel, type, values));
  }
  return node;
}

FilterNode ColorMatrix(std::string_view type, std::string_view values) {
  FilterNode node = Primitive("feColorMatrix");
  node.attributes = {{"type", type}, {"values", values}};
  return node;
}

// The grayscale() and sepia() matrices: the full effect's rows mixed with
// the identity by the amount.
FilterNode MixedMatrix(FilterFunctionList& list, const float (&full)[3][3], float amount) {
  // Amounts above 1 count as 1, so the identity's share does not go below zero. For grayscale(0.5)
  // keep is 0.5 and the first entry is 0.2126 * 0.5 + 0.5 = 0.6063.
  const float keep = 1 - std::min(amount, 1.f);
  float m[3][3];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      m[row][column] = full[row][column] * (1 - keep) + (row == column ? keep : 0.f);
    }
  }
  // Four rows of five: each colour row gets zeros for alpha and the constant, and the last row, 0
  // 0 0 1 0, passes alpha through unchanged.
  return ColorMatrix("matrix", Text(list, {m[0][0], m[0][1], m[0][2], 0, 0, m[1][0], m[1][1],
                                           m[1][2], 0, 0, m[2][0], m[2][1], m[2][2], 0, 0, 0, 0,
                                           0, 1, 0}));
}

bool DropShadow(std::string_view arguments, float fontSize,
                const std::array<uint8_t, 4>& currentColor, dorpane::ReadColor readColor,
                FilterFunctionList& list) {
  // Words are tried as lengths first and as a colour second, so the two or three lengths are
  // collected in the order written: x offset, y offset, then deviation.
  std::vector<std::string_view> words;
  if (!Words(arguments, words)) return false;
  std::vector<float> lengths;
  std::array<uint8_t, 4> color = currentColor;
  bool colorSeen = false;
  for (size_t i = 0; i < words.size(); ++i) {
    float length = 0;
    if (UserLength(words[i], fontSize, length)) {
      lengths.push_back(length);
      continue;
    }
    // A second colour is refused, and so is one between lengths, as in "2px red 3px", where i is 1
    // of three words.
    if (colorSeen || (i > 0 && i + 1 < words.size())) return false;  // first or last
    colorSeen = true;
    if (words[i] == "currentColor") continue;
    // Opaque black is set before the reader is asked, so it stands when there is no reader.
    color = {0, 0, 0, 255};
    if (readColor && !readColor(words[i], color)) return false;
  }
  // Both offsets are required; the blur may be left out and is then 0.
  if (lengths.size() < 2 || lengths.size() > 3) return false;
  const float deviation = lengths.size() == 3 ? lengths[2] : 0;
  if (deviation < 0) return false;
  FilterNode node = Primitive("feDropShadow");
  node.attributes = {{"dx", Text(list, {lengths[0]})},
                     {"dy", Text(list, {lengths[1]})},
                     {"stdDeviation", Text(list, {deviation})}};
  node.floodColor = color;
  list.primitives.push_back(std::move(node));
  // Three deviations cover nearly all of a Gaussian's spread, and the offset is added to that.
  // drop-shadow(4px 0 2px) adds 3 * 2 + 4 = 10 to reachX and 6 to reachY. Reaches add up along the
  // list because each function filters the result of the one before.
  list.reachX += 3 * deviation + std::abs(lengths[0]);
  list.reachY += 3 * deviation + std::abs(lengths[1]);
  return true;
}

// One function, its name and the text between its parentheses.
bool Function(std::string_view name, std::string_view arguments, float fontSize,
              const std::array<uint8_t, 4>& currentColor, dorpane::ReadColor readColor,
              FilterFunctionList& list) {
  static const float kGrayscale[3][3] = {
      {0.2126f, 0.7152f, 0.0722f}, {0.2126f, 0.7152f, 0.0722f}, {0.2126f, 0.7152f, 0.0722f}};
  static const float kSepia[3][3] = {
      {0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};
  if (name == "drop-shadow") return DropShadow(arguments, fontSize, currentColor, readColor, list);
  if (name == "blur") {
    float deviation = 0;
    // blur() without an argument is valid and leaves the deviation at 0; a value that is written
    // must be a length that is not negative.
    if (!Trimmed(arguments).empty() &&
        (!UserLength(Trimmed(arguments), fontSize, deviation) || deviation < 0)) {
      return false;
    }
    FilterNode node = Primitive("feGaussianBlur");
    node.attributes = {{"stdDeviation", Text(list, {deviation})}};
    list.primitives.push_back(std::move(node));
    list.reachX += 3 * deviation;
    list.reachY += 3 * deviation;
    return true;
  }
  if (name == "hue-rotate") {
    float degrees = 0;
    if (!Angle(arguments, degrees)) return false;
    list.primitives.push_back(ColorMatrix("hueRotate", Text(list, {degrees})));
    return true;
  }
  // The remaining functions take one amount, 1 when left out. It is read before the name is
  // checked; an unknown name ends in false either way.
  float a = 1;
  if (!Amount(arguments, 1, a)) return false;
  // For invert and opacity, whose amounts stop at 1. Brightness, contrast and saturate use the
  // unclamped amount, and MixedMatrix does its own limiting.
  const float clamped = std::min(a, 1.f);
  if (name == "brightness") {
    list.primitives.push_back(ColorTransfer("linear", {{"slope", Text(list, {a})}}));
  } else if (name == "contrast") {
    // The intercept keeps mid-grey in place: contrast(2) has slope 2 and intercept -0.5, so 0.5
    // maps to 2 * 0.5 - 0.5 = 0.5.
    list.primitives.push_back(ColorTransfer(
        "linear", {{"slope", Text(list, {a})}, {"intercept", Text(list, {0.5f - 0.5f * a})}}));
  } else if (name == "invert") {
    // The table runs from the output for 0 to the output for 1: invert(0.25) gives "0.25 0.75",
    // and a full invert "1 0".
    list.primitives.push_back(
        ColorTransfer("table", {{"tableValues", Text(list, {clamped, 1 - clamped})}}));
  } else if (name == "opacity") {
    // A transfer on alpha alone; the table "0 0.5" for opacity(0.5) takes an alpha of 1 to 0.5 and
    // leaves 0 at 0.
    FilterNode node = Primitive("feComponentTransfer");
    node.children.push_back(
        TransferFunction("feFuncA", "table", {{"tableValues", Text(list, {0, clamped})}}));
    list.primitives.push_back(std::move(node));
  } else if (name == "saturate") {
    // As its whole matrix: saturate() may go beyond 1, which feColorMatrix's
    // saturate does not take.
    const MatrixValues m = SaturateMatrix(a);
    list.primitives.push_back(ColorMatrix("matrix", Text(list, m.data(), m.size())));
  } else if (name == "grayscale") {
    list.primitives.push_back(MixedMatrix(list, kGrayscale, a));
  } else if (name == "sepia") {
    list.primitives.push_back(MixedMatrix(list, kSepia, a));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Reads one function a round and appends its primitive to `list`, which should come in empty since
// the url test looks at its primitives. Use the primitives only on kFunctions: "blur(2px) foo()"
// returns kInvalid with the blur already added. The url view points into `property`.
FunctionsRead ReadFilterFunctions(std::string_view property, float fontSize,
                                  const std::array<uint8_t, 4>& currentColor,
                                  dorpane::ReadColor readColor, FilterFunctionList& list) {
  std::string_view rest = Trimmed(property);
  if (rest.empty() || rest == "none") return FunctionsRead::kNone;
  bool urlSeen = false;
  while (!rest.empty()) {
    size_t nameEnd = 0;
    // The cast matters: isalpha is undefined for negative values, which a plain char may hold for
    // bytes beyond ASCII.
    while (nameEnd < rest.size() && (std::isalpha(static_cast<unsigned char>(rest[nameEnd])) ||
                                     rest[nameEnd] == '-')) {
      ++nameEnd;
    }
    // A name must be followed directly by its parenthesis, so "blur (2px)" and a bare word are
    // both invalid.
    if (nameEnd == 0 || nameEnd == rest.size() || rest[nameEnd] != '(') {
      return FunctionsRead::kInvalid;
    }
    int depth = 0;
    // Starts on the opening parenthesis, which takes the depth to 1, so the loop stops at its
    // partner: in "drop-shadow(0 0 rgb(0, 0, 0))" at the last ')', not the colour's.
    size_t close = nameEnd;
    for (; close < rest.size(); ++close) {
      if (rest[close] == '(') ++depth;
      if (rest[close] == ')' && --depth == 0) break;
    }
    // The text ended before the parentheses balanced.
    if (close == rest.size()) return FunctionsRead::kInvalid;
    const std::string_view name = rest.substr(0, nameEnd);
    const std::string_view arguments = rest.substr(nameEnd + 1, close - nameEnd - 1);
    if (name == "url") {
      // Only a url ahead of every function is drawn with them.
      if (urlSeen || !list.primitives.empty()) return FunctionsRead::kNone;
      urlSeen = true;
      // The closing parenthesis is passed along because UrlReference looks for it.
      list.url = UrlReference(rest.substr(0, close + 1));
    } else if (!Function(name, arguments, fontSize, currentColor, readColor, list)) {
      return FunctionsRead::kInvalid;
    }
    // At least a name and its parentheses are consumed each round, so the loop ends. Space between
    // functions is optional.
    rest = Trimmed(rest.substr(close + 1));
  }
  // A url alone also ends here as kNone, with its id left in list.url.
  return list.primitives.empty() ? FunctionsRead::kNone : FunctionsRead::kFunctions;
}
