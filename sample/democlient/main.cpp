// democlient: the demonstration client's program, one window on arm 0.
#include <QApplication>

#include "qtclient/display_check.hpp"
#include "sample/democlient/demo_form.hpp"

int main(int argc, char** argv) {
    if (!zr70::forms::RequireDisplay("democlient")) return 1;
    QApplication app(argc, argv);
    zr70::demo::Form1 form;
    form.show();
    return app.exec();
}
