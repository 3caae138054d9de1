// Binding of the demonstration script's routines by export name.
#include "sample/democlient/arm_routines.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace zr70::demo {
namespace {

constexpr char kLibraryFile[] = "libzrlib.so";

// The library beside the program first, so that a build's programs use their
// own library; then the loader's search path.
void* load_arm_library() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / kLibraryFile;
        if (std::filesystem::exists(beside, ec)) {
            if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        }
    }
    return dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void* ResolveFromArmLibrary(const char* name, std::string* error) {
    static std::once_flag once;
    static void* handle = nullptr;
    std::call_once(once, [] { handle = load_arm_library(); });
    if (handle == nullptr) {
        if (error) *error = std::string("File not found: ") + kLibraryFile;
        return nullptr;
    }
    void* address = dlsym(handle, name);
    if (address == nullptr && error) {
        *error = std::string("Can't find entry point ") + name + " in " + kLibraryFile;
    }
    return address;
}

void* RoutineBinding::Get(Routine routine) {
    void*& address = addresses_[static_cast<size_t>(routine)];
    if (address != nullptr) return address;
    std::string why;
    address = resolver_ ? resolver_(RoutineName(routine), &why) : nullptr;
    if (address == nullptr) {
        error_ = why.empty() ? std::string("Can't find entry point ") + RoutineName(routine) : why;
    }
    return address;
}

}  // namespace zr70::demo
