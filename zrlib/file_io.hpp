// Text and file helpers of the library's file formats: lines with CR LF or LF ends, the comma
// field splitter, locale-free numbers, and files that are replaced only by a complete new copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrlib {

// Result codes of the file readers and writers.
inline constexpr int kFileOk = 0;
inline constexpr int kErrFile = -1;        // "-1 The specified file does not exist"
inline constexpr int kErrNoMemory = -6;    // "-6 Memory allocation failure"
inline constexpr int kErrAngleRange = -8;  // "-8 A specified degree of Teaching data is out of range"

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

// Reads a whole file: 0, -1 when it cannot be opened or read, -6 when there is no memory for it.
int read_file_bytes(const std::string& path, std::string& out);

// A file written through a temporary file in the same folder that replaces the target only on
// commit, so a failed or abandoned save leaves the old file as it was.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();  // abandons an uncommitted file

    // Creates the temporary file beside `path` with the permission bits `mode` (less the umask).
    // 0, or -1 when it cannot be created.
    int open(const std::string& path, unsigned mode = 0666);
    // Appends all of `bytes`: 0, or -1 (commit then fails and abandons the file).
    int write(std::string_view bytes);
    // Bytes the last write put into the file, for the failure messages of the control file.
    int64_t last_count() const { return last_count_; }
    // Flushes the file to disk and renames it over the target: 0 or -1.
    int commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();

  private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
    int64_t last_count_ = 0;
};

// The whole of `bytes` as the new content of `path`: 0, or -1 with the old file unchanged.
int replace_file(const std::string& path, std::string_view bytes, unsigned mode = 0666);

}  // namespace zrlib
