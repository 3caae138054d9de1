// The loading sign shown while a file is loaded.
#include "console/core/load_sign_form.hpp"

#include <QApplication>
#include <QEventLoop>

#include "console/core/globals.hpp"

namespace zr70::console {

namespace {

using namespace design;

// No control box.
constexpr FormDesign kDesign{"Load", 2895, 855, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 240, 2415, 375, "Loading ..."),
};

}  // namespace

LoadSignForm::LoadSignForm() : SingleForm(QStringLiteral("LoadSignForm")) {
    BuildForm(*this, kDesign, kControls);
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
