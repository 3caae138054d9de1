// CP932 conversion through iconv, one descriptor per call (the console has one
// user-interface thread, and conversions are short).
#include "console/core/ansi_text.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace zr70::console {
namespace {

// Converts between Qt's UTF-16 strings and CP932 bytes, where a character takes one or two bytes.
// Both directions go through convert, with UTF-8 as the intermediate form on the Qt side. The byte
// count, the field cut and the key codes all build on ToAnsi and FromAnsi, so they share its "?"
// for a character that has no counterpart.
constexpr const char* kAnsiCodePage = "CP932";

// Converts in to the code page to, replacing each sequence that cannot be
// converted by "?" and skipping it (step bytes at a time on the input side).
std::string convert(const char* to, const char* from, const std::string& in, bool from_utf8) {
    iconv_t cd = iconv_open(to, from);
    // An unavailable conversion gives an empty string, which callers cannot tell from empty input.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    std::string out;
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    while (src_left > 0) {
        char* dst = buffer.data();
        size_t dst_left = buffer.size();
        const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        // Keeps what was converted before a stop; iconv has already moved src past that input, so
        // the next pass neither loses nor repeats it.
        out.append(buffer.data(), dst - buffer.data());
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: one character that cannot be converted.
        size_t skip = 1;
        if (from_utf8) {
            const auto lead = static_cast<unsigned char>(*src);
            // The lead byte gives the sequence length, so a whole character becomes one "?": lead
            // 0xF0 skips 4 bytes, 0xE5 skips 3.
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        } else if (static_cast<unsigned char>(*src) >= 0x81 && src_left >= 2) {
            const auto lead = static_cast<unsigned char>(*src);
            if ((lead <= 0x9F || lead >= 0xE0) && lead <= 0xFC) skip = 2;
        }
        // A sequence cut off at the end of the input must not make src_left wrap below zero.
        skip = std::min(skip, src_left);
        src += skip;
        src_left -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string ToAnsi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return convert(kAnsiCodePage, "UTF-8", std::string(utf8.constData(), utf8.size()), true);
}

// Stops at the first NUL or at size, so a field filled to its last byte needs no terminator.
QString FromAnsi(const char* bytes, std::size_t size) {
    if (bytes == nullptr) return QString();
    std::size_t n = 0;
    while (n < size && bytes[n] != '\0') ++n;
    const std::string utf8 = convert("UTF-8", kAnsiCodePage, std::string(bytes, n), false);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int32_t AnsiByteCount(const QString& text) {
    return static_cast<int32_t>(ToAnsi(text).size());
}

// Cuts only between characters: one single-byte and one double-byte character in width 2 give just
// the first byte. The result is neither padded nor terminated.
std::string ToAnsiField(const QString& text, std::size_t width) {
    const std::string bytes = ToAnsi(text);
    std::size_t end = 0;
    while (end < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[end]);
        const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        const std::size_t step = double_byte ? 2 : 1;
        if (end + step > width) break;
        end += step;
    }
    return bytes.substr(0, end);
}

// Double-byte codes have the lead byte on top and so come out negative: 0x8A 0xB1 becomes 0x8AB1,
// which is -30031 as int16_t.
int16_t AnsiKeyCode(char32_t character) {
    if (character < 0x80) return static_cast<int16_t>(character);
    const QString text = QString::fromUcs4(&character, 1);
    const std::string bytes = ToAnsi(text);
    if (bytes.size() == 1) return static_cast<int16_t>(static_cast<unsigned char>(bytes[0]));
    if (bytes.size() == 2) {
        const auto value = static_cast<uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                                 static_cast<unsigned char>(bytes[1]));
        return static_cast<int16_t>(value);
    }
    return '?';
}

QString TextOfAnsiKeyCode(int16_t code) {
    if (code == 0) return QString();
    if (code > 0 && code < 0x80) return QString(QChar(code));
    char bytes[2];
    std::size_t n = 0;
    // Unsigned again, so that the shift below yields the lead byte of a negative code.
    const auto value = static_cast<uint16_t>(code);
    if (value > 0xFF) {
        bytes[n++] = static_cast<char>(value >> 8);
    }
    bytes[n++] = static_cast<char>(value & 0xFF);
    const QString text = FromAnsi(bytes, n);
    // A real "?" has returned above as ASCII, so here it can only mean a code that did not
    // convert.
    if (text == QLatin1String("?")) return QString();
    return text;
}

}  // namespace zr70::console
