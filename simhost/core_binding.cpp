// Loading the controller core and binding its entry points by ordinal.
#include "simhost/core_binding.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace zr70::simhost {

namespace {

const char* export_name(int ordinal) {
    for (const CoreExport& e : kCoreExports)
        if (e.ordinal == ordinal) return e.name;
    return nullptr;
}

void* bind_ordinal(void* handle, int ordinal, std::string* error) {
    const char* name = export_name(ordinal);
    if (name == nullptr) {
        *error = "no core export has ordinal " + std::to_string(ordinal);
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        const char* text = dlerror();
        *error = text != nullptr ? text : std::string("missing core export ") + name;
    }
    return address;
}

}  // namespace

std::string executable_folder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return {};
    if (slash == path) return "/";
    *slash = '\0';
    return path;
}

int bind_core(const std::string& path, CoreBinding* out, std::string* error) {
    if (out == nullptr || error == nullptr) return -1;
    *out = CoreBinding{};
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        *error = text != nullptr ? text : "cannot load " + path;
        return -1;
    }
    CoreBinding b;
    b.handle = handle;
    void* entries[4] = {};
    for (int ordinal = 1; ordinal <= 4; ++ordinal) {
        entries[ordinal - 1] = bind_ordinal(handle, ordinal, error);
        if (entries[ordinal - 1] == nullptr) {
            dlclose(handle);
            return -1;
        }
    }
    b.ini_sys = reinterpret_cast<CoreEntry0>(entries[0]);
    b.ter_sys = reinterpret_cast<CoreEntry0>(entries[1]);
    b.req_int = reinterpret_cast<CoreEntry1>(entries[2]);
    b.set_arm = reinterpret_cast<CoreEntry1>(entries[3]);
    *out = b;
    return 0;
}

}  // namespace zr70::simhost
