// The control file of the parameter routines: the parameter file's format (magic, 52 header
// bytes, the 180 prm entries), with the first 13 characters of the caller's path in the header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/model/parameters.hpp"
#include "core/model/records.hpp"

namespace zrlib {

inline constexpr int kControlFileSize = zr70::kParamFileSize;  // 774
inline constexpr int kControlPathBytes = 13;                   // header bytes 2 to 14

// The file's bytes: the parameter file's image of prm, then bytes 2 to 14 the first 13 bytes of
// `path_text` (zeros behind a shorter text), bytes 15 to 53 zero.
void encode_control_file(const zr70::Prm& prm, const char* path_text, uint8_t (&out)[kControlFileSize]);

// Reads prm from a file image: 0, or -1 for a short image (54 header bytes, then 720 body bytes),
// a wrong magic or an entry that is not finite; `out` is untouched then. `last_count` (when given)
// receives what the failure message reports: the bytes of the last read, 54 for the header and up
// to 720 for the body.
int decode_control_file(const uint8_t* data, std::size_t size, zr70::Prm& out, int32_t* last_count = nullptr);

// Reads a control file into `out` without printing: 0, or -1 (`out` then as it was) for a path
// that is not a regular file (a FIFO or a device is refused without waiting), a file of another
// size than 774 bytes, a wrong magic or an entry that is not finite. `last_count` receives the
// count the failure message reports: 0 when the file did not open, 54 for the header, the body's
// bytes up to 720, and 721 for a file longer than the format.
int read_control_image(const char* path, zr70::Prm& out, int32_t* last_count);

// The message of a failed read: "Can't read \"<path>\". <count>\n" to `messages`.
void print_read_failure(const char* path, int32_t count, std::FILE* messages = stderr);

// Reads a control file into `out` (left as it was on failure): 0, or -1 after printing
// "Can't read \"<path>\". <count>\n" to `messages` (the count 0 when the file did not open).
int read_control_file(const char* path, zr70::Prm& out, std::FILE* messages = stderr);

// Writes a control file with owner read and write permission, through a temporary file that
// replaces the old one only when complete: 0, or -1 after printing
// "Can't write \"<path>\". <count>\n" to `messages`.
int write_control_file(const char* path, const zr70::Prm& prm, std::FILE* messages = stderr);

// The library's entry for both: mode 'R' or 'r' reads into `buffer`, 'W' or 'w' writes it; any
// other mode does nothing and gives 0.
int control_file_io(zr70::Prm& buffer, const char* path, int mode, std::FILE* messages = stderr);

}  // namespace zrlib
