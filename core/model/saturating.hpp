// Conversions of velocities and counts to integers that saturate instead of
// overflowing; a non-finite value converts to 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zr70 {

// Truncation toward zero, cut to the int32 range.
inline int32_t saturating_trunc(double v) {
    if (!std::isfinite(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (v <= lo) return std::numeric_limits<int32_t>::min();
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace zr70
