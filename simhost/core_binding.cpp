// Loading the controller core and binding its entry points by ordinal.
#include "simhost/core_binding.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/trusted_file.hpp"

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
    // The core runs with the host's rights: it is loaded only from a file opened once without
    // following a link and owned by this user or root, writable by no one else, and the loader
    // takes that very file through its descriptor.
    platform::FileDescriptor file = platform::open_in_place(AT_FDCWD, path);
    const char* why = file.valid() ? platform::untrusted_file(file.get()) : "cannot be opened";
    if (why != nullptr) {
        *error = "\"" + path + "\" " + why;
        return -1;
    }
    void* handle = dlopen(platform::descriptor_path(file.get()).c_str(), RTLD_NOW | RTLD_LOCAL);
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
    // Open for as long as the core stays loaded: the loader knows the core by the descriptor's
    // name, which must not come to name another file.
    b.core_fd = file.release();
    b.ini_sys = reinterpret_cast<CoreEntry0>(entries[0]);
    b.ter_sys = reinterpret_cast<CoreEntry0>(entries[1]);
    b.req_int = reinterpret_cast<CoreEntry1>(entries[2]);
    b.set_arm = reinterpret_cast<CoreEntry1>(entries[3]);
    *out = b;
    return 0;
}

}  // namespace zr70::simhost
