// A test under a window manager on a virtual X server of its own.
#include "qtclient/testing_window_manager.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qtclient/window_hints.hpp"

namespace zr70::forms::testing {
namespace {

// Bounds against a hang, not measures of speed: polls of 20 ms.
constexpr int kPollMs = 20;
constexpr int kServerPolls = 1500;
constexpr int kWindowManagerPolls = 1500;
constexpr int kChildRunMs = 240000;
// gtest's line of a skipped test.
constexpr const char* kSkipMark = "[  SKIPPED ]";

bool in_ci() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Ends a server this test started, by its pid.
void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void pass() {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

// Waits (bounded) until the window manager on this process's display
// manages new windows: it has announced itself on the root window and has
// put a probe window into its stacking order. A window mapped while the
// window manager is still starting may never be managed, so the probe is
// mapped again now and then.
bool window_manager_comes_up(std::string* why) {
    int poll = 0;
    for (; poll < kWindowManagerPolls && !WindowManagerRunning(); ++poll) pass();
    if (!WindowManagerRunning()) {
        *why = "it never announced itself on the root window";
        return false;
    }
    QWidget probe(nullptr, Qt::Window);
    probe.resize(40, 20);
    probe.show();
    const auto managed = [&probe] {
        const std::vector<uint32_t> order = StackingOrder();
        return std::find(order.begin(), order.end(), NativeWindowId(&probe)) != order.end();
    };
    for (int n = 0; poll < kWindowManagerPolls && !managed(); ++poll, ++n) {
        if (n % 50 == 49) {
            probe.hide();
            probe.show();
        }
        pass();
    }
    const bool up = managed();
    if (!up) *why = "it announced itself but never put a new window into its stacking order";
    probe.hide();
    QCoreApplication::processEvents();
    return up;
}

// Starts Xvfb on a free display and returns its name (":N"), or an empty text.
QString start_x_server(QProcess& xvfb, const QString& program, QString* why) {
    // The server writes the display number it took to the descriptor given: its output.
    xvfb.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(10000)) {
        *why = QStringLiteral("Xvfb does not start: ") + xvfb.errorString();
        return QString();
    }
    QByteArray out;
    for (int poll = 0; poll < kServerPolls && !out.contains('\n'); ++poll) {
        if (xvfb.state() == QProcess::NotRunning) break;
        xvfb.waitForReadyRead(kPollMs);
        out += xvfb.readAllStandardOutput();
    }
    const QString number = QString::fromLatin1(out).trimmed();
    if (number.isEmpty()) {
        *why = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(xvfb.readAllStandardError());
        return QString();
    }
    return QLatin1Char(':') + number;
}

// Runs the current test again in a child of this program on display under
// openbox, and records the child's outcome as this test's.
void run_in_child(const QString& xvfb_program, const QString& openbox_program) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromStdString(std::string(test->test_suite_name()) + "." + test->name());

    QProcess xvfb;
    QString why;
    const QString display = start_x_server(xvfb, xvfb_program, &why);
    if (display.isEmpty()) {
        ADD_FAILURE() << why.toStdString();
        end(xvfb);
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess openbox;
    openbox.setProcessEnvironment(env);
    openbox.setStandardOutputFile(QProcess::nullDevice());
    openbox.setStandardErrorFile(QProcess::nullDevice());
    openbox.start(openbox_program, {QStringLiteral("--sm-disable")});
    if (!openbox.waitForStarted(10000)) {
        ADD_FAILURE() << "openbox does not start: " << openbox.errorString().toStdString();
        end(xvfb);
        return;
    }

    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(kUnderWindowManagerVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = child.waitForStarted(10000) && child.waitForFinished(kChildRunMs);
    const QString output = QString::fromLocal8Bit(child.readAll());
    const bool openbox_ran = openbox.state() != QProcess::NotRunning;
    end(child);
    end(openbox);
    end(xvfb);

    // The child's outcome, and its output shown without gtest's skip mark: a
    // test run (CTest) that reads the mark would take the failure for a skip.
    const bool skipped = output.contains(QLatin1String(kSkipMark));
    const bool passed = output.contains(QLatin1String("[  PASSED  ] 1 test.")) && !skipped;
    std::string shown = output.toStdString();
    for (std::size_t at = shown.find(kSkipMark); at != std::string::npos; at = shown.find(kSkipMark, at))
        shown.replace(at, std::strlen(kSkipMark), "[ skipped  ]");
    EXPECT_TRUE(finished) << "the run on " << display.toStdString() << " did not end:\n" << shown;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << shown;
    EXPECT_EQ(child.exitCode(), 0) << shown;
    EXPECT_TRUE(passed) << "the test did not run whole on " << display.toStdString()
                        << (skipped ? " (it was skipped there)" : "")
                        << (openbox_ran ? "" : " (openbox had ended by then)") << ":\n"
                        << shown;
}

}  // namespace

WindowManagerRun RunUnderWindowManager() {
    const bool required = qEnvironmentVariableIsSet(kUnderWindowManagerVariable);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        std::string why;
        if (window_manager_comes_up(&why)) return WindowManagerRun::Here;
        if (!required) return WindowManagerRun::Unavailable;
        ADD_FAILURE() << "no window manager runs on " << qEnvironmentVariable("DISPLAY").toStdString() << ": "
                      << why;
        return WindowManagerRun::Done;
    }
    if (required) {
        ADD_FAILURE() << "run under a window manager, but on the platform "
                      << QGuiApplication::platformName().toStdString();
        return WindowManagerRun::Done;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        if (!in_ci()) return WindowManagerRun::Unavailable;
        ADD_FAILURE() << "Xvfb or openbox is not installed (the test command installs xvfb and openbox)";
        return WindowManagerRun::Done;
    }
    run_in_child(xvfb, openbox);
    return WindowManagerRun::Done;
}

}  // namespace zr70::forms::testing
