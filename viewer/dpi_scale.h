// Sizes given at 96 DPI, scaled to a window's DPI. Integer only and
// truncating, so both deliverables agree; at 96 DPI every size is itself.
#pragma once

#include <cstdint>

constexpr int32_t kBaseDpi = 96;

constexpr int32_t ScaleForDpi(int32_t value, int32_t dpi) { return value * dpi / kBaseDpi; }
