// The loading sign shown while a file is loaded.
#include "console/core/load_sign_form.hpp"

#include <QApplication>
#include <QEventLoop>

#include "console/core/globals.hpp"

namespace zr70::console {

LoadSignForm::LoadSignForm() : SingleForm(QStringLiteral("LoadSignForm")) {
    SetCaption(QStringLiteral("Load"));
    SetControlBox(false);
    SetFixedBorder(2895, 855);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Loading ..."), this));
    SetTwipsGeometry(Label1.get(), 240, 240, 2415, 375);
}

void LoadSignForm::ShowSubForm() {
    SetTopmost(true);
    PlaceAtAnchor(this);
    show();
    // Painted before the caller's load call blocks the thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LoadSignForm::EndSubForm() {
    Unload();
}

}  // namespace zr70::console
