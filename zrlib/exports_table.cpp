// Ordinal binding of the arm library: the viewer binds routines by ordinal,
// so the library answers for each ordinal its name and its address.
#include "zrlib/exports_table.hpp"

#include <dlfcn.h>

#include "zrlib/zrlib.h"

namespace zrlib {
namespace {

struct OwnImage {
    const char* file = nullptr;
    const void* base = nullptr;
};

// Where this library is loaded. Lookups go through its own handle, so that a
// routine of the same name in the executable or another library is never
// taken for one of ours.
const OwnImage& own_image() {
    static const OwnImage image = [] {
        OwnImage result;
        Dl_info info{};
        if (dladdr(static_cast<const void*>(kExportTable), &info) != 0) {
            result.file = info.dli_fname;
            result.base = info.dli_fbase;
        }
        return result;
    }();
    return image;
}

}  // namespace
}  // namespace zrlib

extern "C" const char* zrlib_name_by_ordinal(int32_t ordinal) {
    const zrlib::ExportEntry* entry = zrlib::find_export(ordinal);
    return entry != nullptr ? entry->name : nullptr;
}

extern "C" void* zrlib_proc_by_ordinal(int32_t ordinal) {
    const zrlib::ExportEntry* entry = zrlib::find_export(ordinal);
    if (entry == nullptr) return nullptr;
    const zrlib::OwnImage& image = zrlib::own_image();
    if (image.file == nullptr) return nullptr;
    // The library is loaded while its code runs, so this only borrows a
    // reference to it, given back at once to leave a client's dlclose intact.
    void* handle = dlopen(image.file, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    void* address = dlsym(handle, entry->name);
    dlclose(handle);
    if (address == nullptr) return nullptr;
    // A routine not built into this library may still be found in one of its
    // dependencies; only the library's own definition counts.
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fbase != image.base) return nullptr;
    return address;
}
