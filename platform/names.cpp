// Scoped names of the arm's machine-wide objects.
#include "platform/names.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/errors.hpp"

namespace zr70::platform {

bool valid_scope(const std::string& text) {
    if (text.size() > static_cast<size_t>(kMaxScopeLength)) return false;
    for (char c : text) {
        // Explicit ASCII ranges keep the test independent of the locale; '/' is refused, and so is
        // '.', which scoped_name uses as its separator.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int ipc_scope(std::string* out) {
    if (out == nullptr) return kErrArgument;
    out->clear();
    const char* value = std::getenv(kScopeVariable);
    if (value == nullptr) return kOk;
    std::string scope(value);
    if (!valid_scope(scope)) return kErrScope;
    *out = std::move(scope);
    return kOk;
}

int scoped_name(const char* base, std::string* out) {
    if (base == nullptr || out == nullptr) return kErrArgument;
    std::string scope;
    const int rc = ipc_scope(&scope);
    if (rc != kOk) {
        // A bad scope is an error with an empty name, not a fall back to the unscoped name, which
        // would reach another set of arms.
        out->clear();
        return rc;
    }
    *out = base;
    if (!scope.empty()) {
        *out += '.';
        *out += scope;
    }
    return kOk;
}

// The range check is on arm, while number is what gets printed; the two differ only for the mutex
// name.
static int arm_name(const char* format, int number, int arm, std::string* out) {
    if (out == nullptr) return kErrArgument;
    if (arm < 0 || arm >= kArmCount) {
        out->clear();
        return kErrArgument;
    }
    char base[32];
    // With arm at most 15 the longest result, "ArmMutex-14", takes 12 bytes with its terminator.
    std::snprintf(base, sizeof base, format, number);
    return scoped_name(base, out);
}

int block_name(int arm, std::string* out) {
    return arm_name("Kinema%02d", arm, arm, out);
}

int arm_mutex_name(int arm, std::string* out) {
    // Clearing the lowest bit pairs the arms: 2 and 3 both give "ArmMutex-02".
    return arm_name("ArmMutex-%02d", arm & ~1, arm, out);
}

int host_channel_name(int arm, std::string* out) {
    return arm_name("ZR70ARM%d", arm, arm, out);
}

}  // namespace zr70::platform
