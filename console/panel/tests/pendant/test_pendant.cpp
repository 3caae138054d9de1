// A teaching pendant for the console's tests: it reads the arm the console
// handed it from the settings store, takes and releases the arm's teach lock
// through the library as an outside pendant does, and moves on from step to
// step when the test creates a file in its control folder.
//   ZR70_TEST_PENDANT_DIR       the control folder (reports and step files)
//   ZR70_TEST_PENDANT_SETTINGS  the console's settings file
//   ZR70_TEST_PENDANT_MODE      "hold": lock, "release" -> unlock, "end" -> exit;
//                               "keep": lock, "end" -> exit still holding the lock;
//                               "idle": never takes the arm, ends on SIGTERM;
//                               "stubborn": never takes the arm, ignores SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QString>
#include <cstdlib>

#include "zrlib/zrlib.h"

namespace {

QString control_folder() {
    return QString::fromLocal8Bit(qgetenv("ZR70_TEST_PENDANT_DIR"));
}

// A report appears whole: the test takes a report's existence as the sign that its text is there.
void report(const char* name, const QByteArray& text = {}) {
    QSaveFile file(control_folder() + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text);
    file.commit();
}

// Waits for the test's step file; gives up after ten minutes so that a test
// that failed half-way leaves nothing running for long.
bool wait_for(const char* name) {
    const QString path = control_folder() + QLatin1Char('/') + QLatin1String(name);
    for (int i = 0; i < 60000; ++i) {
        if (QFile::exists(path)) return true;
        usleep(10000);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray mode = qgetenv("ZR70_TEST_PENDANT_MODE");
    QSettings settings(QString::fromLocal8Bit(qgetenv("ZR70_TEST_PENDANT_SETTINGS")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Parameter"));
    const int arm = settings.value(QStringLiteral("Armno"), -1).toInt();
    report("settings", settings.value(QStringLiteral("Armno")).toString().toLatin1() + ' ' +
                           settings.value(QStringLiteral("Axisnum")).toString().toLatin1() + ' ' +
                           settings.value(QStringLiteral("Simspeed")).toString().toLatin1() + ' ' +
                           QByteArray::number(argc));

    if (mode == "idle" || mode == "stubborn") {
        if (mode == "stubborn") signal(SIGTERM, SIG_IGN);
        report("started");
        for (;;) pause();
    }
    if (arm < 0 || zr_opn_arm(arm) != 0) return 2;
    const int32_t locked = zr_set_lok(arm, 1);
    int32_t lock = 0;
    zr_get_lok(arm, &lock);
    report("locked", QByteArray::number(locked) + ' ' + QByteArray::number(lock));
    if (mode == "hold") {
        wait_for("release");
        zr_set_lok(arm, 0);
        report("released");
    }
    wait_for("end");
    zr_cls_arm(arm);
    return 0;
}
