// Fuzz target: the control file reader. An image it takes encodes back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zrlib/control_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zr70::Prm prm;
    std::memset(&prm, 0x5a, sizeof prm);
    const zr70::Prm before = prm;
    int32_t count = -1;
    if (zrlib::decode_control_file(data, size, prm, &count) != 0) {
        if (std::memcmp(&prm, &before, sizeof prm) != 0) __builtin_trap();  // untouched on failure
        if (count < 0 || count > 720) __builtin_trap();
        return 0;
    }
    uint8_t image[zrlib::kControlFileSize];
    zrlib::encode_control_file(prm, "fuzz", image);
    zr70::Prm again;
    if (zrlib::decode_control_file(image, sizeof image, again) != 0) __builtin_trap();
    if (std::memcmp(&again, &prm, sizeof prm) != 0) __builtin_trap();
    if (std::memcmp(image + 54, data + 54, 720) != 0) __builtin_trap();
    return 0;
}
