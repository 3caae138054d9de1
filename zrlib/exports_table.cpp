// Ordinal binding of the arm library: the viewer binds routines by ordinal,
// so the library answers for each ordinal its name and its address.
#include "zrlib/exports_table.hpp"

#include <dlfcn.h>

#include "zrlib/zrlib.h"

namespace zrlib {
namespace {

struct OwnImage {
    void* handle = nullptr;
    const void* base = nullptr;
};

// The library's own handle, so that a lookup never finds a routine of the
// same name in the executable or another library.
const OwnImage& own_image() {
    static const OwnImage image = [] {
        OwnImage result;
        Dl_info info{};
        if (dladdr(static_cast<const void*>(kExportTable), &info) != 0 && info.dli_fname != nullptr) {
            result.handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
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
    if (image.handle == nullptr) return nullptr;
    void* address = dlsym(image.handle, entry->name);
    if (address == nullptr) return nullptr;
    // A routine not built into this library may still be found in one of its
    // dependencies; only the library's own definition counts.
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fbase != image.base) return nullptr;
    return address;
}
