// Test entry of the Qt clients' tests (console, demonstration client): one QApplication on the offscreen
// platform (unless a platform is given), the C locale for the program and a
// user locale that writes numbers differently, so that number handling that
// leaned on the locale would show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // A German user: "," as the decimal point in Qt and, where installed, in C.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    return RUN_ALL_TESTS();
}
