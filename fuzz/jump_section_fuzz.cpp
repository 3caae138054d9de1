// Fuzz target: the JUMP section reader. Every record it reads writes back and reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "zrlib/teach_file.hpp"

// Parses the input, formats the accepted records as text and parses that text again, trapping on a
// mismatch so the fuzzer reports a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<zr70::JumpRecord> records;
    const int result = zrlib::parse_jump_section(text, records);
    if (result != 0) {
        // A refusal must be exactly -1 and leave no records, not even ones read before the fault.
        if (!records.empty() || result != -1) __builtin_trap();
        return 0;
    }
    std::string written;
    zrlib::append_jump_header(written);
    for (const auto& r : records) zrlib::append_jump_record(written, r, 1);
    std::vector<zr70::JumpRecord> again;
    // Equal sizes also keep again[k] in range below.
    if (zrlib::parse_jump_section(written, again) != 0 || again.size() != records.size()) __builtin_trap();
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Compares raw bytes, so any padding counts too.
        if (std::memcmp(&again[k], &records[k], sizeof records[k]) != 0) __builtin_trap();
    }
    return 0;
}
