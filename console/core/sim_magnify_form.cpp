// The simulation magnification dialog of the start-up.
#include "console/core/sim_magnify_form.hpp"

#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/message_box.hpp"
#include "console/core/startup.hpp"
#include "console/core/zrlib_status.hpp"

namespace zr70::console {
namespace {

// Asks for the simulation magnification in a modal dialog and hands an accepted integer from 1 to
// 50 to the arm library. ShowSubForm fills the field from the library, Set checks and stores the
// entry, and OnUnload reads SetFlag to tell whether a value was accepted. Leaving the dialog
// without one ends the program.
constexpr int32_t kMinMagnification = 1;
constexpr int32_t kMaxMagnification = 50;

}  // namespace

SimMagnifyForm::SimMagnifyForm() : SingleForm(QStringLiteral("SimMagnifyForm")) {
    SetCaption(QStringLiteral("Magnification for simulation"));
    SetControlBox(false);
    SetFixedBorder(5070, 2100);
    Label2.Bind(
        this, QStringLiteral("Label2"),
        new QLabel(QStringLiteral("Please set the magnification for simulation (by integer 1-50)"), this));
    Label2->setWordWrap(true);
    SetTwipsGeometry(Label2.get(), 240, 180, 4590, 495);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Magnification"), this));
    SetTwipsGeometry(Label1.get(), 240, 900, 1500, 300);
    Text1.Bind(this, QStringLiteral("Text1"), new QLineEdit(this));
    Text1->setAlignment(Qt::AlignRight);
    SetTwipsGeometry(Text1.get(), 1800, 855, 1095, 360);
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 3240, 1350, 1335, 435);

    Command1.on().click = [this](int) { Set(); };
    Command1.on().key_down = [this](int, int16_t& key, int16_t) { EscapeUnloads(key); };
    on().key_down = [this](int, int16_t& key, int16_t) { EscapeUnloads(key); };
    Text1.on().got_focus = [this](int) { SelectAllText(Text1.get()); };
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        // Return only moves the focus to the button, as the arrow keys do; the value is not stored
        // until the button is clicked.
        if (key == kVkUp || key == kVkDown || key == kVkReturn) {
            Command1->setFocus(Qt::OtherFocusReason);
            return;
        }
        EscapeUnloads(key);
    };
    Text1.on().key_press = [this](int, int16_t& key) {
        FilterFieldKey(FieldKind::Integer, key, Text1.get());
    };
}

void SimMagnifyForm::ShowSubForm(int16_t /*Index*/) {
    SetTopmost(true);
    // If the routine writes nothing, the field shows 0, which Set refuses.
    int32_t magnification = 0;
    CallRoutine(&zr_get_sim, ArmNo, &magnification);
    Text1->setText(QString::number(magnification));
    PlaceAtAnchor(this);
    ShowModal();
}

void SimMagnifyForm::Set() {
    int16_t status = 0;
    const int32_t v = ParseIntegerText(Text1->text(), status);
    // The limits are inclusive: 1 and 50 pass, while 0, 51 and text that does not parse keep the
    // dialog open.
    if (status != kParseValid || v < kMinMagnification || v > kMaxMagnification) {
        forms::ShowMessageBox(QStringLiteral("Designate a positive value less then or equal to 50"),
                              QStringLiteral("Error"), forms::MsgIcon::Critical, forms::MsgButtons::Ok);
        // The form may have been unloaded while the message box was open, so the field is touched
        // only if it is still loaded.
        if (!IsUnloaded()) Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    CallRoutine(&zr_set_sim, ArmNo, v);
    // Must come before Unload, because OnUnload takes a flag of 0 as a cancelled start-up and ends
    // the program.
    Level().SetFlag = 1;
    Unload();
}

void SimMagnifyForm::EscapeUnloads(int16_t& key_code) {
    if (key_code == kVkEscape) Unload();
}

void SimMagnifyForm::OnUnload() {
    // Escape arrives here with the flag still 0 unless Set has accepted a value.
    if (Level().SetFlag == 0) EndProgram();
}

}  // namespace zr70::console
