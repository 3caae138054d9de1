// Runs a client program on X11 without a display and checks that it says so
// in one line on the standard error and ends with status 1.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace zr70::forms::testing {

inline void ExpectClearEndWithoutDisplay(const QString& program, const QString& name) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    // A bound for a program that hangs, not a measure of its speed.
    ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              name + QStringLiteral(": cannot show its windows: DISPLAY is not set\n"));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

}  // namespace zr70::forms::testing
