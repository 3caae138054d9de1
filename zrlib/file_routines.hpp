// The file routines' inner forms: the teaching-data writer and reader, the JUMP section and the
// project name, for callers that hold the arm mutex already (it is recursive, so each takes it once
// more around its requests). Internal to the library.
#pragma once

#include <cstdint>

namespace zrlib {

// The JUMP section of the current key appended to the file at path; nothing when the key has no
// records.
int32_t write_jump_section(int32_t arm, const char* path);
// The JUMP section of the file at path sent for key (0: the active key).
int32_t read_jump_section(int32_t arm, int32_t key, const char* path);

// The project name: 128 bytes and a NUL into name (129 bytes); a text of at most 128 bytes out.
int32_t get_prj_nolock(int32_t arm, char* name);
int32_t set_prj_nolock(int32_t arm, const char* name);

}  // namespace zrlib
