// The console's daily error log: one text file per calendar day in the folder
// "ErrLog" under the start folder, lines "hh:mm:ss text" ending in CR LF,
// CP932 text; and the housekeeping that trims the folder at start-up.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

namespace zr70::console {

// Results of the error-log routines (0 success).
inline constexpr int32_t kLogOk = 0;
inline constexpr int32_t kLogFolderError = -1;  // the folder cannot be created or read
inline constexpr int32_t kLogFileError = -2;    // the day file cannot be created, opened or written
inline constexpr int32_t kLogNotOpen = -3;      // a line written with no day file open

// start_folder + "/ErrLog/".
QString ErrorLogFolder(const QString& start_folder);
// "yyyymmdd" + "err.txt", as 20070306err.txt.
QString ErrorLogFileName(const QDate& date);
// The day file of date under start_folder.
QString ErrorLogDayFile(const QString& start_folder, const QDate& date);

// One writer's operation: Open creates the folder and the day file when
// missing and opens the file for appending; WriteLine appends one line;
// Close (or the destructor) closes the file. Each call reports its own
// failure; a writer that fails loses its lines and goes on.
class ErrorLogWriter {
  public:
    ErrorLogWriter() = default;
    ~ErrorLogWriter() { Close(); }
    ErrorLogWriter(const ErrorLogWriter&) = delete;
    ErrorLogWriter& operator=(const ErrorLogWriter&) = delete;

    int32_t Open(const QString& start_folder, const QDate& today = QDate::currentDate());
    int32_t WriteLine(const QString& text, const QTime& time = QTime::currentTime());
    void Close();
    bool IsOpen() const { return file_.isOpen(); }

  private:
    QFile file_;
};

// Opens the day file, appends one line and closes it.
int32_t AppendErrorLogLine(const QString& start_folder, const QString& text,
                           const QDateTime& now = QDateTime::currentDateTime());

// Upper-case hexadecimal without leading zeros; a negative word gives its
// eight-digit two's-complement form.
QString HexWord(int32_t word);

// The text of an error code (zr_err_mes into a buffer sized for the longest
// text).
QString ErrorText(int32_t code);

// The log line's text for a new error code: its text, and for the servo
// driver errors -3071 (S1) to -3077 (W2) the master word (entry 7) and the
// axis's word of the eight servo driver status words.
QString ErrorLogText(int32_t code, const QString& error_text, const int32_t servo_words[8]);

// Index of the smallest entry among the first Errfilenum entries of Errday
// (never past its end) that is greater than 0 and less than 100000000, the
// lowest index on equal values; -1 when no entry qualifies.
int32_t CulcMinday(const std::vector<int32_t>& Errday, int32_t Errfilenum);

// The date number of an error log's file name: the part before the first
// "err.txt" when it is a whole number (very long numbers are held at the
// largest int32), 0 for every other name.
int32_t ErrorLogDateOfName(const QString& file_name);

// One deletion pass over the folder: deletes the oldest dated logs, by the
// names found, until 19 files are left or no dated log is; other files count
// but are never deleted. Returns the number of files deleted, or a negative
// result when the folder cannot be read.
int32_t RunErrorLogDeletionPass(const QString& start_folder, int32_t Errfilenum);

// The start-up's housekeeping: creates the folder, reads its total size and
// its number of files, asks (through the console's message box) to delete
// when the total is over 1000000 bytes and when there are more than 100
// files, and runs a deletion pass for each OK. Returns the number of files
// deleted, or a negative result when the folder cannot be made or read.
int32_t RunErrorLogHousekeeping(const QString& start_folder);

}  // namespace zr70::console
