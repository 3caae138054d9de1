// democlient: the demonstration client's program, one window on arm 0.
#include <QApplication>

#include "sample/democlient/demo_form.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zr70::demo::Form1 form;
    form.show();
    return app.exec();
}
