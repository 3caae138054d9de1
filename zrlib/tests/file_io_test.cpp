// The helpers under every file format: lines, the field splitter, the hexadecimal and numeric
// fields, and files that are replaced only by a complete new copy.
#include "zrlib/file_io.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "zrlib/tests/file_test_support.hpp"

namespace {

using zrlib::testing::read_bytes;
using zrlib::testing::ScratchFolder;
using zrlib::testing::write_bytes;

// Feeds literal texts to the parsing, formatting and file helpers and compares what comes back
// with tables of expected results. Two small loops drain the line and field cursors into vectors,
// so that a whole split is compared at once. The file tests work in a scratch folder and look at
// its list of names as well as at the bytes, which brings a leftover temporary copy to light.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    zrlib::LineCursor cursor(text);
    while (const auto line = cursor.next()) out.emplace_back(line->text);
    return out;
}

// An empty field is still a value, so the loop runs on over it and stops only when the cursor has
// nothing left to give.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    zrlib::CsvCursor cursor(line);
    while (const auto field = zrlib::next_csv_field(cursor)) out.emplace_back(*field);
    return out;
}

using Strings = std::vector<std::string>;

TEST(FileText, LinesEndInLfOrCrLf) {
    EXPECT_EQ(lines_of(""), Strings{});
    EXPECT_EQ(lines_of("a"), Strings{"a"});
    EXPECT_EQ(lines_of("a\n"), Strings{"a"});
    EXPECT_EQ(lines_of("a\r\nb\r\n"), (Strings{"a", "b"}));
    EXPECT_EQ(lines_of("a\nb\r\nc"), (Strings{"a", "b", "c"}));
    // LF and CR LF each end an empty line here, and nothing follows the last break, so two lines
    // come out and not three.
    EXPECT_EQ(lines_of("\n\r\n"), (Strings{"", ""}));
    EXPECT_EQ(lines_of("a\rb\n"), Strings{"a\rb"});  // a lone CR is no line break
    EXPECT_EQ(lines_of("a\r"), Strings{"a\r"});
}

TEST(FileText, FieldSplitterStopsAtCommaCrAndLf) {
    EXPECT_EQ(fields_of(""), Strings{});
    EXPECT_EQ(fields_of("a"), Strings{"a"});
    EXPECT_EQ(fields_of("a,,b"), (Strings{"a", "", "b"}));
    EXPECT_EQ(fields_of(",a"), (Strings{"", "a"}));
    EXPECT_EQ(fields_of("a,"), Strings{"a"});  // nothing is left behind the last comma
    // The empty field between the two commas counts; the nothing behind the second comma does not.
    EXPECT_EQ(fields_of("a,,"), (Strings{"a", ""}));
    EXPECT_EQ(fields_of("a\rb"), (Strings{"a", "b"}));
    EXPECT_EQ(fields_of("a\n"), Strings{"a"});
    // CR and LF each end a field, so a CR LF leaves an empty field between the two: a line of two
    // fields reads as three with its break on.
    EXPECT_EQ(fields_of("a,b\r\n"), (Strings{"a", "b", ""}));
    // Another delimiter, and a cursor per reading.
    zrlib::CsvCursor one("x;y"), two("1,2");
    // The calls alternate between the two cursors, so a position shared between them would give
    // wrong fields.
    EXPECT_EQ(*zrlib::next_csv_field(one, ';'), "x");
    EXPECT_EQ(*zrlib::next_csv_field(two), "1");
    EXPECT_EQ(*zrlib::next_csv_field(one, ';'), "y");
    EXPECT_EQ(*zrlib::next_csv_field(two), "2");
    EXPECT_FALSE(zrlib::next_csv_field(one, ';'));
    EXPECT_FALSE(zrlib::next_csv_field(one, ';'));
}

TEST(FileText, HexadecimalFieldsSkipWhatIsNoDigit) {
    // Characters that are no hex digits are passed over, the minus sign and the x included: "0x10"
    // leaves 0, 1, 0 and gives 0x10. Only the last eight digits survive, so "123456789" loses its
    // 1.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 0},
        {"0", 0},
        {"ff", 0xff},
        {"FF", 0xff},
        {"1a2B", 0x1a2b},
        {"0x10", 0x10},
        {"g1h2", 0x12},
        {" 1 0 ", 0x10},
        {"ffffffff", 0xffffffffu},
        {"123456789", 0x23456789u},
        {"-1", 1},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(zrlib::parse_hex_text(text), value) << text;
}

TEST(FileText, NumericFieldsAreStrict) {
    struct IntCase {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Blank text counts as 0, and blanks around a number and one sign are accepted. Anything else
    // behind the digits refuses the whole field, as does a value one above INT32_MAX.
    const IntCase ints[] = {
        {"0", true, 0},
        {"", true, 0},
        {"  ", true, 0},
        {"-12", true, -12},
        {"+7", true, 7},
        {" 5\t", true, 5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"1.0", false, 0},
        {"12a", false, 0},
        {"a", false, 0},
        {"+-1", false, 0},
        {"--1", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
    };
    for (const IntCase& c : ints) {
        // No expected value is 99, so a parser that reports success without writing its output is
        // noticed, above all in the rows that expect 0.
        int32_t v = 99;
        EXPECT_EQ(zrlib::parse_int_field(c.text, v), c.ok) << c.text;
        // What a refused field leaves in v is not pinned down.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct RealCase {
        const char* text;
        bool ok;
        double value;
    };
    const RealCase reals[] = {
        {"1.5", true, 1.5},  {"-0.001", true, -0.001}, {"+2", true, 2},     {"1e3", true, 1000},
        {"", true, 0},       {".5", true, 0.5},        {"1,5", false, 0},   {"nan", false, 0},
        {"inf", false, 0},   {"-infinity", false, 0},  {"1e999", false, 0}, {"0x1p3", false, 0},
        {"1.5.2", false, 0}, {"abc", false, 0},
    };
    for (const RealCase& c : reals) {
        double v = 99;
        EXPECT_EQ(zrlib::parse_real_field(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    float f = 0;
    EXPECT_FALSE(zrlib::parse_float_field("1e39", f));  // a double, but no float
    // The largest float is about 3.4028e38, so this value just fits.
    EXPECT_TRUE(zrlib::parse_float_field("3.4e38", f));
}

TEST(FileText, LeadingIntegersReadAsACReaderDoes) {
    // Reading stops at the first character that cannot belong to the integer: "7.9" gives 7. Text
    // without digits gives 0 and still succeeds, unlike in the strict fields.
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 12}, {" 12abc", 12}, {"", 0},
        {"abc", 0}, {"-3", -3},     {"+4", 4},
        {"7.9", 7}, {"-", 0},       {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        int32_t v = 99;
        EXPECT_TRUE(zrlib::parse_leading_int(text, v)) << text;
        EXPECT_EQ(v, value) << text;
    }
    int32_t v = 0;
    // Overflow is the one failure here, whether the value is just past 32 bits or past 64 bits as
    // well.
    EXPECT_FALSE(zrlib::parse_leading_int("2147483648", v));
    EXPECT_FALSE(zrlib::parse_leading_int("99999999999999999999999", v));
}

TEST(FileText, FixedFormattingRoundsAsPrintfDoes) {
    // 2.5 and 1.25 are exact ties in binary and go to the even digit, giving 2 and 1.2. 0.0005 is
    // stored slightly above its tie and goes up to 0.001. A negative value that rounds to zero
    // keeps its sign.
    const std::tuple<double, int, const char*> cases[] = {
        {0.0, 3, "0.000"},    {45.00000123, 3, "45.000"}, {-0.0001, 3, "-0.000"}, {2.5, 0, "2"},
        {0.0005, 3, "0.001"}, {1.25, 1, "1.2"},           {25.5, 1, "25.5"},      {-1.0, 6, "-1.000000"},
    };
    for (const auto& [value, decimals, text] : cases) {
        std::string out;
        zrlib::append_fixed(out, value, decimals);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
        EXPECT_EQ(out, expected) << value;
        EXPECT_EQ(out, text) << value;
    }
    std::string hex;
    zrlib::append_hex(hex, 0xdeadbeef);
    EXPECT_EQ(hex, "deadbeef");
}

TEST(FileStore, ReplacingFileChangesTheTargetOnlyOnCommit) {
    ScratchFolder folder;
    const std::string path = folder.file("key.csv");
    write_bytes(path, "good");
    {
        // Leaving this block without a commit is the abandoned case, in which the destructor has
        // to drop the half-written copy.
        zrlib::ReplacingFile file;
        ASSERT_EQ(file.open(path), 0);
        ASSERT_EQ(file.write("half"), 0);
        EXPECT_EQ(read_bytes(path), "good");  // not yet
    }                                         // abandoned
    EXPECT_EQ(read_bytes(path), "good");
    EXPECT_EQ(folder.names(), Strings{"key.csv"});

    zrlib::ReplacingFile file;
    ASSERT_EQ(file.open(path), 0);
    ASSERT_EQ(file.write("new "), 0);
    ASSERT_EQ(file.write("contents"), 0);
    ASSERT_EQ(file.commit(), 0);
    EXPECT_EQ(read_bytes(path), "new contents");
    EXPECT_EQ(folder.names(), Strings{"key.csv"});

    EXPECT_EQ(zrlib::replace_file(folder.file("none/x.csv"), "x"), -1);
    EXPECT_EQ(zrlib::replace_file("", "x"), -1);
    // Empty contents are a valid replacement and leave an empty file, unlike the empty path above,
    // which is refused.
    EXPECT_EQ(zrlib::replace_file(path, ""), 0);
    EXPECT_EQ(read_bytes(path), "");
}

TEST(FileStore, ReadingMissingFilesAndFolders) {
    ScratchFolder folder;
    // Both failed reads must leave the caller's string alone, so it starts with a text that can be
    // recognised afterwards.
    std::string out = "kept";
    EXPECT_EQ(zrlib::read_file_bytes(folder.file("missing"), out), -1);
    EXPECT_EQ(zrlib::read_file_bytes(folder.path(), out), -1);  // a folder is no file
    EXPECT_EQ(out, "kept");
    // The explicit length keeps the zero byte; a reader that took the contents for a C string
    // would return only "a".
    write_bytes(folder.file("f"), std::string("a\0b", 3));
    EXPECT_EQ(zrlib::read_file_bytes(folder.file("f"), out), 0);
    EXPECT_EQ(out, std::string("a\0b", 3));
}

}  // namespace
