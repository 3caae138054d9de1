// Common input routines of the console's dialogs: whole-text selection, the
// degree/radian conversions, the integer and real parsers, the key filters of
// the field kinds, and number formatting. Numbers are parsed and formatted in
// the C locale, whatever the user's locale.
#pragma once

#include <QString>
#include <cstdint>

class QLineEdit;

namespace zr70::console {

// The pi of the console's conversions, as single precision.
inline constexpr float kConsolePi = 3.141592f;

// x * 180 / pi and x * pi / 180, formed in double and rounded to single
// precision; a result beyond single precision is an infinity.
float RadToDeg(float x);
float DegToRad(float x);

// Parse status values.
inline constexpr int16_t kParseValid = 0;
inline constexpr int16_t kParseNotNumber = -1;
inline constexpr int16_t kParseDecimalPoint = 1;  // integers only: "." where a whole number is wanted
inline constexpr int16_t kParseUnreadable = -2;   // unreadable or out of range

// Text as a 32-bit whole number: digits with an optional leading "-". The
// result is 0 unless Status is 0.
int32_t ParseIntegerText(const QString& Text, int16_t& Status);

// Text as a single-precision real: digits with at most one "." and an optional
// leading "-", "." the decimal point. The result is 0 unless Status is 0.
float ParseRealText(const QString& Text, int16_t& Status);

// Selects the whole text of a text box (selection start 0, length the text's).
void SelectAllText(QLineEdit* control);

// The kinds of dialog text fields, by the characters their key filter lets through.
enum class FieldKind : int32_t {
    Integer,        // "0" to "9", Backspace
    SignedInteger,  // "-", "0" to "9", Backspace
    Real,           // "-", ".", "0" to "9", Backspace
    UnsignedReal,   // ".", "0" to "9", Backspace
    Text,           // anything while the byte limit holds; Backspace always
};

inline constexpr int16_t kKeyBackspace = 8;

// True when a text field of limit_bytes CP932 bytes holding text, with
// selection_length characters selected, has room for the typed key code
// (a negative code is a double-byte character).
bool TextFieldKeyFits(const QString& text, int32_t selection_length, int16_t key_ascii, int32_t limit_bytes);

// The key-press filter of a field of the given kind: a character the field
// cannot take is dropped (key_ascii := 0) with a beep. limit_bytes is used
// by FieldKind::Text only; box gives its text and selection (may be null for
// the other kinds). Returns true when the key is let through.
bool FilterFieldKey(FieldKind kind, int16_t& key_ascii, const QLineEdit* box, int32_t limit_bytes = 0);

// The console's formatting of numbers, for every field and label: "." as the
// decimal point whatever the user's locale, no grouping, and a value that
// shows as zero shows without a sign ("0.000", never "-0.000").

// value with a fixed number of decimals: the "###0.0" (1), "###0.000" (3)
// and "0.00" (2) formats.
QString FormatFixed(double value, int decimals);

// value with up to digits significant digits and no fixed decimals, an
// exponent where needed (123.4567, 0, -12.5, 1.5E-07): the default text of a
// single-precision value with 7.
QString FormatSignificant(double value, int digits);

}  // namespace zr70::console
