/*
 * Looks attributes up by name on a filter node and turns their text into numbers, positions, flags
 * and enum values. The readers that take a node go through one lookup, which tells an absent
 * attribute from one written empty. No state is kept between calls, and the text handed back is a
 * view into the node or the caller's string, so it must not outlive them.
 */
#include "raster/filters/filter_attributes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster/filters/length_text.h"
#include "raster/filters/number_text.h"

using dorpane::FilterNode;

const std::string_view* Written(const FilterNode& node, std::string_view name) {
  for (const auto& [key, value] : node.attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::string_view WrittenOr(const FilterNode& node, std::string_view name,
                           std::string_view fallback) {
  const std::string_view* value = Written(node, name);
  return value ? *value : fallback;
}

std::vector<float> Numbers(std::string_view text) {
  std::vector<float> numbers;
  while (!text.empty()) {
    const char c = text.front();
    if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
      text.remove_prefix(1);
      continue;
    }
    float value = 0;
    const std::string_view rest = ReadNumber(text, value);
    // ReadNumber consuming nothing means other text stands here. The numbers already read are
    // dropped too: "1 2px" gives an empty list, not 1 and 2.
    if (rest.size() == text.size()) return {};
    numbers.push_back(value);
    text = rest;
  }
  return numbers;
}

float Number(const FilterNode& node, std::string_view name, float fallback) {
  const std::string_view* text = Written(node, name);
  if (!text) return fallback;
  const std::vector<float> numbers = Numbers(*text);
  return numbers.empty() ? fallback : numbers[0];
}

int32_t Whole(float value) {
  // NaN is the one value unequal to itself. It must be caught first, as clamp would pass it on to
  // lround, which has no defined result for it.
  if (!(value == value)) return 0;
  return int32_t(std::lround(std::clamp(value, -1e6f, 1e6f)));
}

bool ObjectBoundingBoxUnits(const FilterNode& node, std::string_view name, bool byDefault) {
  const std::string_view* units = Written(node, name);
  if (!units) return byDefault;
  return *units == "objectBoundingBox" || (*units != "userSpaceOnUse" && byDefault);
}

bool ReadCoordinate(const FilterNode& node, std::string_view name, const LengthFrame& frame,
                    float& value) {
  const std::string_view* text = Written(node, name);
  Length length;
  if (!text || !ReadLength(*text, length)) return false;
  // In bounding-box units with origin 10 and side 200, 25% gives 10 + 0.25 * 200 = 60. In user
  // space with a viewport side of 400 it gives 100, and no origin is added.
  float number = length.value;
  if (length.unit == LengthUnit::Percent) {
    number /= 100.f;
    if (!frame.boundingBoxUnits) {
      value = number * frame.viewportSide;
      return true;
    }
  } else if (length.unit == LengthUnit::Em) {
    number *= frame.fontSize;
  } else if (length.unit == LengthUnit::Ex) {
    number = number * frame.fontSize / 2.f;
  }
  value = frame.boundingBoxUnits ? frame.origin + number * frame.side : number;
  return true;
}

bool BlendModeNamed(std::string_view name, BlendMode& mode) {
  static const std::pair<const char*, BlendMode> modes[] = {
      {"normal", BlendMode::Normal}, {"multiply", BlendMode::Multiply},
      {"screen", BlendMode::Screen}, {"overlay", BlendMode::Overlay},
      {"darken", BlendMode::Darken}, {"lighten", BlendMode::Lighten},
      {"color-dodge", BlendMode::ColorDodge}, {"color-burn", BlendMode::ColorBurn},
      {"hard-light", BlendMode::HardLight}, {"soft-light", BlendMode::SoftLight},
      {"difference", BlendMode::Difference}, {"exclusion", BlendMode::Exclusion},
      {"hue", BlendMode::Hue}, {"saturation", BlendMode::Saturation},
      {"color", BlendMode::Color}, {"luminosity", BlendMode::Luminosity}};
  // The match is exact, case included; on no match `mode` keeps the caller's value.
  for (const auto& [text, value] : modes) {
    if (name == text) {
      mode = value;
      return true;
    }
  }
  return false;
}

// Lenient, so that what follows the reference (a filter function) does not
// keep it from applying: the text between "url(" and the first
// ')', quotes and spaces trimmed, must start with '#'.
std::string_view UrlReference(std::string_view property) {
  const size_t open = property.find("url(");
  const size_t close = property.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return {};
  }
  // "url(" holds no ')', so once close is not before open it is at least open + 4 and this length
  // cannot wrap below zero.
  std::string_view id = property.substr(open + 4, close - open - 4);
  const auto trimmed = [](char c) { return c == ' ' || c == '\'' || c == '"'; };
  while (!id.empty() && trimmed(id.front())) id.remove_prefix(1);
  while (!id.empty() && trimmed(id.back())) id.remove_suffix(1);
  if (id.empty() || id.front() != '#') return {};
  return id.substr(1);
}
