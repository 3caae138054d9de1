// The TRAXEL selection dialog: the coordinate option (1 TRAXEL, 0 Matrix) as
// the core reports it, and zr_ena_nom with the chosen one after "Yes".
#include "console/panel/traxel_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

constexpr const char* kCaption = "TRAXEL select";
constexpr const char* kQuestion = "TRAXEL select";
constexpr int16_t kMatrix = 0;
constexpr int16_t kTraxel = 1;

using namespace design;

// No minimise or maximise box.
constexpr FormDesign kDesign{kCaption, 3000, 2280, kNoColor, 0, kControlBox | kFixedBorder};
constexpr ControlDesign kControls[] = {
    Frame("Frame1", -1, 240, 120, 2520, 1200, "Select"),
    Option("Option1", 0, 240, 300, 2000, 300, "Matrix").In("Frame1"),
    Option("Option1", 1, 240, 720, 2000, 300, "TRAXEL").In("Frame1"),
    Button("Command1", 0, 240, 1560, 1200, 435, "Set"),
    Button("Command1", 1, 1560, 1560, 1200, 435, "Cancel", kCancel),
};

}  // namespace

TRAXELForm::TRAXELForm() : SingleForm(QStringLiteral("TRAXELForm")) {
    BuildForm(*this, kDesign, kControls);
    Option1(kMatrix)->setChecked(true);
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void TRAXELForm::ShowSubForm(int16_t /*Index*/) {
    // The value starts at 0: a read that fails selects Matrix.
    int32_t value = 0;
    Zr().get_nom(ArmNo, &value);
    Option1(value != 0 ? kTraxel : kMatrix)->setChecked(true);
    SetMainPanelEnabled(0);
    PlaceAtAnchor(this);
    show();
    raise();
    activateWindow();
}

void TRAXELForm::Set() {
    if (forms::ShowMessageBox(QLatin1String(kQuestion), QStringLiteral("Confirm"), forms::MsgIcon::Question,
                              forms::MsgButtons::YesNo) == forms::MsgResult::Yes) {
        if (Option1(kTraxel)->isChecked()) Zr().ena_nom(ArmNo, 1);
        if (Option1(kMatrix)->isChecked()) Zr().ena_nom(ArmNo, 0);
    }
    Unload();
}

void TRAXELForm::OnUnload() {
    SetMainPanelEnabled(-1);
}

}  // namespace zr70::console
