// Text and file helpers of the library's file formats.
#include "zrlib/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace zrlib {

// ---------------------------------------------------------------------------------------------
// Lines and fields

std::optional<TextLine> LineCursor::next() {
    // An empty rest_ is the only end mark, so a text that ends in a line break yields nothing
    // after that break.
    if (rest_.empty()) return std::nullopt;
    TextLine line;
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) {
        line.text = rest_;
        rest_ = {};
    } else {
        line.text = rest_.substr(0, end);
        line.had_break = true;
        rest_.remove_prefix(end + 1);
    }
    // A CR LF file read on this platform keeps its CR; it belongs to the line break.
    if (line.had_break && !line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    return line;
}

// The view returned points into the caller's line, which must outlive it. With ',' the line "a,,b"
// gives "a", "" and "b", while "a," gives only "a", because nothing is left behind the last
// delimiter.
std::optional<std::string_view> next_csv_field(CsvCursor& cursor, char delimiter) {
    if (cursor.done || cursor.rest.empty()) {
        cursor.done = true;
        return std::nullopt;
    }
    std::size_t n = 0;
    const std::size_t size = cursor.rest.size();
    while (n < size) {
        const char c = cursor.rest[n];
        if (c == delimiter || c == '\r' || c == '\n') break;
        ++n;
    }
    const std::string_view field = cursor.rest.substr(0, n);
    // The ending character is skipped along with the field, but at the end of the text there is
    // none, and removing n + 1 would run past the view. One character goes per call, so the LF of
    // a CR LF ends an empty field of its own.
    cursor.rest.remove_prefix(n < size ? n + 1 : n);
    return field;
}

uint32_t parse_hex_text(std::string_view text) {
    static constexpr std::string_view kLower = "0123456789abcdef";
    static constexpr std::string_view kUpper = "0123456789ABCDEF";
    uint32_t value = 0;
    uint32_t place = 1;
    // Testing k before the decrement lets the unsigned index reach 0 without wrapping. "1A" adds
    // 10 * 1, then 1 * 16, and gives 26.
    for (std::size_t k = text.size(); k-- > 0;) {
        std::size_t digit = kLower.find(text[k]);
        if (digit == std::string_view::npos) digit = kUpper.find(text[k]);
        // The place stays where it is for a skipped character, so "1-F" reads as 1F, which is 31.
        if (digit == std::string_view::npos) continue;
        value += static_cast<uint32_t>(digit) * place;
        // After eight digits the place wraps to 0, so digits further left add nothing.
        place *= 16;
    }
    return value;
}

namespace {

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A leading '+' is taken as C readers take it; from_chars alone refuses it.
std::string_view drop_plus(std::string_view text) {
    // A lone "+" and a doubled sign keep their plus so that from_chars refuses them; without the
    // test "+-5" would pass as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

}  // namespace

bool parse_int_field(std::string_view text, int32_t& out, int32_t empty_value) {
    text = trim_blanks(text);
    if (text.empty()) {
        out = empty_value;
        return true;
    }
    text = drop_plus(text);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars succeeds on the leading number of "12x", so the end pointer must also reach the
    // end of the text. On failure out keeps its old value.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parse_real_field(std::string_view text, double& out, double empty_value) {
    text = trim_blanks(text);
    if (text.empty()) {
        out = empty_value;
        return true;
    }
    text = drop_plus(text);
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as valid input, hence the separate finite test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool parse_float_field(std::string_view text, float& out) {
    double value = 0.0;
    // A blank field becomes 0 through the default empty value.
    if (!parse_real_field(text, value)) return false;
    const float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed)) return false;  // finite as a double, beyond a float's range
    out = narrowed;
    return true;
}

bool parse_leading_int(std::string_view text, int32_t& out) {
    std::size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r' || text[k] == '\n' ||
                               text[k] == '\v' || text[k] == '\f')) {
        ++k;
    }
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
    int64_t value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        value = value * 10 + (text[k] - '0');
        // The bound is 2147483648, the magnitude of the smallest int32_t. Checking it at each
        // digit keeps a long run of digits from overflowing the 64-bit value.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (negative) value = -value;
    // 2147483648 passes the loop's bound but fits only when negated, so the sign decides here.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Formatting

void append_int(std::string& out, int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the length comes from result.ptr. The longest value,
    // -2147483648, takes 11 of the 16 bytes.
    out.append(buffer, result.ptr);
}

void append_hex(std::string& out, uint32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    out.append(buffer, result.ptr);
}

void append_fixed(std::string& out, double value, int decimals) {
    // Room for the largest double in fixed notation (309 digits) and the decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // When the decimals do not fit the buffer, nothing is appended and out stays as it was.
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

std::string_view bounded_text(const char* field, std::size_t width) {
    // The search stops at width, so a field filled to its last byte needs no NUL.
    const void* nul = std::memchr(field, '\0', width);
    return {field, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width};
}

// ---------------------------------------------------------------------------------------------
// Files

int open_regular_for_reading(const char* path) {
    if (path == nullptr) return -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor, not the path, so it holds for the very file that
    // will be read even if the path is renamed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int read_file_bytes(const std::string& path, std::string& out, std::size_t max_bytes) {
    const int fd = open_regular_for_reading(path.c_str());
    if (fd < 0) return kErrFile;
    int result = kFileOk;
    try {
        // Bytes gather in a local string, so out changes only after a complete read.
        std::string bytes;
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0) {
                // A signal that interrupts the read has consumed nothing, so the same read is
                // tried again.
                if (errno == EINTR) continue;
                result = kErrFile;
                break;
            }
            if (got == 0) break;
            // bytes.size() never exceeds max_bytes here, so the subtraction cannot wrap. A file of
            // exactly max_bytes is accepted.
            if (static_cast<std::size_t>(got) > max_bytes - bytes.size()) {
                result = kErrFile;  // beyond any valid file: refused before it fills the memory
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        if (result == kFileOk) out = std::move(bytes);
    } catch (const std::bad_alloc&) {
        // Catching the exception here lets the descriptor still be closed below.
        result = kErrLibraryMemory;
    }
    ::close(fd);
    return result;
}

int replace_file(const std::string& path, std::string_view bytes, unsigned mode) {
    ReplacingFile file;
    // The commit comes last, so a failed open or write returns before the replacing step.
    if (file.open(path, mode) != kFileOk) return kErrFile;
    if (file.write(bytes) != kFileOk) return kErrFile;
    return file.commit();
}

}  // namespace zrlib
