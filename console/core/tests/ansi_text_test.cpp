// CP932, the console's code page of byte counts and of texts sent to the library.
#include "console/core/ansi_text.hpp"

#include <gtest/gtest.h>

namespace zr70::console {
namespace {

// Pins down the conversions between QString and CP932 bytes: byte counts, round trips, fixed-size
// fields and key codes. The expected numbers follow from the code page's widths, one byte for
// ASCII and half-width katakana, two for full-width kana and kanji. Characters without a code and
// broken byte pairs are expected as question marks.
TEST(AnsiText, JapaneseCaptionOfNCharactersCounts2NBytes) {
    const QString caption =
        QString::fromUtf8("\xE6\x95\x99\xE7\xA4\xBA\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF");  // 教示データ
    ASSERT_EQ(caption.size(), 5);
    EXPECT_EQ(AnsiByteCount(caption), 10);
    EXPECT_EQ(AnsiByteCount(QStringLiteral("ARM0")), 4);
    EXPECT_EQ(AnsiByteCount(caption + QStringLiteral("ab")), 12);
    // Half-width katakana is one byte in CP932.
    EXPECT_EQ(AnsiByteCount(QString::fromUtf8("\xEF\xBD\xB1")), 1);
    EXPECT_EQ(AnsiByteCount(QString()), 0);
}

TEST(AnsiText, RoundTripsJapaneseText) {
    const QString text = QString::fromUtf8("\xE3\x81\x82\xE3\x81\x84 abc \xE6\xBC\xA2\xE5\xAD\x97");
    const std::string bytes = ToAnsi(text);
    // Two hiragana (4), " abc " with its blanks (5) and two kanji (4) make 13 bytes.
    EXPECT_EQ(bytes.size(), 13u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xA0);
    EXPECT_EQ(FromAnsi(bytes.data(), bytes.size()), text);
}

TEST(AnsiText, StopsAtTheFirstNulAndNeverReadsPastTheSize) {
    const char field[8] = {'a', 'b', 'c', '\0', 'x', 'y', 'z', 'w'};
    EXPECT_EQ(FromAnsi(field, sizeof field), QStringLiteral("abc"));
    // Without a terminator only the size argument can stop the reading at four bytes.
    const char full[4] = {'d', 'e', 'f', 'g'};  // no NUL in the field
    EXPECT_EQ(FromAnsi(full, sizeof full), QStringLiteral("defg"));
    EXPECT_EQ(FromAnsi(nullptr, 5), QString());
}

TEST(AnsiText, CharactersTheCodePageLacksBecomeQuestionMarks) {
    // The literal is split because the b would otherwise be read as another digit of the hex
    // escape.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a\xE2\x82\xAC"
                                       "b")),
              "a?b");                                               // the euro sign
    // The character is a surrogate pair, two QChars, yet must give one question mark.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("\xF0\x9F\x98\x80")), "?");  // outside the BMP
    // 0x82 starts a double-byte character but 0x20 cannot end one; the two bytes together become
    // one question mark and y survives.
    const char broken[] = {'x', static_cast<char>(0x82), static_cast<char>(0x20), 'y'};
    EXPECT_EQ(FromAnsi(broken, sizeof broken), QStringLiteral("x?y"));
}

TEST(AnsiText, FieldCutNeverSplitsADoubleByteCharacter) {
    const QString text = QStringLiteral("a") + QString(20, QChar(0x3042));  // 1 + 40 bytes
    const std::string cut = ToAnsiField(text, 32);
    // One byte for the a and 15 pairs make 31; a 16th pair would need byte 33, so one byte of the
    // 32 stays unused.
    EXPECT_EQ(cut.size(), 31u);
    EXPECT_EQ(FromAnsi(cut.data(), cut.size()), QStringLiteral("a") + QString(15, QChar(0x3042)));
    EXPECT_EQ(ToAnsiField(QStringLiteral("short"), 128), "short");
    EXPECT_EQ(ToAnsiField(QString(200, QLatin1Char('p')), 128).size(), 128u);
}

TEST(AnsiText, KeyCodesOfDoubleByteCharactersAreNegative) {
    EXPECT_EQ(AnsiKeyCode(U'A'), 65);
    EXPECT_EQ(AnsiKeyCode(U'\b'), 8);
    // As a signed 16-bit value 0x82A0 is 33440 - 65536 = -32096, whereas the single byte 0xB1
    // below stays positive.
    EXPECT_EQ(AnsiKeyCode(U'\u3042'), static_cast<int16_t>(0x82A0));
    EXPECT_LT(AnsiKeyCode(U'\u6F22'), 0);
    EXPECT_EQ(AnsiKeyCode(U'\uFF71'), 0xB1);  // half-width katakana A
    EXPECT_EQ(AnsiKeyCode(U'\u20AC'), '?');
    EXPECT_EQ(TextOfAnsiKeyCode(static_cast<int16_t>(0x82A0)), QString(QChar(0x3042)));
    EXPECT_EQ(TextOfAnsiKeyCode('z'), QStringLiteral("z"));
    EXPECT_EQ(TextOfAnsiKeyCode(0), QString());
}

}  // namespace
}  // namespace zr70::console
