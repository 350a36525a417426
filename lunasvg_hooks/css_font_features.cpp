// The OpenType features and variation axes that the CSS font properties ask
// for (declared in text_shaping_hooks.h). Later settings win over earlier
// ones of the same tag when shaped, so they are listed in the order CSS
// ranks them: letter-spacing's ligatures, then font-variant, font-kerning,
// and font-feature-settings last; for the axes the weight, stretch, optical
// size and style, then font-variation-settings. A value that does not parse counts as not set,
// as a browser drops an invalid declaration.
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "lunasvg_hooks/text_shaping_hooks.h"

namespace dorpane {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The next space-separated word of s.
std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  size_t end = 0;
  while (end < s.size() && !IsSpace(s[end])) ++end;
  std::string_view word = s.substr(0, end);
  s.remove_prefix(end);
  return word;
}

struct Keyword {
  std::string_view name;
  std::initializer_list<std::pair<uint32_t, uint32_t>> features;
};

// The keywords of font-variant's parts (ligatures, caps, numeric, position)
// and the features they turn on or off.
const Keyword kVariantKeywords[] = {
    {"common-ligatures", {{OpenTypeTag("liga"), 1}, {OpenTypeTag("clig"), 1}}},
    {"no-common-ligatures", {{OpenTypeTag("liga"), 0}, {OpenTypeTag("clig"), 0}}},
    {"discretionary-ligatures", {{OpenTypeTag("dlig"), 1}}},
    {"no-discretionary-ligatures", {{OpenTypeTag("dlig"), 0}}},
    {"historical-ligatures", {{OpenTypeTag("hlig"), 1}}},
    {"no-historical-ligatures", {{OpenTypeTag("hlig"), 0}}},
    {"contextual", {{OpenTypeTag("calt"), 1}}},
    {"no-contextual", {{OpenTypeTag("calt"), 0}}},
    {"small-caps", {{OpenTypeTag("smcp"), 1}}},
    {"all-small-caps", {{OpenTypeTag("smcp"), 1}, {OpenTypeTag("c2sc"), 1}}},
    {"petite-caps", {{OpenTypeTag("pcap"), 1}}},
    {"all-petite-caps", {{OpenTypeTag("pcap"), 1}, {OpenTypeTag("c2pc"), 1}}},
    {"unicase", {{OpenTypeTag("unic"), 1}}},
    {"titling-caps", {{OpenTypeTag("titl"), 1}}},
    {"lining-nums", {{OpenTypeTag("lnum"), 1}}},
    {"oldstyle-nums", {{OpenTypeTag("onum"), 1}}},
    {"proportional-nums", {{OpenTypeTag("pnum"), 1}}},
    {"tabular-nums", {{OpenTypeTag("tnum"), 1}}},
    {"diagonal-fractions", {{OpenTypeTag("frac"), 1}}},
    {"stacked-fractions", {{OpenTypeTag("afrc"), 1}}},
    {"ordinal", {{OpenTypeTag("ordn"), 1}}},
    {"slashed-zero", {{OpenTypeTag("zero"), 1}}},
    {"sub", {{OpenTypeTag("subs"), 1}}},
    {"super", {{OpenTypeTag("sups"), 1}}},
};

const std::pair<uint32_t, uint32_t> kLigaturesOff[] = {
    {OpenTypeTag("liga"), 0}, {OpenTypeTag("clig"), 0}, {OpenTypeTag("dlig"), 0},
    {OpenTypeTag("hlig"), 0}, {OpenTypeTag("calt"), 0}};

// The features of a font-variant value (or one of its parts), or nothing
// when a word is no keyword of it.
std::optional<std::vector<FontFeature>> VariantFeatures(std::string_view value) {
  std::vector<FontFeature> features;
  value = Trim(value);
  if (value.empty() || Equal(value, "normal")) return features;
  if (Equal(value, "none")) {
    for (const auto& [tag, on] : kLigaturesOff) features.push_back({tag, on});
    return features;
  }
  while (!Trim(value).empty()) {
    const std::string_view word = NextWord(value);
    const Keyword* found = nullptr;
    for (const Keyword& k : kVariantKeywords)
      if (Equal(word, k.name)) found = &k;
    if (found == nullptr) return std::nullopt;
    for (const auto& [tag, on] : found->features) features.push_back({tag, on});
  }
  return features;
}

// A quoted four-letter tag at the start of s, taken off it.
std::optional<uint32_t> QuotedTag(std::string_view& s) {
  s = Trim(s);
  if (s.size() < 6 || (s[0] != '"' && s[0] != '\'') || s[5] != s[0]) return std::nullopt;
  uint32_t tag = 0;
  for (size_t i = 1; i <= 4; ++i) {
    if (s[i] < 0x20 || s[i] > 0x7E) return std::nullopt;
    tag = tag << 8 | uint8_t(s[i]);
  }
  s.remove_prefix(6);
  return tag;
}

std::optional<float> Number(std::string_view word) {
  if (word.empty() || word.size() > 32) return std::nullopt;
  char text[33] = {};
  word.copy(text, word.size());
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  if (end != text + word.size()) return std::nullopt;
  return value;
}

// Splits a comma-separated list; calls item for each entry, false on the
// first it refuses.
template <typename Item>
bool EachOfList(std::string_view list, Item item) {
  while (true) {
    const size_t comma = list.find(',');
    if (!item(Trim(list.substr(0, comma)))) return false;
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// font-feature-settings: normal, or a list of "tag" [on | off | integer].
std::optional<std::vector<FontFeature>> FeatureSettings(std::string_view value) {
  std::vector<FontFeature> features;
  value = Trim(value);
  if (value.empty() || Equal(value, "normal")) return features;
  const bool parsed = EachOfList(value, [&](std::string_view entry) {
    const std::optional<uint32_t> tag = QuotedTag(entry);
    if (!tag) return false;
    const std::string_view word = NextWord(entry);
    if (!Trim(entry).empty()) return false;
    uint32_t on = 1;
    if (Equal(word, "off")) {
      on = 0;
    } else if (!word.empty() && !Equal(word, "on")) {
      const std::optional<float> number = Number(word);
      if (!number || *number < 0 || *number != float(uint32_t(*number))) return false;
      on = uint32_t(*number);
    }
    features.push_back({*tag, on});
    return true;
  });
  if (!parsed) return std::nullopt;
  return features;
}

// font-stretch as a percentage of the normal width; nothing for normal or
// what does not parse (narrower and wider need the parent's value, which
// the library does not keep).
std::optional<float> StretchPercent(std::string_view value) {
  static const std::pair<std::string_view, float> kKeywords[] = {
      {"ultra-condensed", 50},   {"extra-condensed", 62.5f}, {"condensed", 75},
      {"semi-condensed", 87.5f}, {"semi-expanded", 112.5f},  {"expanded", 125},
      {"extra-expanded", 150},   {"ultra-expanded", 200}};
  value = Trim(value);
  for (const auto& [name, percent] : kKeywords)
    if (Equal(value, name)) return percent;
  if (value.size() > 1 && value.back() == '%') {
    const std::optional<float> number = Number(value.substr(0, value.size() - 1));
    if (number && *number >= 0) return number;
  }
  return std::nullopt;
}

// font-weight as the wght axis: a number from 1 to 1000 or a keyword
// (bolder and lighter as from the normal weight, since the library does not
// keep the parent's).
float WeightAxis(std::string_view value) {
  value = Trim(value);
  if (Equal(value, "bold") || Equal(value, "bolder")) return 700;
  if (Equal(value, "lighter")) return 100;
  const std::optional<float> number = Number(value);
  if (number && *number >= 1 && *number <= 1000) return *number;
  return 400;
}

// font-style as the axes a variable face slants or italicizes by: oblique
// (14 degrees unless it says) leans right, which slnt counts negative.
void AddStyleAxes(std::string_view value, std::vector<FontVariation>& variations) {
  value = Trim(value);
  if (Equal(value, "italic")) variations.push_back({OpenTypeTag("ital"), 1});
  if (!Equal(NextWord(value), "oblique")) return;
  float degrees = 14;
  const std::string_view angle = Trim(value);
  if (angle.size() > 3 && Equal(angle.substr(angle.size() - 3), "deg")) {
    const std::optional<float> number = Number(angle.substr(0, angle.size() - 3));
    if (number && *number >= -90 && *number <= 90) degrees = *number;
  }
  variations.push_back({OpenTypeTag("slnt"), -degrees});
}

}  // namespace

std::vector<FontFeature> FeaturesFromCss(const CssFontProperties& css) {
  std::vector<FontFeature> features;
  // Spaced letters keep their contextual forms; only ligatures go.
  if (css.letterSpaced)
    for (const auto& [tag, on] : kLigaturesOff)
      if (tag != OpenTypeTag("calt")) features.push_back({tag, on});
  for (std::string_view part : {css.variant, css.variantLigatures, css.variantCaps})
    if (const auto variant = VariantFeatures(part)) features.insert(features.end(), variant->begin(), variant->end());
  if (Equal(Trim(css.kerning), "none")) features.push_back({OpenTypeTag("kern"), 0});
  if (Equal(Trim(css.kerning), "normal")) features.push_back({OpenTypeTag("kern"), 1});
  if (const auto settings = FeatureSettings(css.featureSettings))
    features.insert(features.end(), settings->begin(), settings->end());
  return features;
}

std::vector<FontVariation> VariationsFromCss(const CssFontProperties& css) {
  std::vector<FontVariation> variations;
  variations.push_back({OpenTypeTag("wght"), WeightAxis(css.weight)});
  if (const auto stretch = StretchPercent(css.stretch)) variations.push_back({OpenTypeTag("wdth"), *stretch});
  if (css.size > 0) variations.push_back({OpenTypeTag("opsz"), css.size});
  AddStyleAxes(css.style, variations);
  std::string_view value = Trim(css.variationSettings);
  if (value.empty() || Equal(value, "normal")) return variations;
  std::vector<FontVariation> settings;
  const bool parsed = EachOfList(value, [&](std::string_view entry) {
    const std::optional<uint32_t> tag = QuotedTag(entry);
    if (!tag) return false;
    const std::optional<float> number = Number(NextWord(entry));
    if (!number || !Trim(entry).empty()) return false;
    settings.push_back({*tag, *number});
    return true;
  });
  if (parsed) variations.insert(variations.end(), settings.begin(), settings.end());
  return variations;
}

}  // namespace dorpane
