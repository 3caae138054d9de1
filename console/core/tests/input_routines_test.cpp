// The console's input routines: parsers, angle conversions, field key
// filters, number formatting and the twips rounding of the dialog anchor.
#include "console/core/input_routines.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>

#include "console/core/forms.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// One row of the table: the text, then the status and the value that the parser must give back. A
// failing row expects the value 0 along with its status, so callers can't read a half-parsed
// number.
struct IntegerCase {
    const char* text;
    int16_t status;
    int32_t value;
};

// The parser stops at the first character that settles the result, reading from the left. A "."
// gives 1 even with no digit before it, another unaccepted character or a lack of digits gives -1,
// and digits beyond the 32-bit range give -2. So "1-." is -1, since "-" after a digit is met
// first, while "1.a" is already 1 at the point.
TEST(ParseIntegerText, ReadsWholeNumbersAndReportsEachKindOfFailure) {
    // The smallest value is written as -2147483647 - 1 because C++ has no negative literals:
    // 2147483648 would be taken first, and it doesn't fit an int.
    const IntegerCase cases[] = {
        {"12", 0, 12},
        {"-12", 0, -12},
        {"0", 0, 0},
        {"007", 0, 7},
        {"2147483647", 0, 2147483647},
        {"-2147483648", 0, -2147483647 - 1},
        {"", -1, 0},
        {"-", -1, 0},
        {"1-2", -1, 0},
        {"1.0", 1, 0},
        {".", 1, 0},
        {"-.", 1, 0},
        {"1-.", -1, 0},  // the "-" is met before the "."
        {"1.a", 1, 0},   // nothing after the "." is examined
        {"12a", -1, 0},
        {"a.1", -1, 0},
        {"+5", -1, 0},
        {" 5", -1, 0},
        {"1e3", -1, 0},
        {"99999999999", -2, 0},
        {"2147483648", -2, 0},
        {"-2147483649", -2, 0},
    };
    for (const IntegerCase& c : cases) {
        // No row expects 99, so a parser that returned without writing the status would fail the
        // check.
        int16_t status = 99;
        const int32_t value = ParseIntegerText(QString::fromLatin1(c.text), status);
        EXPECT_EQ(status, c.status) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// The bytes are UTF-8 for U+FF11, U+FF12 and U+0661, which Unicode classes as decimal digits. The
// parser has to compare with '0' to '9'; a test such as QChar::isDigit would accept them.
TEST(ParseIntegerText, CountsOnlyAsciiDigits) {
    int16_t status = 0;
    // Full-width and Arabic-Indic digits are not digits of the field.
    EXPECT_EQ(ParseIntegerText(QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x92"), status), 0);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(ParseIntegerText(QString::fromUtf8("\xD9\xA1"), status), 0);
    EXPECT_EQ(status, -1);
}

struct RealCase {
    const char* text;
    int16_t status;
    float value;
};

// Real fields use 0, -1 and -2, with no status for the point. One side of the point may be empty
// (".5" and "5."), but not both: "." gives -1 and "-." gives -2. Exponents, commas and a leading
// "+" give -1.
TEST(ParseRealText, ReadsDecimalsWithAPointAndReportsEachKindOfFailure) {
    const RealCase cases[] = {
        {"1.5", 0, 1.5f},
        {".5", 0, 0.5f},
        {"5.", 0, 5.0f},
        {"-0.25", 0, -0.25f},
        {"-.5", 0, -0.5f},
        {"12", 0, 12.0f},
        {"0.1", 0, 0.1f},
        {"123456789", 0, 123456789.0f},
        {"", -1, 0.0f},
        {".", -1, 0.0f},
        {"-", -1, 0.0f},
        {"1.2.3", -1, 0.0f},
        {"1e3", -1, 0.0f},
        {"1,5", -1, 0.0f},
        {"5-", -1, 0.0f},
        {"+1", -1, 0.0f},
        {"-.", -2, 0.0f},
        // Beyond single precision.
        {"400000000000000000000000000000000000000", -2, 0.0f},
    };
    for (const RealCase& c : cases) {
        int16_t status = 99;
        const float value = ParseRealText(QString::fromLatin1(c.text), status);
        EXPECT_EQ(status, c.status) << '"' << c.text << '"';
        // The comparison is exact, not within a tolerance, so the parser must deliver the nearest
        // single. For "123456789" that is 123456792, as singles of this size lie 8 apart.
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// The text stands for 1e-61, far below the smallest single of about 1.4e-45. Underflow counts as
// success with the value 0, unlike overflow, which gives -2.
TEST(ParseRealText, ReadsAValueTooSmallForSinglePrecisionAsItsNearestFloat) {
    int16_t status = 99;
    const float value =
        ParseRealText(QStringLiteral("0.") + QString(60, QLatin1Char('0')) + QStringLiteral("1"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 0.0f);
}

TEST(AngleConversion, UsesPiAsTheSinglePrecision3141592) {
    EXPECT_EQ(RadToDeg(1.0f), 57.29579f);
    EXPECT_EQ(DegToRad(90.0f), 1.570796f);
    // Independent oracle: the same formula in long double, rounded once.
    const long double pi = static_cast<long double>(3.141592f);
    for (float x : {0.0f, -1.0f, 0.5f, 3.0f, 179.9f, -360.0f, 1e-3f}) {
        EXPECT_EQ(RadToDeg(x), static_cast<float>(static_cast<double>(x * 180.0L / pi))) << x;
        EXPECT_EQ(DegToRad(x), static_cast<float>(static_cast<double>(x * pi / 180.0L))) << x;
    }
    // The console's pi is not the double pi: 180 degrees is not M_PI.
    EXPECT_NE(DegToRad(180.0f), static_cast<float>(M_PI));
    EXPECT_EQ(DegToRad(180.0f), 3.141592f);
    // 3.0e38 times about 57.3 is near 1.7e40, above the largest single of about 3.4e38. The
    // conversion yields infinity and reports no error, so whoever shows the result must cope with
    // it.
    EXPECT_TRUE(std::isinf(RadToDeg(3.0e38f)));
}

// The sign is dropped on the rounded digits, not on the value: -0.0004 at three decimals becomes
// "0.000", while -0.0006 rounds to a nonzero digit and keeps its sign as "-0.001".
TEST(FormatFixed, AValueThatRoundsToZeroShowsWithoutASign) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {-0.0, 3, "0.000"},       {-0.0, 1, "0.0"},    {-0.0, 0, "0"},      {-0.0004, 3, "0.000"},
        {-0.04, 1, "0.0"},        {-0.4, 0, "0"},      {-1e-30, 2, "0.00"}, {0.0004, 3, "0.000"},
        {-0.0006, 3, "-0.001"},   {-0.06, 1, "-0.1"},  {-0.6, 0, "-1"},     {-100.0004, 3, "-100.000"},
        {-12.3456, 3, "-12.346"}, {-0.5, 3, "-0.500"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), QLatin1String(c.text)) << c.value;
    // A single-precision angle a hair below zero, shown in degrees.
    EXPECT_EQ(FormatFixed(RadToDeg(-1e-7f), 3), QStringLiteral("0.000"));
    // The significant-digit form of a single.
    EXPECT_EQ(FormatSignificant(-0.0, 7), QStringLiteral("0"));
    EXPECT_EQ(FormatSignificant(-12.5, 7), QStringLiteral("-12.5"));
    EXPECT_EQ(FormatSignificant(123.4567, 7), QStringLiteral("123.4567"));
    // The single 1.5e-7f widened to double has a tail of stray digits, which seven significant
    // digits cut off. Small values switch to an exponent with a capital E and two digits.
    EXPECT_EQ(FormatSignificant(static_cast<double>(1.5e-7f), 7), QStringLiteral("1.5E-07"));
}

TEST(FormatFixed, WritesThePointWhateverTheUserLocale) {
    EXPECT_EQ(FormatFixed(12.345, 1), QStringLiteral("12.3"));
    EXPECT_EQ(FormatFixed(-0.5, 3), QStringLiteral("-0.500"));
    // Large values get neither group separators nor an exponent.
    EXPECT_EQ(FormatFixed(1234567.0, 1), QStringLiteral("1234567.0"));
    EXPECT_EQ(FormatFixed(3.0, 2), QStringLiteral("3.00"));
    EXPECT_EQ(FormatFixed(0.0, 0), QStringLiteral("0"));
}

struct KeyCase {
    FieldKind kind;
    int16_t key;
    bool pass;
};

// The filter takes the key by reference. A refused key is set to 0 and beeps once; an accepted one
// is left as it was. Backspace, code 8, passes for number fields too.
TEST(FilterFieldKey, LetsThroughOnlyTheCharactersOfTheFieldKind) {
    const KeyCase cases[] = {
        {FieldKind::Integer, '7', true},        {FieldKind::Integer, '-', false},
        {FieldKind::Integer, '.', false},       {FieldKind::Integer, 8, true},
        {FieldKind::Integer, 'a', false},       {FieldKind::SignedInteger, '-', true},
        {FieldKind::SignedInteger, '.', false}, {FieldKind::Real, '-', true},
        {FieldKind::Real, '.', true},           {FieldKind::Real, '+', false},
        {FieldKind::Real, 'e', false},          {FieldKind::Real, ',', false},
        {FieldKind::UnsignedReal, '.', true},   {FieldKind::UnsignedReal, '-', false},
        {FieldKind::UnsignedReal, 8, true},     {FieldKind::Real, -32096, false},  // a double-byte character
    };
    for (const KeyCase& c : cases) {
        int16_t key = c.key;
        // The beep counter keeps running from case to case, so each case measures the difference.
        const int32_t beeps = BeepCount();
        EXPECT_EQ(FilterFieldKey(c.kind, key, nullptr), c.pass) << static_cast<int>(c.kind) << ' ' << c.key;
        EXPECT_EQ(key, c.pass ? c.key : 0);
        EXPECT_EQ(BeepCount() - beeps, c.pass ? 0 : 1);
    }
}

// The limit is in bytes, not characters. From 31 bytes a single-byte key reaches 32 and passes,
// while a double-byte one would reach 33 and is refused. Backspace passes at the limit, or a full
// field could not be shortened.
TEST(FilterFieldKey, TextFieldKeepsItsByteLimitForTypedCharacters) {
    QLineEdit box;
    box.setText(QString(31, QLatin1Char('a')));
    int16_t single = 'b';
    EXPECT_TRUE(FilterFieldKey(FieldKind::Text, single, &box, 32));
    int16_t double_byte = -32096;  // 0x82A0, HIRAGANA A in CP932
    EXPECT_FALSE(FilterFieldKey(FieldKind::Text, double_byte, &box, 32));
    EXPECT_EQ(double_byte, 0);

    box.setText(QString(32, QLatin1Char('a')));
    int16_t full = 'b';
    EXPECT_FALSE(FilterFieldKey(FieldKind::Text, full, &box, 32));
    int16_t backspace = 8;
    EXPECT_TRUE(FilterFieldKey(FieldKind::Text, backspace, &box, 32));
    // Two characters selected: 32 - 2 = 30, room for a double-byte character.
    box.setSelection(0, 2);
    int16_t replace = -32096;
    EXPECT_TRUE(FilterFieldKey(FieldKind::Text, replace, &box, 32));
    // One selected: 32 - 1 + 1 = 32, no room for it.
    box.setSelection(0, 1);
    int16_t tight = -32096;
    EXPECT_FALSE(FilterFieldKey(FieldKind::Text, tight, &box, 32));
    // Japanese text counts two bytes a character: 16 of them fill 32 bytes.
    box.setText(QString(16, QChar(0x3042)));
    // With a character still selected, its two bytes would count as free and 'x' would fit.
    box.deselect();
    int16_t after = 'x';
    EXPECT_FALSE(FilterFieldKey(FieldKind::Text, after, &box, 32));
}

TEST(SelectAllText, SelectsTheWholeText) {
    QLineEdit box;
    box.setText(QStringLiteral("12.5"));
    // The cursor starts in the middle to show that the selection begins at 0 wherever the cursor
    // stood.
    box.setCursorPosition(2);
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), QStringLiteral("12.5"));
    SelectAllText(nullptr);
}

// The anchor is the corner plus half the size, and rounding is done on the sum. In the first row
// 2175 + 4792.5 = 6967.5 goes to 6968; rounding the half width first would give 4792 and then
// 6967.
TEST(DialogAnchor, RoundsHalvesToEven) {
    struct Case {
        int32_t left, top, width, height, x, y;
    };
    const Case cases[] = {
        {2175, 3975, 9585, 3915, 6968, 5932},  // 6967.5 and 5932.5
        {0, 0, 0, 0, 0, 0},
        {0, 0, 1, 3, 0, 2},                   // 0.5 and 1.5
        {100, -100, 9825, 9211, 5012, 4506},  // 5012.5 and 4505.5
        {-15, 15, 30, 31, 0, 30},             // 0 and 30.5
    };
    for (const Case& c : cases) {
        const QPoint anchor = DialogAnchor(c.left, c.top, c.width, c.height);
        EXPECT_EQ(anchor.x(), c.x) << c.left << ' ' << c.width;
        EXPECT_EQ(anchor.y(), c.y) << c.top << ' ' << c.height;
    }
}

TEST(Twips, FifteenToAPixelWithHalvesToEven) {
    struct Case {
        double twips;
        int32_t pixels;
    };
    const Case cases[] = {{0, 0},      {15, 1},     {7, 0},    {7.5, 0},    {22.5, 2},  {37.5, 2},
                          {6968, 465}, {5932, 395}, {-7.5, 0}, {-22.5, -2}, {9825, 655}};
    for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
}

}  // namespace
}  // namespace zr70::console
