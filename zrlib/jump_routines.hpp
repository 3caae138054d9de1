// The JUMP-record requests for library code that already holds the arm mutex
// (the JUMP sections of the teaching-data file). The arm mutex is recursive,
// so these run the same requests as zr_jmp_set and zr_set_jmp.
#pragma once

#include <cstdint>

#include "core/runtime/records.hpp"

namespace zrlib {

// The key's JUMP record at index (0 the newest) into out when the result word
// is 0; returns the result word (or -20, -5, -4).
int32_t jmp_set_nolock(int32_t arm, int32_t key, int32_t index, zr70::JumpRecord* out);

// Stores the record for the key under the number in its first word (number is
// sent beside it); returns the result word (or -20, -5, -4).
int32_t set_jmp_nolock(int32_t arm, int32_t key, int32_t number, const zr70::JumpRecord* in);

}  // namespace zrlib
