// The simulation magnification dialog of the start-up.
#include "console/panel/sim_magnify_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/program.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

// Lets the operator set the arm's simulation magnification before a simulation starts. ShowSubForm
// fills Text1 with the value read for ArmNo and stays in ShowModal; Set checks the text, sends it
// and unloads the form. OnUnload then ends the program unless SetFlag is 1, so the caller has to
// test ProgramEnded once the dialog has returned.
constexpr int32_t kMinMagnification = 1;
constexpr int32_t kMaxMagnification = 50;

using namespace design;

// Fixed border, no control box (and so no minimise or maximise buttons).
constexpr FormDesign kDesign{"Magnification for simulation", 5070, 2100, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label2", -1, 240, 180, 4590, 495, "Please set the magnification for simulation (by integer 1-50)",
          kWordWrap),
    Label("Label1", -1, 240, 900, 1500, 300, "Magnification"),
    TextBox("Text1", -1, 1800, 855, 1095, 360, "", kAlignRight),
    Button("Command1", -1, 3240, 1350, 1335, 435, "Set"),
};

}  // namespace

SimMagnifyForm::SimMagnifyForm() : SingleForm(QStringLiteral("SimMagnifyForm")) {
    BuildForm(*this, kDesign, kControls);
    Command1.on().click = [this](int) { Set(); };
    Command1.on().key_down = [this](int, int16_t& key, int16_t) { EscapeUnloads(key); };
    on().key_down = [this](int, int16_t& key, int16_t) { EscapeUnloads(key); };
    Text1.on().got_focus = [this](int) { SelectAllText(Text1.get()); };
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        // Return sends nothing here: like the arrow keys it only moves the focus to Command1,
        // whose click runs Set.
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
    int32_t magnification = 0;
    Zr().get_sim(ArmNo, &magnification);
    Text1->setText(QString::number(magnification));
    PlaceAtAnchor(this);
    ShowModal();
}

void SimMagnifyForm::Set() {
    int16_t status = 0;
    const int32_t v = ParseIntegerText(Text1->text(), status);
    // The parse status is tested before v, so text that is no valid number is refused whatever v
    // holds. 1 and 50 pass, 0 and 51 do not.
    if (status != kParseValid || v < kMinMagnification || v > kMaxMagnification) {
        forms::ShowMessageBox(QStringLiteral("Designate a positive value less then or equal to 50"),
                              QStringLiteral("Error"), forms::MsgIcon::Critical, forms::MsgButtons::Ok);
        // The form may have been unloaded while the box was open; Text1 gets the focus only if it
        // was not.
        if (!IsUnloaded()) Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Zr().set_sim(ArmNo, v);
    // Must come before Unload: OnUnload reads the flag and would end the program if it were still
    // 0.
    Level().SetFlag = 1;
    Unload();
}

void SimMagnifyForm::EscapeUnloads(int16_t& key_code) {
    if (key_code == kVkEscape) Unload();
}

void SimMagnifyForm::OnUnload() {
    if (Level().SetFlag == 0) EndProgram();
}

}  // namespace zr70::console
