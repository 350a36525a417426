// The entry points of filter_hooks.h: the library's layer in, the engine's
// picture out, and the engine's work counted in the document's units.
// Built into lunasvg (see sources.cmake), yet with no header of it.
#include "lunasvg_hooks/filter_hooks.h"

#include <algorithm>

#include "raster/filters/filter_attributes.h"
#include "raster/filters/filter_functions.h"
#include "raster/filters/filter_reading.h"
#include "raster/filters/layer_pixels.h"
#include "raster/filters/user_space.h"

namespace dorpane {
namespace {

// The engine counts pixel operations (each primitive a few per pixel of its
// region, sized so that a unit costs about the time it does elsewhere); the
// document's budget counts them in units of this many, as it counts covered
// pixels. With no budget (tools that render the library alone) a filter may
// spend up to 8192 x 8192 pixels times 256.
constexpr uint64_t kPixelOperationsPerUnit = 16;
constexpr uint64_t kWorkWithoutBudget = uint64_t(1) << 34;

// Runs the engine with what the document has left; reports what it spent.
template <typename Run>
WorkOutcome RunCounted(const WorkBudget& document, Run run) {
  const uint64_t allowance =
      document.limited ? document.unitsLeft * kPixelOperationsPerUnit : kWorkWithoutBudget;
  FilterBudget budget = {allowance, document.cancel};
  const bool done = run(budget);
  const uint64_t spent = allowance - budget.remaining;
  return {(spent + kPixelOperationsPerUnit - 1) / kPixelOperationsPerUnit, !done};
}

// The region's device pixels inside the layer; empty when they miss it.
PixelRect RegionInLayer(const FilterSpace& space, const HookRect& region, const LayerPixels& layer) {
  PixelRect pixels = DevicePixels(space.matrix, region, layer.x, layer.y);
  pixels.left = std::max(pixels.left, 0);
  pixels.top = std::max(pixels.top, 0);
  pixels.right = std::min(pixels.right, layer.width);
  pixels.bottom = std::min(pixels.bottom, layer.height);
  return pixels;
}

// The layer filtered in place by `filter` over `region` (user space);
// drawn tells whether the filtered picture replaced it.
WorkOutcome Filtered(const FilterNode& filter, const HookRect& region, const FilterRequest& request,
                     const WorkBudget& document, bool& drawn) {
  drawn = false;
  const PixelRect pixels = RegionInLayer(request.space, region, request.layer);
  if (pixels.right <= pixels.left || pixels.bottom <= pixels.top) {
    ClearLayer(request.layer);
    return {};
  }
  const PixelRect device = {pixels.left + request.layer.x, pixels.top + request.layer.y,
                            pixels.right + request.layer.x, pixels.bottom + request.layer.y};
  std::vector<FilterPrimitive> primitives;
  if (!ReadPrimitives(filter, request.space, region, device, request.drawPicture, primitives)) {
    return {};
  }
  if (primitives.empty()) {
    ClearLayer(request.layer);
    return {};
  }
  FilterImage result;
  const WorkOutcome outcome = RunCounted(document, [&](FilterBudget& budget) {
    return RunFilter(ReadLayer(request.layer, pixels), primitives, budget, result);
  });
  if (outcome.budgetSpent) return outcome;
  ClearLayer(request.layer);
  WriteLayer(request.layer, pixels, result);
  drawn = true;
  return outcome;
}

// The <filter> the request names, over its region; false when it left the
// layer with no filtered picture (cleared, or as it was).
bool ApplyFilterElement(const FilterRequest& request, WorkOutcome& outcome, HookRect& written) {
  HookRect region;
  if (!request.filter || !ReadFilterRegion(*request.filter, request.space, region)) {
    ClearLayer(request.layer);
    return false;
  }
  bool drawn = false;
  outcome = Filtered(*request.filter, region, request, request.budget, drawn);
  if (drawn) written = region;
  return drawn;
}

// Filter functions have no region: they work on the whole layer, which the
// library sized by FilterEffectRegion.
void ApplyFunctions(const FilterRequest& request, const FilterFunctionList& list,
                    WorkOutcome& outcome, HookRect& written) {
  WorkBudget budget = request.budget;
  budget.unitsLeft -= std::min(budget.unitsLeft, outcome.unitsSpent);
  const HookRect region =
      MapRect(PixelToUser(request.space.matrix, request.layer.x, request.layer.y),
              {0, 0, float(request.layer.width), float(request.layer.height)});
  FilterNode filter;
  filter.name = "filter";
  filter.children = list.primitives;
  bool drawn = false;
  const WorkOutcome spent = Filtered(filter, region, request, budget, drawn);
  outcome.unitsSpent += spent.unitsSpent;
  outcome.budgetSpent = spent.budgetSpent;
  written = drawn ? region : HookRect{};
}

}  // namespace

std::string_view FilterReference(std::string_view property) { return UrlReference(property); }

bool FilterEffectRegion(std::string_view property, const FilterNode* filter,
                        const FilterSpace& space, HookRect& region) {
  FilterFunctionList list;
  if (ReadFilterFunctions(property, space.fontSize, {}, nullptr, list) != FunctionsRead::kFunctions) {
    return filter && ReadFilterRegion(*filter, space, region);
  }
  if (!list.url.empty() && !(filter && ReadFilterRegion(*filter, space, region))) return false;
  region.x -= list.reachX;
  region.y -= list.reachY;
  region.width += 2 * list.reachX;
  region.height += 2 * list.reachY;
  return true;
}

WorkOutcome ApplyFilterEffect(const FilterRequest& request, HookRect& written) {
  written = {};
  FilterFunctionList list;
  const FunctionsRead read = ReadFilterFunctions(request.property, request.space.fontSize,
                                                 request.currentColor, request.readColor, list);
  if (read == FunctionsRead::kInvalid) return {};
  WorkOutcome outcome;
  if (read == FunctionsRead::kNone) {
    if (request.filter || request.property.find("url(") != std::string_view::npos) {
      ApplyFilterElement(request, outcome, written);
    }
    return outcome;
  }
  if (!list.url.empty() && !ApplyFilterElement(request, outcome, written)) return outcome;
  if (!outcome.budgetSpent) ApplyFunctions(request, list, outcome, written);
  return outcome;
}

bool IsBlendMode(std::string_view name) {
  ::BlendMode mode;
  return BlendModeNamed(name, mode);
}

WorkOutcome BlendLayer(std::string_view mode, const LayerPixels& layer, const LayerPixels& target,
                       float opacity, const WorkBudget& budget) {
  ::BlendMode blendMode = ::BlendMode::Normal;
  BlendModeNamed(mode, blendMode);
  const int32_t left = std::max(layer.x, target.x);
  const int32_t top = std::max(layer.y, target.y);
  const int32_t right = std::min(layer.x + layer.width, target.x + target.width);
  const int32_t bottom = std::min(layer.y + layer.height, target.y + target.height);
  if (right <= left || bottom <= top) return {};
  FilterImage source = ReadLayer(
      layer, {left - layer.x, top - layer.y, right - layer.x, bottom - layer.y});
  const uint32_t alpha = uint32_t(std::clamp(opacity, 0.f, 1.f) * 255.f + 0.5f);
  for (uint8_t& channel : source.pixels) channel = uint8_t((channel * alpha + 127) / 255);
  const PixelRect area = {left - target.x, top - target.y, right - target.x, bottom - target.y};
  FilterImage blended;
  const WorkOutcome outcome = RunCounted(budget, [&](FilterBudget& engine) {
    return BlendImages(source, ReadLayer(target, area), blendMode, blended, engine);
  });
  if (!outcome.budgetSpent) WriteLayer(target, area, blended);
  return outcome;
}

}  // namespace dorpane
