// Error texts of the arm library: the lookup behind zr_err_mes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zrlib {

struct ErrorText {
    int32_t code;
    const char* text;
};

inline constexpr std::size_t kErrorTextCount = 211;
inline constexpr std::size_t kLongestErrorText = 94;

// The text of an ArmErrorCode, or nullptr for a code without one.
const char* find_error_text(int32_t code) noexcept;

}  // namespace zrlib
