// The simulator host's command line.
#include "simhost/host_arguments.hpp"

#include <cstring>

#include "simhost/start_token.hpp"

namespace zr70::simhost {

int32_t parse_arm_number(const char* text) {
    if (text == nullptr) return -1;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (*p < '0' || *p > '9') return -1;
    // Accumulate with a ceiling, so that a long run of digits cannot overflow
    // into a valid arm number.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 1000) value = 1000;
    }
    if (negative && value != 0) return -1;
    return value <= 15 ? static_cast<int32_t>(value) : -1;
}

int parse_host_arguments(int argc, const char* const* argv, HostArguments* out) {
    if (out == nullptr || argv == nullptr || argc != 3 || argv[1] == nullptr || argv[2] == nullptr)
        return kArgsNoToken;
    if (std::strcmp(argv[1], kSimhostStartToken) != 0) return kArgsNoToken;
    out->arm_text = argv[2];
    out->arm = parse_arm_number(argv[2]);
    return out->arm < 0 ? kArgsBadArm : kArgsOk;
}

std::string host_title(const std::string& arm_text) {
    return "ARM" + arm_text;
}

}  // namespace zr70::simhost
