// The console's "ANSI" code page, CP932: byte counts of text fields, texts sent
// to the arm library and written to files, and texts read back from them.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zr70::console {

// text in CP932; a character the code page lacks becomes "?", as the
// platform's conversion does.
std::string ToAnsi(const QString& text);

// The CP932 bytes up to the first NUL, or all size bytes when there is none,
// as text; a byte sequence that is not CP932 gives "?".
QString FromAnsi(const char* bytes, std::size_t size);

// Length of text in CP932 bytes: a Japanese caption of N characters counts 2N.
int32_t AnsiByteCount(const QString& text);

// The CP932 bytes of text cut to at most width bytes without splitting a
// double-byte character, for the library's 32- and 128-byte text fields.
std::string ToAnsiField(const QString& text, std::size_t width);

// The key-press code of a typed character: its code for a single-byte
// character, the two CP932 bytes as a negative 16-bit value for a double-byte
// one, "?" (63) for a character the code page lacks.
int16_t AnsiKeyCode(char32_t character);

// The character of a key-press code (the inverse of AnsiKeyCode); empty for 0
// or a code that is no CP932 character.
QString TextOfAnsiKeyCode(int16_t code);

}  // namespace zr70::console
