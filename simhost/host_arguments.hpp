// The simulator host's command line: the start token and the arm number.
#pragma once

#include <cstdint>
#include <string>

namespace zr70::simhost {

inline constexpr const char* kIndependentStartText =
    "Independent starting of a ZR70 simulator cannot be performed.";

// What the command line asks for.
struct HostArguments {
    int32_t arm = -1;      // parsed from the second argument
    std::string arm_text;  // the second argument as given ("03")
};

// kArgsOk: args filled; kArgsNoToken: wrong count or token (the independent-
// start text applies); kArgsBadArm: the arm number is not 0 to 15.
inline constexpr int kArgsOk = 0;
inline constexpr int kArgsNoToken = -1;
inline constexpr int kArgsBadArm = -2;

// Reads argv as the host does: exactly two arguments, the first the start token.
int parse_host_arguments(int argc, const char* const* argv, HostArguments* out);

// The arm number as a decimal long: leading blanks and a sign allowed, parsing
// stops at the first non-digit. A text without digits, or a value outside 0 to
// 15 (however many digits it has), gives -1.
int32_t parse_arm_number(const char* text);

// "ARM" followed by the unparsed second argument, as the host names itself.
std::string host_title(const std::string& arm_text);

}  // namespace zr70::simhost
