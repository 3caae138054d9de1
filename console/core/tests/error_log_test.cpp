// The daily error log: names, line format, appending, the error texts logged,
// and the housekeeping that trims the folder at start-up.
#include "console/core/error_log.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/core/ansi_text.hpp"
#include "qtclient/message_box.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;

// A file that cannot be opened reads as an empty array, so a missing log shows up as a mismatch in
// the comparison that follows rather than as a crash.
QByteArray read_all(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

class ErrorLogTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // folder that was never created.
        ASSERT_TRUE(dir.isValid());
        start = dir.path();
        // ErrorLogFolder gives just the path; nothing is created yet, and the line format test
        // relies on that. The helpers and tests append a file name directly to this string, so it
        // has to end in a separator.
        folder = ErrorLogFolder(start);
    }
    // Fills the log folder with files of the given names and sizes.
    void make(const QString& name, qint64 size = 10) {
        QDir().mkpath(folder);
        QFile f(folder + name);
        // A failed assertion here leaves make() alone; the calling test carries on and then sees
        // one file fewer.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    // The names run over consecutive days, so sorting by name is also sorting by date: 150 logs
    // from the default start cover 1 January to 30 May 2006.
    void make_logs(int count, qint64 size, QDate first = QDate(2006, 1, 1)) {
        for (int i = 0; i < count; ++i) make(ErrorLogFileName(first.addDays(i)), size);
    }
    // Hidden and system files are listed too, so a leftover file cannot escape the counts. The
    // name order puts the oldest log first.
    QStringList files() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The temporary directory is removed when the fixture object is destroyed, and GoogleTest
    // builds a new fixture for each test, so logs do not carry over from one test to the next.
    QTemporaryDir dir;
    QString start;
    QString folder;
};

TEST_F(ErrorLogTest, DayFilesAreNamedByTheDateInTheErrLogFolder) {
    // Month and day are padded to two digits, which keeps the date part at eight characters: 6
    // March 2007 becomes 20070306.
    EXPECT_EQ(ErrorLogFileName(QDate(2007, 3, 6)), QStringLiteral("20070306err.txt"));
    EXPECT_EQ(ErrorLogFileName(QDate(2024, 12, 31)), QStringLiteral("20241231err.txt"));
    EXPECT_EQ(ErrorLogDayFile(QStringLiteral("/opt/tavo"), QDate(2007, 3, 6)),
              QStringLiteral("/opt/tavo/ErrLog/20070306err.txt"));
}

TEST_F(ErrorLogTest, LinesAreTheTimeABlankAndTheTextEndingInCrLf) {
    // The first append has to create the folder by itself, so its absence is checked beforehand.
    ASSERT_FALSE(QDir(folder).exists());
    EXPECT_EQ(AppendErrorLogLine(start, QStringLiteral("Start simulation mode"),
                                 QDateTime(QDate(2007, 3, 6), QTime(9, 5, 7))),
              kLogOk);
    // A second operation on the same day appends to the same file.
    ErrorLogWriter writer;
    // The date given to Open picks the file; WriteLine takes just a time.
    ASSERT_EQ(writer.Open(start, QDate(2007, 3, 6)), kLogOk);
    EXPECT_EQ(writer.WriteLine(QStringLiteral("-89 zr_opn_arm error"), QTime(23, 59, 59)), kLogOk);
    // Times are not compared with the line before: midnight after 23:59:59 still goes at the end
    // of the file that was opened.
    EXPECT_EQ(writer.WriteLine(QStringLiteral("-3091 Servo link error"), QTime(0, 0, 0)), kLogOk);
    writer.Close();
    // Writing after Close reports kLogNotOpen and leaves the file alone, which is why "lost" is
    // missing from the expected bytes below.
    EXPECT_EQ(writer.WriteLine(QStringLiteral("lost"), QTime(1, 1, 1)), kLogNotOpen);
    EXPECT_EQ(read_all(folder + QStringLiteral("20070306err.txt")),
              QByteArray("09:05:07 Start simulation mode\r\n"
                         "23:59:59 -89 zr_opn_arm error\r\n"
                         "00:00:00 -3091 Servo link error\r\n"));
    // The next day has its own file.
    EXPECT_EQ(AppendErrorLogLine(start, QStringLiteral("x"), QDateTime(QDate(2007, 3, 7), QTime(12, 0, 0))),
              kLogOk);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("20070306err.txt"), QStringLiteral("20070307err.txt")}));
}

TEST_F(ErrorLogTest, TextIsWrittenInTheAnsiCodePage) {
    // The text is three characters of three bytes each in UTF-8, so its length tells the two
    // encodings apart.
    const QString text = QString::fromUtf8("\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");  // エラー
    EXPECT_EQ(AppendErrorLogLine(start, text, QDateTime(QDate(2007, 3, 6), QTime(10, 0, 0))), kLogOk);
    const QByteArray bytes = read_all(ErrorLogDayFile(start, QDate(2007, 3, 6)));
    // Nine bytes for "10:00:00 ", two for each of the three characters and two for CR LF make 17;
    // UTF-8 would have given 20.
    EXPECT_EQ(bytes.size(), 9 + 6 + 2);
    EXPECT_EQ(FromAnsi(bytes.constData() + 9, 6), text);
}

TEST_F(ErrorLogTest, AWriterWhoseFolderCannotBeMadeLosesItsLines) {
    QFile blocker(start + QStringLiteral("/ErrLog"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    EXPECT_EQ(AppendErrorLogLine(start, QStringLiteral("x")), kLogFolderError);
    // In the other tests housekeeping returns the number of files it deleted; here the same return
    // value carries the folder error.
    EXPECT_EQ(RunErrorLogHousekeeping(start), kLogFolderError);
}

TEST(ErrorLogText, ServoDriverErrorsCarryTheMasterAndAxisWords) {
    // The last word, 0x80, is the master status. The axis word is picked by the code's distance
    // from -3071: code -3071 takes words[0], 0x1A, and code -3077 takes words[6], where -1 prints
    // as FFFFFFFF.
    const int32_t words[8] = {0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, -1, 0x80};
    EXPECT_EQ(ErrorLogText(-3071, QStringLiteral("T"), words),
              QStringLiteral("T 0x80master servo driver status  0x1Aservo driver status"));
    EXPECT_EQ(ErrorLogText(-3077, QStringLiteral("T"), words),
              QStringLiteral("T 0x80master servo driver status  0xFFFFFFFFservo driver status"));
    // The codes on either side of -3071 to -3077, and one from another range, leave the text as it
    // was.
    EXPECT_EQ(ErrorLogText(-3070, QStringLiteral("T"), words), QStringLiteral("T"));
    EXPECT_EQ(ErrorLogText(-3078, QStringLiteral("T"), words), QStringLiteral("T"));
    EXPECT_EQ(ErrorLogText(-2022, QStringLiteral("T"), words), QStringLiteral("T"));
    // HexWord writes upper-case digits without leading zeros and treats a negative number as its
    // 32-bit two's complement pattern, so -2 gives FFFFFFFE.
    EXPECT_EQ(HexWord(0), QStringLiteral("0"));
    EXPECT_EQ(HexWord(0xABC), QStringLiteral("ABC"));
    EXPECT_EQ(HexWord(-2), QStringLiteral("FFFFFFFE"));
    EXPECT_EQ(HexWord(INT32_MIN), QStringLiteral("80000000"));
}

TEST(ErrorLogText, ErrorTextsComeFromTheLibraryWhole) {
    EXPECT_EQ(ErrorText(-3071), QStringLiteral("-3071 Servo driver (S1) status error"));
    // Code 0 gives a single blank, not an empty string.
    EXPECT_EQ(ErrorText(0), QStringLiteral(" "));
    // The longest texts fit the buffer (a 99-byte buffer would cut none of
    // today's, but the library's room is the contract).
    int32_t longest = 0;
    for (int32_t code = -6000; code <= 20; ++code) {
        char buffer[ZR_ERR_MES_BUFFER_SIZE] = {};
        // Codes for which the library returns a nonzero result are skipped, so the scan can run
        // over a range with gaps.
        if (zr_err_mes(code, buffer) != 0) continue;
        const QString text = ErrorText(code);
        // Converting back to the ANSI code page and comparing with the library's own buffer shows
        // both a cut text and a character lost in conversion.
        EXPECT_EQ(ToAnsi(text), std::string(buffer)) << code;
        longest = std::max<int32_t>(longest, static_cast<int32_t>(text.size()));
    }
    // This also keeps the loop from passing without having compared anything: if no code had a
    // text, longest would still be 0.
    EXPECT_GT(longest, 60);
}

// The result is an index into the list, not a date: in the first case 20070101 is the smallest
// value and sits at index 1. Values of zero or below and values above 99999999 are passed over,
// and -1 means that nothing qualified.
TEST(CulcMinday, FindsTheOldestDatedLogWithinItsList) {
    struct Case {
        std::vector<int32_t> days;
        // The count may be larger than the list, or negative; the list's own size still bounds the
        // search.
        int32_t count;
        int32_t index;
    };
    const Case cases[] = {
        {{20070306, 20070101, 20070201}, 3, 1},
        {{20070101, 20070101}, 2, 0},  // equal values: the lowest index
        {{0, -1, 20070306}, 3, 2},
        {{0, -1, 0}, 3, -1},             // none qualifies
        {{100000000, 99999999}, 2, 1},   // nine digits never qualify
        {{20070306, 20070101}, 1, 0},    // only the first Errfilenum entries
        {{20070306, 20070101}, 150, 1},  // never past the list's end
        {{}, 5, -1},
        {{20070306}, -3, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CulcMinday(c.days, c.count), c.index);
}

// The digits before "err.txt" are read as one number, so a leading zero disappears and a number
// too large for 32 bits stops at 2147483647. An empty part, a character that is not a digit or a
// different letter case gives 0, a value CulcMinday passes over.
TEST(ErrorLogDateOfName, ReadsThePartBeforeTheFirstErrTxt) {
    struct Case {
        const char* name;
        int32_t date;
    };
    const Case cases[] = {
        {"20070306err.txt", 20070306},
        {"020070306err.txt", 20070306},
        {"20070306err.txt.bak", 20070306},
        {"err.txt", 0},
        {"x2007err.txt", 0},
        {"2007-03-06err.txt", 0},
        {"notes.txt", 0},
        {"20070306Err.txt", 0},
        {"123456789err.txt", 123456789},
        {"99999999999999999999err.txt", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorLogDateOfName(QString::fromLatin1(c.name)), c.date) << c.name;
}

TEST_F(ErrorLogTest, ManySmallLogsAnsweredOkKeepTheNewest19) {
    // 150 files of 10 bytes come to 1500 bytes, so the file count is over its limit and the size
    // is not, and one question is asked.
    make_logs(150, 10);
    ScriptedResponder responder{MsgResult::Ok};
    // 150 files less the 19 that stay make 131 deletions.
    EXPECT_EQ(RunErrorLogHousekeeping(start), 131);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(
        responder.boxes()[0].text,
        QStringLiteral(
            "Error log exceeding 100 files\r\nAre you OK to delete log files other than newest 20 files?"));
    EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(responder.boxes()[0].icon, forms::MsgIcon::Question);
    EXPECT_EQ(responder.boxes()[0].buttons, forms::MsgButtons::OkCancel);
    const QStringList left = files();
    ASSERT_EQ(left.size(), 19);
    // Deletion goes from the oldest date upwards, so the days with offsets 0 to 130 are gone and
    // offset 131 is the first one left.
    EXPECT_EQ(left.front(), ErrorLogFileName(QDate(2006, 1, 1).addDays(131)));
    EXPECT_EQ(left.back(), ErrorLogFileName(QDate(2006, 1, 1).addDays(149)));
}

TEST_F(ErrorLogTest, OtherFilesCountButAreNeverDeleted) {
    make_logs(3, 10);
    for (int i = 0; i < 22; ++i) make(QStringLiteral("other%1.dat").arg(i), 50000);  // 1.1 MB in all
    ScriptedResponder responder{MsgResult::Ok};
    // The folder holds 25 files, and getting down to 19 would take six deletions, but just three
    // files are dated logs. The pass ends when it has no dated log left to delete.
    EXPECT_EQ(RunErrorLogHousekeeping(start), 3);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_TRUE(responder.boxes()[0].text.startsWith(QStringLiteral("Error log exceeding 1MB in total\r\n")));
    EXPECT_EQ(files().size(), 22);
    EXPECT_TRUE(files().filter(QStringLiteral("err.txt")).isEmpty());
}

TEST_F(ErrorLogTest, BothQuestionsAskedInOrderAndTheSecondPassFindsNothingLeft) {
    make_logs(120, 10000);  // 1.2 MB
    ScriptedResponder responder{MsgResult::Ok, MsgResult::Ok};
    // The first pass removes 101 files and leaves 19. The second question still comes, so the file
    // count it reports was taken before the first pass deleted anything.
    EXPECT_EQ(RunErrorLogHousekeeping(start), 101);
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_TRUE(responder.boxes()[0].text.startsWith(QStringLiteral("Error log exceeding 1MB")));
    EXPECT_TRUE(responder.boxes()[1].text.startsWith(QStringLiteral("Error log exceeding 100 files")));
    EXPECT_EQ(files().size(), 19);
}

TEST_F(ErrorLogTest, CancelDeletesNothingForThatQuestion) {
    make_logs(120, 10000);
    {
        // One answer is scripted for each box expected. The inner block ends this responder before
        // the next one is created.
        ScriptedResponder responder{MsgResult::Cancel, MsgResult::Cancel};
        EXPECT_EQ(RunErrorLogHousekeeping(start), 0);
        EXPECT_EQ(responder.boxes().size(), 2u);
        EXPECT_EQ(files().size(), 120);
    }
    // The two questions are independent: refusing the one about size does not stop the one about
    // the file count from trimming the folder to 19.
    ScriptedResponder responder{MsgResult::Cancel, MsgResult::Ok};
    EXPECT_EQ(RunErrorLogHousekeeping(start), 101);
    EXPECT_EQ(files().size(), 19);
}

TEST_F(ErrorLogTest, ASmallFolderAsksNothing) {
    make_logs(100, 10000);  // exactly 100 files and 1000000 bytes: neither limit is passed
    ScriptedResponder responder;
    EXPECT_EQ(RunErrorLogHousekeeping(start), 0);
    EXPECT_TRUE(responder.boxes().empty());
    EXPECT_EQ(files().size(), 100);
}

TEST_F(ErrorLogTest, LogsAreDeletedByTheNamesTheyHave) {
    // Names whose date, written back in decimal, is another name: the pass
    // must delete these files, never the ones named by the rebuilt number.
    make_logs(110, 10, QDate(2010, 1, 1));
    make(QStringLiteral("020000101err.txt"));
    make(QStringLiteral("20000102err.txt.old"));
    make(QStringLiteral("123456789err.txt"));  // nine digits: kept
    ScriptedResponder responder{MsgResult::Ok};
    // There are 113 files, so 94 go: the two files dated 2000 and the 92 oldest logs of 2010.
    EXPECT_EQ(RunErrorLogHousekeeping(start), 94);
    const QStringList left = files();
    EXPECT_EQ(left.size(), 19);
    EXPECT_FALSE(left.contains(QStringLiteral("020000101err.txt")));
    EXPECT_FALSE(left.contains(QStringLiteral("20000102err.txt.old")));
    // The nine-digit name never qualifies as a dated log, yet it takes one of the 19 places, so 18
    // logs of 2010 remain beside it.
    EXPECT_TRUE(left.contains(QStringLiteral("123456789err.txt")));
    EXPECT_TRUE(left.contains(ErrorLogFileName(QDate(2010, 1, 1).addDays(109))));
}

}  // namespace
}  // namespace zr70::console
