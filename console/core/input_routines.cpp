// Common input routines of the console's dialogs.
#include "console/core/input_routines.hpp"

#include <QLineEdit>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "console/core/ansi_text.hpp"
#include "console/core/forms.hpp"

namespace zr70::console {

float RadToDeg(float x) {
    // Widening to double leaves the final cast as the only lossy rounding. RadToDeg(kConsolePi)
    // therefore gives exactly 180, although the constant is slightly below pi.
    return static_cast<float>(static_cast<double>(x) * 180.0 / static_cast<double>(kConsolePi));
}

float DegToRad(float x) {
    return static_cast<float>(static_cast<double>(x) * static_cast<double>(kConsolePi) / 180.0);
}

// The scan settles the status before any conversion, and the first offending character decides it:
// "1.x" gives kParseDecimalPoint, while "1x." gives kParseNotNumber.
int32_t ParseIntegerText(const QString& Text, int16_t& Status) {
    Status = kParseValid;
    if (Text.isEmpty() || Text == QLatin1String("-")) {
        Status = kParseNotNumber;
        return 0;
    }
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('-')) {
            // A minus sign counts only at index 0, so "--5" and "5-" both end as kParseNotNumber.
            if (i != 0) {
                Status = kParseNotNumber;
                return 0;
            }
        } else if (c == QLatin1Char('.')) {
            Status = kParseDecimalPoint;
            return 0;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            Status = kParseNotNumber;
            return 0;
        }
    }
    // Only ASCII digits and a leading "-" remain, so Latin-1 holds the text.
    const QByteArray bytes = Text.toLatin1();
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // After the scan the remaining cause of failure is size: "2147483648" does not fit and becomes
    // kParseUnreadable, while "-2147483648" still does.
    if (ec != std::errc() || end != bytes.constData() + bytes.size()) {
        Status = kParseUnreadable;
        return 0;
    }
    return value;
}

float ParseRealText(const QString& Text, int16_t& Status) {
    Status = kParseValid;
    // These three texts hold no digit. "-." holds none either but passes both this test and the
    // scan; from_chars then rejects it, so it ends as kParseUnreadable. "5." and ".5" are
    // accepted.
    if (Text.isEmpty() || Text == QLatin1String(".") || Text == QLatin1String("-")) {
        Status = kParseNotNumber;
        return 0.0f;
    }
    bool point_seen = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('-')) {
            if (i != 0) {
                Status = kParseNotNumber;
                return 0.0f;
            }
        } else if (c == QLatin1Char('.')) {
            if (point_seen) {
                Status = kParseNotNumber;
                return 0.0f;
            }
            point_seen = true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            Status = kParseNotNumber;
            return 0.0f;
        }
    }
    const QByteArray bytes = Text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars never reads a locale's decimal point.
    float value = 0.0f;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // A value too small for single precision reads as its nearest float
        // (zero or a denormal); only one too large is out of range.
        double wide = 0.0;
        const auto [wide_end, wide_ec] = std::from_chars(first, last, wide, std::chars_format::fixed);
        // The magnitude test keeps the cast below within the range of float. A 4 followed by 38
        // zeros reads well as a double but exceeds about 3.4028E38, so it falls through to
        // kParseUnreadable.
        if (wide_ec == std::errc() && wide_end == last &&
            std::fabs(wide) <= std::numeric_limits<float>::max()) {
            return static_cast<float>(wide);
        }
        Status = kParseUnreadable;
        return 0.0f;
    }
    if (ec != std::errc() || end != last) {
        Status = kParseUnreadable;
        return 0.0f;
    }
    return value;
}

void SelectAllText(QLineEdit* control) {
    if (control == nullptr) return;
    control->setSelection(0, static_cast<int>(control->text().size()));
}

bool TextFieldKeyFits(const QString& text, int32_t selection_length, int16_t key_ascii, int32_t limit_bytes) {
    // The reckoning leaves out the last byte of the new key, hence the strict comparison. With
    // limit 8 and 7 bytes held, a single-byte key gives 7 < 8 and fits; a double-byte key gives 8
    // and does not.
    const int32_t reckoning = AnsiByteCount(text) - selection_length + (key_ascii < 0 ? 1 : 0);
    return reckoning < limit_bytes;
}

bool FilterFieldKey(FieldKind kind, int16_t& key_ascii, const QLineEdit* box, int32_t limit_bytes) {
    // Backspace must be tested first, because the numeric kinds below would refuse its code.
    if (key_ascii == kKeyBackspace) return true;
    // The filter judges the key alone, not its place in the text. "1-" can be typed into a
    // SignedInteger field and is refused later by ParseIntegerText.
    const bool digit = key_ascii >= '0' && key_ascii <= '9';
    bool pass = false;
    switch (kind) {
        case FieldKind::Integer:
            pass = digit;
            break;
        case FieldKind::SignedInteger:
            pass = digit || key_ascii == '-';
            break;
        case FieldKind::Real:
            pass = digit || key_ascii == '-' || key_ascii == '.';
            break;
        case FieldKind::UnsignedReal:
            pass = digit || key_ascii == '.';
            break;
        case FieldKind::Text: {
            const QString text = box ? box->text() : QString();
            const int32_t selected = box ? static_cast<int32_t>(box->selectedText().size()) : 0;
            pass = TextFieldKeyFits(text, selected, key_ascii, limit_bytes);
            break;
        }
    }
    if (!pass) {
        key_ascii = 0;
        Beep();
    }
    return pass;
}

namespace {

// A value that shows as zero shows without a sign: "-0.000" (a negative value
// rounded to zero, or -0) becomes "0.000".
QString unsigned_zero(const char* first, const char* last) {
    // The characters are tested, not the value: -0.04 with one decimal arrives as "-0.0" and loses
    // its sign, while "-0.1" holds a nonzero digit and keeps it.
    if (first != last && *first == '-' &&
        std::all_of(first + 1, last, [](char c) { return c == '0' || c == '.'; }))
        ++first;
    return QString::fromLatin1(first, last - first);
}

}  // namespace

QString FormatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return QString::fromLatin1(std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf");
    // The largest double takes 309 digits in fixed notation. With sign and point that leaves room
    // for 89 decimals; beyond the buffer, to_chars reports an error and the result is an empty
    // string.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return QString();
    return unsigned_zero(buffer, end);
}

QString FormatSignificant(double value, int digits) {
    if (value == 0.0) return QStringLiteral("0");  // also -0
    // toUpper turns the exponent's "e" into "E". It also affects non-finite values, which read
    // "INF" and "NAN" here but "Inf" and "NaN" in FormatFixed.
    return QString::number(value, 'g', digits).toUpper();
}

}  // namespace zr70::console
