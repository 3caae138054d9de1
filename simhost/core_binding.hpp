// The simulator host's binding of the controller core: libmotcore.so beside the
// host's own executable, its entry points taken by their ordinals 1 to 4.
#pragma once

#include <string>

#include "core/model/core_exports.hpp"

namespace zr70::simhost {

struct CoreBinding {
    CoreEntry0 ini_sys = nullptr;  // ordinal 1
    CoreEntry0 ter_sys = nullptr;  // ordinal 2
    CoreEntry1 req_int = nullptr;  // ordinal 3
    CoreEntry1 set_arm = nullptr;  // ordinal 4
    void* handle = nullptr;
    int core_fd = -1;  // the checked file the core was loaded from, open while it is loaded
};

// The folder of the running executable (from /proc/self/exe), or "" when it
// cannot be read.
std::string executable_folder();

// Loads the core library at path and binds ordinals 1 to 4: only a regular file, not a link, that
// this user or root owns and no group or other user may write. On failure returns a negative
// code and puts the reason (or the loader's text) in *error; nothing stays loaded.
int bind_core(const std::string& path, CoreBinding* out, std::string* error);

}  // namespace zr70::simhost
