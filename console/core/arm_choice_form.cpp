// The arm choice of the start-up.
#include "console/core/arm_choice_form.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "console/core/message_box.hpp"
#include "console/core/startup.hpp"

namespace zr70::console {

// Lets the operator pick an arm and actual or simulated operation, and holds the caller until arm
// control has started or the operator leaves. ShowSubForm blocks in ShowModal while the button
// handlers do the work. Select and Exit each leave an answer in Level().Result before unloading
// the form, 1 for a started arm and 0 for leaving, and ShowSubForm returns it.
ArmChoiceForm::ArmChoiceForm() : SingleForm(QStringLiteral("ArmChoiceForm")) {
    SetCaption(QStringLiteral("Select arm"));
    SetControlBox(false);
    SetFixedBorder(3990, 2760);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Select an arm"), this));
    SetTwipsGeometry(Label1.get(), 240, 180, 3000, 300);
    Combo1.Bind(this, QStringLiteral("Combo1"), new QComboBox(this));
    // The arm number travels as item data, so Select reads 0 to 15 directly and the caption can
    // change freely.
    for (int arm = 0; arm <= 15; ++arm) Combo1->addItem(QStringLiteral("ARM%1").arg(arm), arm);
    SetTwipsGeometry(Combo1.get(), 240, 540, 1800, 360);
    Option1.Bind(this, QStringLiteral("Option1"), new QRadioButton(QStringLiteral("Actual machine"), this));
    SetTwipsGeometry(Option1.get(), 240, 1080, 2400, 300);
    Option2.Bind(this, QStringLiteral("Option2"), new QRadioButton(QStringLiteral("Simulation"), this));
    SetTwipsGeometry(Option2.get(), 240, 1440, 2400, 300);
    Option1->setChecked(true);
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Select"), this));
    SetTwipsGeometry(Command1.get(), 240, 1980, 1575, 435);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Exit"), this));
    SetTwipsGeometry(Command2.get(), 2100, 1980, 1575, 435);
    SetCancelButton(Command2.get());

    Command1.on().click = [this](int) { Select(); };
    Command2.on().click = [this](int) { Exit(); };
}

int16_t ArmChoiceForm::ShowSubForm() {
    SetTopmost(true);
    Combo1->setCurrentIndex(0);
    // Centres the whole frame, title bar included, in the area the desktop leaves free; with no
    // primary screen the position stays as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    ShowModal();
    return Level().Result;
}

void ArmChoiceForm::Exit() {
    Level().Result = 0;
    Unload();
    EndProgram();
}

void ArmChoiceForm::Select() {
    if (forms::ShowMessageBox(QStringLiteral("Start Arm control"), QStringLiteral("Confirm"),
                              forms::MsgIcon::Question,
                              forms::MsgButtons::OkCancel) != forms::MsgResult::Ok) {
        // Declining the confirmation takes the same way out as the Exit button; it does not return
        // to the choice.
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
