// The day's error log of a test's start folder as the test reads it back.
#pragma once

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include "console/core/error_log.hpp"

namespace zr70::console::testing {

// The lines of today's error log, each with its time; none when there is no log.
inline QStringList DayLogLines(const QString& start_folder) {
    QFile file(ErrorLogDayFile(start_folder, QDate::currentDate()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace zr70::console::testing
