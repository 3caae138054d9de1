// The file routines' inner forms: the project name, for callers that hold the arm mutex already
// (it is recursive, so each takes it once more around its requests). Internal to the library.
#pragma once

#include <cstdint>

namespace zrlib {

// The project name: 128 bytes and a NUL into name (129 bytes); a text of at most 128 bytes out.
int32_t get_prj_nolock(int32_t arm, char* name);
int32_t set_prj_nolock(int32_t arm, const char* name);

}  // namespace zrlib
