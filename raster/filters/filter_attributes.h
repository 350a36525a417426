// The attribute text of a filter's elements as the engine needs it: numbers
// and number lists, lengths with their units resolved in the filter's user
// space or its bounding box, units keywords, blend mode names and the
// filter property's url(#id). Platform-free; nothing here draws.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lunasvg_hooks/filter_hooks.h"
#include "raster/filters/combine.h"

// The value of the first attribute of that name, or null.
const std::string_view* Written(const dorpane::FilterNode& node, std::string_view name);
std::string_view WrittenOr(const dorpane::FilterNode& node, std::string_view name,
                           std::string_view fallback);

// Numbers separated by white space and/or commas; none when anything else
// is written among them ("2px", "20%"), since a browser then takes the
// attribute as not written at all.
std::vector<float> Numbers(std::string_view text);

// The attribute's first number, or the fallback where it is not written or
// is not a list of numbers.
float Number(const dorpane::FilterNode& node, std::string_view name, float fallback);

// A whole number, rounded; drawings may write any number, so it is bounded
// to a million either way (the budget refuses what large values would cost);
// not a number is 0.
int32_t Whole(float value);

// filterUnits or primitiveUnits: objectBoundingBox, userSpaceOnUse, or the
// default for anything else.
bool ObjectBoundingBoxUnits(const dorpane::FilterNode& node, std::string_view name, bool byDefault);

// What a region's length is measured against. In bounding-box units a
// number (or a length in any unit but %) is a fraction of `side`, offset by
// `origin` for a position, and a percentage a hundredth of that; in user
// space a percentage is of `viewportSide`, em and ex of the font size.
struct LengthFrame {
  bool boundingBoxUnits = false;
  float origin = 0;
  float side = 0;
  float viewportSide = 0;
  float fontSize = 0;
};

// False when the attribute is not written or is not a length.
bool ReadCoordinate(const dorpane::FilterNode& node, std::string_view name,
                    const LengthFrame& frame, float& value);

// The blend modes by their CSS names, for feBlend and mix-blend-mode alike.
bool BlendModeNamed(std::string_view name, BlendMode& mode);

// The id a filter property names (url(#id), quoted or not); empty for none.
std::string_view UrlReference(std::string_view property);
