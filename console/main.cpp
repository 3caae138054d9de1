// Tavo, the operator console of one ZR70 arm: the start-up (arm choice,
// magnification), then the main panel until the program ends.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <clocale>

#include "console/panel/main_form.hpp"
#include "console/panel/startup.hpp"
#include "qtclient/display_check.hpp"

int main(int argc, char** argv) {
    if (!zr70::forms::RequireDisplay("Tavo")) return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavo"));
    // Numbers are read and written in the C locale whatever the user's.
    std::setlocale(LC_NUMERIC, "C");
    // The forms end the program themselves: Exit of the arm choice, the
    // magnification dialog left without Set, or the main panel unloaded.
    QApplication::setQuitOnLastWindowClosed(false);

    QTimer::singleShot(0, [] {
        zr70::console::Main();
        if (zr70::console::ProgramEnded()) return;
        if (auto* panel = zr70::console::MainForm::Loaded()) {
            QObject::connect(panel, &QObject::destroyed, [] { QCoreApplication::quit(); });
        } else {
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
