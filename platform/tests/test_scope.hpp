// Gives each test process a scope of its own, so tests run side by side
// without meeting each other's named objects.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zr70::platform::testing {

inline std::string use_unique_scope(const char* tag = "") {
    const std::string scope = "t" + std::to_string(getpid()) + "x" + tag;
    setenv("ZR70_IPC_SCOPE", scope.c_str(), 1);
    return scope;
}

}  // namespace zr70::platform::testing
