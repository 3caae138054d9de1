// Test entry of the demonstration client's tests: one QApplication on the
// offscreen platform (unless a platform is given) and a user locale that
// writes numbers with a decimal comma, so that shown values that leaned on
// the locale would show it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    return RUN_ALL_TESTS();
}
