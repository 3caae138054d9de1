// The JUMP deletion dialog: a key and a JUMP No. of at least 1 each, sent
// without a question.
#include "console/teaching/pb_del_jump_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// Deletes one JUMP record, named by a teaching-data key and a JUMP number. ShowSubForm offers the
// active key and leaves the number to be typed; Set passes both boxes through ParsePositive and
// calls del_jmp only when both are accepted. A rejected box gets the focus back and the dialog
// stays open.
constexpr const char* kPositiveText = "Designate a Positive Integer.";

using namespace design;

constexpr FormDesign kDesign{"Delete JUMP data", 5175, 2655, kNoColor, 0, 0};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4680, 540,
          "Input JUMP No. and Teaching data key No. you want to want to delete.", kWordWrap),
    Label("Label2", 0, 240, 825, 2400, 300, "Teaching data Key No."),
    TextBox("Text1", 0, 2760, 780, 1440, 360, "", kAlignRight),
    Label("Label2", 1, 240, 1245, 2400, 300, "JUMP No."),
    TextBox("Text1", 1, 2760, 1200, 1440, 360, "", kAlignRight),
    Button("Command1", 0, 960, 1740, 1260, 420, "Set"),
    Button("Command1", 1, 2880, 1740, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBDelJumpForm::PBDelJumpForm() : SingleForm(QStringLiteral("PBDelJumpForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::SignedInteger);
    // Right moves on like Down.
    Text1.on().key_down = [this](int index, int16_t& key_code, int16_t) {
        if (key_code != kVkRight) {
            dialog_.Navigate(index, key_code);
            return;
        }
        // Navigate receives a local Down code, so the real key code is cleared only if Navigate
        // reports that it acted; otherwise Right keeps its normal effect in the box.
        int16_t down = kVkDown;
        if (dialog_.Navigate(index, down)) key_code = 0;
    };
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void PBDelJumpForm::ShowSubForm() {
    dialog_.Open([this] {
        int32_t key = 0;
        // A failed key read returns false before either box is filled.
        if (Zr().get_key(ArmNo, &key) != 0) return false;
        Text1(0)->setText(QString::number(key));
        Text1(1)->setText(QString());
        return true;
    });
}

// Zero and negative numbers are refused here even though the fields are set up as signed. The
// rejected number may remain in value, so it must not be used after false.
bool PBDelJumpForm::ParsePositive(int field, int32_t& value) {
    int16_t status = kParseValid;
    value = ParseIntegerText(Text1(field)->text(), status);
    if (status == kParseValid && value > 0) return true;
    ShowErrorBox(QLatin1String(kPositiveText));
    if (!IsUnloaded()) Text1(field)->setFocus(Qt::OtherFocusReason);
    return false;
}

void PBDelJumpForm::Set() {
    int32_t key = 0;
    int32_t number = 0;
    // The key is checked first, and a bad key stops the check, so one press of "Set" shows at most
    // one error box.
    if (!ParsePositive(0, key) || !ParsePositive(1, number)) return;
    Zr().del_jmp(ArmNo, key, number);
    Unload();
}

}  // namespace zr70::console
