// Fuzz target: the project list file reader. A list it reads writes back and reads again with the
// same name and keys; key numbers only ever become names inside the folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zrlib/file_io.hpp"
#include "zrlib/project_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zrlib::ProjectList list;
    if (zrlib::parse_project_list(text, list) != 0) return 0;
    for (int32_t key : list.keys) {
        const std::string path = zrlib::key_file_path("/folder", key);
        if (path.rfind("/folder/", 0) != 0 || path.find('/', 8) != std::string::npos) __builtin_trap();
    }
    const std::string written = zrlib::format_project_list(3.0f, {2007, 3, 8}, 7, list.name, list.keys);
    zrlib::ProjectList again;
    if (zrlib::parse_project_list(written, again) != 0) __builtin_trap();
    if (zrlib::bounded_text(again.name, sizeof again.name) !=
        zrlib::bounded_text(list.name, sizeof list.name)) {
        __builtin_trap();
    }
    if (again.keys != list.keys) __builtin_trap();
    return 0;
}
