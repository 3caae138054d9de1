// The check of the numbers a caller hands to a request routine: a float that is not finite (NaN,
// +inf or -inf) is refused before the arm mutex is taken and before any request word is written,
// so that it never reaches the core.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/model/error_codes.hpp"

namespace zrlib {

// What a routine returns for an argument that is not finite.
using zr70::kErrNotFinite;

inline bool all_finite(const float* values, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!std::isfinite(values[k])) return false;
    return true;
}

inline bool all_finite(std::initializer_list<float> values) {
    return all_finite(values.begin(), values.size());
}

}  // namespace zrlib
