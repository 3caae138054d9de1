// Text and file helpers of the library's file formats: lines with CR LF or LF ends, the comma
// field splitter, locale-free numbers, and files that are replaced only by a complete new copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/error_codes.hpp"
#include "platform/replacing_file.hpp"

namespace zrlib {

// Result codes of the file readers and writers (core/model/error_codes.hpp): a file that cannot be
// opened, read or used, a failed write, no memory, and an angle of a teaching file out of range.
inline constexpr int kFileOk = 0;
using zr70::kErrAngleRange;
using zr70::kErrFile;
using zr70::kErrFileWrite;
using zr70::kErrLibraryMemory;

// Lines are written with the platform's line break of the files' home system.
inline constexpr std::string_view kLineBreak = "\r\n";

// ---------------------------------------------------------------------------------------------
// Lines

// One line of a text: its bytes without the line break ("\n", or "\r\n"), and whether a line
// break ended it (the last line of a file may have none).
struct TextLine {
    std::string_view text;
    bool had_break = false;
};

// Walks the lines of a text. A text "a\nb" has two lines, "a\n" one, and "" none, so a final line
// break does not make an empty line; a blank line inside the text is a line.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : rest_(text) {}
    std::optional<TextLine> next();

  private:
    std::string_view rest_;
};

// ---------------------------------------------------------------------------------------------
// Fields

// Position of the field splitter within one line; each reading keeps its own.
struct CsvCursor {
    explicit CsvCursor(std::string_view line) : rest(line) {}
    std::string_view rest;
    bool done = false;
};

// The next field: it ends at the delimiter, at a CR, at a LF or at the end of the text, and the
// next call starts behind the character that ended it. An empty field between two delimiters is an
// empty text; nullopt when nothing of the line is left.
std::optional<std::string_view> next_csv_field(CsvCursor& cursor, char delimiter = ',');

// A hexadecimal field read from its last character to its first: a hexadecimal digit (either case)
// adds its value times the place value and moves the place on by 16; any other character is
// skipped. An empty text gives 0. Digits beyond the eighth wrap within 32 bits.
uint32_t parse_hex_text(std::string_view text);

// Strict locale-free numbers of a field: blanks and tabs around the number are allowed, a leading
// '+' too, nothing else. An empty (or all-blank) field is `empty_value`. false for text that is not
// a number, a value out of the type's range, or (for reals) a value that is not finite.
bool parse_int_field(std::string_view text, int32_t& out, int32_t empty_value = 0);
bool parse_real_field(std::string_view text, double& out, double empty_value = 0.0);
bool parse_float_field(std::string_view text, float& out);

// The leading integer of a text as a C reader takes it: blanks, a sign and the digits that follow,
// anything behind them ignored; a text without digits gives 0. false only when the digits do not
// fit 32 bits.
bool parse_leading_int(std::string_view text, int32_t& out);

// ---------------------------------------------------------------------------------------------
// Locale-free formatting

void append_int(std::string& out, int32_t value);                 // "%d"
void append_hex(std::string& out, uint32_t value);                // "%x"
void append_fixed(std::string& out, double value, int decimals);  // "%.Nf"

// A text field of `width` bytes: the bytes up to its first NUL, at most `width` of them.
std::string_view bounded_text(const char* field, std::size_t width);

// ---------------------------------------------------------------------------------------------
// Files

// No teaching-data or project list file of a valid project comes near this size.
inline constexpr std::size_t kTextFileMax = std::size_t{64} << 20;  // 64 MiB

// Reads a whole regular file of at most max_bytes: 0, -1 when it cannot be opened or read, is not
// a regular file (a FIFO, a device or a folder, which are never waited on) or is larger, -6 when
// there is no memory for it.
int read_file_bytes(const std::string& path, std::string& out, std::size_t max_bytes = kTextFileMax);

// Opens a file for reading without ever blocking in the open (a FIFO without a writer) and
// without taking a terminal: the descriptor of a regular file, or -1 (anything else is closed).
int open_regular_for_reading(const char* path);

using zr70::platform::ReplacingFile;

// The whole of `bytes` as the new content of `path`: 0, or -1 with the old file unchanged.
int replace_file(const std::string& path, std::string_view bytes, unsigned mode = 0666);

}  // namespace zrlib
