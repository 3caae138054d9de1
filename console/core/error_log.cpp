// The console's daily error log and its housekeeping.
#include "console/core/error_log.hpp"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "console/core/ansi_text.hpp"
#include "console/core/arm_routines.hpp"
#include "core/model/error_codes.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

// Appends time-stamped lines to a file named after the day, builds the texts for those lines, and
// trims the folder when it grows too large. Housekeeping measures the folder once, asks the
// operator, and starts a deletion pass for each OK. A pass turns file names into date numbers and
// repeatedly removes the smallest one that CulcMinday finds. Failures come back as negative
// results, so a count of deleted files is never below zero.
constexpr const char* kFolderName = "ErrLog";
constexpr const char* kDayFileSuffix = "err.txt";
constexpr qint64 kSizeLimitBytes = 1000000;
constexpr int32_t kFileCountLimit = 100;
constexpr int32_t kFilesKept = 19;
constexpr int32_t kNewestDate = 100000000;  // dates of nine or more digits are never deleted

const QString kAskSize = QStringLiteral(
    "Error log exceeding 1MB in total\r\nAre you OK to delete log files other than newest 20 files?");
const QString kAskCount = QStringLiteral(
    "Error log exceeding 100 files\r\nAre you OK to delete log files other than newest 20 files?");

QFileInfoList folder_files(const QString& folder) {
    // Sorted by name, so that a pass runs the same way on every file system.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Any answer other than OK counts as a refusal, so closing the question deletes nothing.
bool ask(const QString& text) {
    return forms::ShowMessageBox(text, QStringLiteral("Confirm"), forms::MsgIcon::Question,
                                 forms::MsgButtons::OkCancel) == forms::MsgResult::Ok;
}

}  // namespace

QString ErrorLogFolder(const QString& start_folder) {
    return start_folder + QLatin1Char('/') + QLatin1String(kFolderName) + QLatin1Char('/');
}

QString ErrorLogFileName(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1String(kDayFileSuffix);
}

QString ErrorLogDayFile(const QString& start_folder, const QDate& date) {
    return ErrorLogFolder(start_folder) + ErrorLogFileName(date);
}

int32_t ErrorLogWriter::Open(const QString& start_folder, const QDate& today) {
    // Closing first lets one writer move on to another day's file, because QFile needs a closed
    // file before its name is changed.
    Close();
    const QString folder = ErrorLogFolder(start_folder);
    if (!QDir().mkpath(folder)) return kLogFolderError;
    file_.setFileName(ErrorLogDayFile(start_folder, today));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) return kLogFileError;
    return kLogOk;
}

int32_t ErrorLogWriter::WriteLine(const QString& text, const QTime& time) {
    if (!file_.isOpen()) return kLogNotOpen;
    // hh:mm:ss on the 24-hour clock whatever the user's locale.
    const std::string line =
        ToAnsi(QString::asprintf("%02d:%02d:%02d ", time.hour(), time.minute(), time.second()) + text) +
        "\r\n";
    // A short write counts as a failure, although part of the line may already be in the file.
    if (file_.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) {
        return kLogFileError;
    }
    // Flushing after each line hands it to the system at once, so it does not wait in QFile's
    // buffer for Close.
    return file_.flush() ? kLogOk : kLogFileError;
}

void ErrorLogWriter::Close() {
    if (file_.isOpen()) file_.close();
}

int32_t AppendErrorLogLine(const QString& start_folder, const QString& text, const QDateTime& now) {
    ErrorLogWriter writer;
    const int32_t r = writer.Open(start_folder, now.date());
    if (r != kLogOk) return r;
    const int32_t w = writer.WriteLine(text, now.time());
    writer.Close();
    return w;
}

// The cast to unsigned gives negative words their two's-complement digits: -1 becomes "FFFFFFFF",
// while 31 becomes "1F" and 0 becomes "0".
QString HexWord(int32_t word) {
    return QString::number(static_cast<uint32_t>(word), 16).toUpper();
}

QString ErrorText(int32_t code) {
    // The zero fill makes the text empty if the routine writes nothing, and the NUL forced into
    // the last byte bounds a text that fills the buffer.
    char buffer[ZR_ERR_MES_BUFFER_SIZE] = {};
    Zr().err_mes(code, buffer);
    buffer[ZR_ERR_MES_BUFFER_SIZE - 1] = '\0';
    return FromAnsi(buffer, sizeof buffer);
}

QString ErrorLogText(int32_t code, const QString& error_text, const int32_t servo_words[8]) {
    // The driver family runs from S1 (kErrDriverStatusFirst) down to W2.
    if (code > kErrDriverStatusFirst || code < kErrDriverStatusFirst - 6 || servo_words == nullptr)
        return error_text;
    // The codes count downwards, so the distance from the first one is the index of the axis word:
    // -3071 gives 0, -3073 gives 2 and -3077 gives 6. Entry 7 is left for the master word.
    const int axis = kErrDriverStatusFirst - code;
    return error_text + QStringLiteral(" 0x") + HexWord(servo_words[7]) +
           QStringLiteral("master servo driver status") + QStringLiteral("  0x") +
           HexWord(servo_words[axis]) + QStringLiteral("servo driver status");
}

// Remembers an index, not a date, so that the caller can use it for the file name as well. For
// {20070306, 0, 20070201} the 0 is skipped and the result is 2. A negative Errfilenum looks at no
// entries, and the strict comparison keeps the first of equal dates.
int32_t CulcMinday(const std::vector<int32_t>& Errday, int32_t Errfilenum) {
    const std::size_t count = Errfilenum < 0 ? 0 : std::min<std::size_t>(Errday.size(), Errfilenum);
    int32_t found = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t day = Errday[i];
        if (day <= 0 || day >= kNewestDate) continue;
        if (found < 0 || day < Errday[static_cast<std::size_t>(found)]) found = static_cast<int32_t>(i);
    }
    return found;
}

int32_t ErrorLogDateOfName(const QString& file_name) {
    const qsizetype at = file_name.indexOf(QLatin1String(kDayFileSuffix));
    // Rejects names without the suffix and names with nothing in front of it. Text after the
    // suffix is not looked at, so "20070306err.txt.bak" also gives 20070306.
    if (at <= 0) return 0;
    int64_t value = 0;
    for (qsizetype i = 0; i < at; ++i) {
        const QChar c = file_name[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        // Clamping at every digit keeps the product within int64 however long the name is. The
        // clamped value lies above kNewestDate, so such a file is never chosen for deletion.
        value = std::min<int64_t>(value * 10 + (c.unicode() - '0'), std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(value);
}

int32_t RunErrorLogDeletionPass(const QString& start_folder, int32_t Errfilenum) {
    const QString folder = ErrorLogFolder(start_folder);
    if (!QFileInfo(folder).isDir()) return kLogFolderError;
    // The files as found: their date numbers and their real names, so that
    // a log is deleted by the name it has, not by a name rebuilt from its date.
    const QFileInfoList files = folder_files(folder);
    std::vector<int32_t> Errday;
    std::vector<QString> names;
    Errday.reserve(static_cast<std::size_t>(files.size()));
    for (const QFileInfo& f : files) {
        Errday.push_back(ErrorLogDateOfName(f.fileName()));
        names.push_back(f.absoluteFilePath());
    }
    // Counts every file, dated or not: with 5 undated and 20 dated logs the pass starts at 25 and
    // picks the 6 oldest dated ones.
    int32_t remaining = static_cast<int32_t>(files.size());
    int32_t deleted = 0;
    while (remaining > kFilesKept) {
        const int32_t k = CulcMinday(Errday, Errfilenum);
        if (k < 0) break;
        if (QFile::remove(names[static_cast<std::size_t>(k)])) ++deleted;
        // The entry is struck out whether or not the removal worked; otherwise CulcMinday would
        // return the same index again. Only real removals add to the returned count.
        Errday[static_cast<std::size_t>(k)] = -1;
        --remaining;
    }
    return deleted;
}

int32_t RunErrorLogHousekeeping(const QString& start_folder) {
    const QString folder = ErrorLogFolder(start_folder);
    if (!QDir().mkpath(folder)) return kLogFolderError;
    const QFileInfoList files = folder_files(folder);
    qint64 total_size = 0;
    for (const QFileInfo& f : files) total_size += f.size();
    const auto Errfilenum = static_cast<int32_t>(files.size());
    int32_t deleted = 0;
    // Both checks use the size and count read before either pass.
    if (total_size > kSizeLimitBytes && ask(kAskSize)) {
        const int32_t r = RunErrorLogDeletionPass(start_folder, Errfilenum);
        if (r < 0) return r;
        deleted += r;
    }
    // The count is still the one from before the first pass, so a folder over both limits brings
    // up both questions. If the first pass already came down to 19 files, the second deletes
    // nothing.
    if (Errfilenum > kFileCountLimit && ask(kAskCount)) {
        const int32_t r = RunErrorLogDeletionPass(start_folder, Errfilenum);
        if (r < 0) return r;
        deleted += r;
    }
    return deleted;
}

}  // namespace zr70::console
