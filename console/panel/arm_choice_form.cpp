// The arm choice of the start-up.
#include "console/panel/arm_choice_form.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "console/core/program.hpp"
#include "console/panel/startup.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {

namespace {

using namespace design;

// Fixed border, no control box (and so no minimise or maximise buttons).
constexpr FormDesign kDesign{"Select arm", 3990, 2760, kNoColor, 0, kFixedBorder};
// The names tie the entries to the Control members of the class; -1 stands where a control array
// would have its index.
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 180, 3000, 300, "Select an arm"),
    Combo("Combo1", -1, 240, 540, 1800, 360),
    Option("Option1", -1, 240, 1080, 2400, 300, "Actual machine"),
    Option("Option2", -1, 240, 1440, 2400, 300, "Simulation"),
    Button("Command1", -1, 240, 1980, 1575, 435, "Select"),
    Button("Command2", -1, 2100, 1980, 1575, 435, "Exit", kCancel),
};

}  // namespace

ArmChoiceForm::ArmChoiceForm() : SingleForm(QStringLiteral("ArmChoiceForm")) {
    BuildForm(*this, kDesign, kControls);
    // The arm number is stored as item data, so Select reads the number itself and does not depend
    // on the "ARM0" to "ARM15" texts.
    for (int arm = 0; arm <= 15; ++arm) Combo1->addItem(QStringLiteral("ARM%1").arg(arm), arm);
    Option1->setChecked(true);

    Command1.on().click = [this](int) { Select(); };
    Command2.on().click = [this](int) { Exit(); };
}

int16_t ArmChoiceForm::ShowSubForm() {
    SetTopmost(true);
    Combo1->setCurrentIndex(0);
    // Without a primary screen the form keeps its position; otherwise its whole frame, border
    // included, is centred.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    ShowModal();
    // The form has been unloaded by now, so the result is read from Level().
    return Level().Result;
}

// The result is stored before Unload, which ends the modal wait in ShowSubForm.
void ArmChoiceForm::Exit() {
    Level().Result = 0;
    Unload();
    EndProgram();
}

void ArmChoiceForm::Select() {
    if (forms::ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"),
                              forms::MsgIcon::Question,
                              forms::MsgButtons::OkCancel) != forms::MsgResult::Ok) {
        // Declining the confirmation does not return to the choice: it takes the same way out as
        // the Exit button and ends the program.
        Exit();
        return;
    }
    const int32_t arm = Combo1->currentData().toInt();
    const int32_t r = StartArmControl(arm, Option2->isChecked());
    // An arm that could not be opened leaves the operator here, with its error shown.
    if (r != 0) return;
    Level().Result = 1;
    Unload();
}

}  // namespace zr70::console
