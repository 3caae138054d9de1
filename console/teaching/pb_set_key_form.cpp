// The active-key dialog: sends the typed key without a question; a key that
// no teaching data has is the arm's to refuse, shown on the main panel.
#include "console/teaching/pb_set_key_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

using namespace design;

constexpr FormDesign kDesign{"Modify active teaching data", 4935, 1905, kNoColor, 0, 0};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 180, 4440, 300, "Designate the key of teaching data to be activated"),
    TextBox("Text1", -1, 1680, 600, 1440, 360, "Text1", kAlignRight),
    Button("Command1", 0, 840, 1140, 1260, 420, "Set"),
    Button("Command1", 1, 2640, 1140, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBSetKeyForm::PBSetKeyForm() : SingleForm(QStringLiteral("PBSetKeyForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer);
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void PBSetKeyForm::ShowSubForm() {
    dialog_.Open([this] {
        if (Zr().get_key(ArmNo, &Level().Key) != 0) return false;
        Text1->setText(QString::number(Level().Key));
        return true;
    });
}

void PBSetKeyForm::Set() {
    int32_t key = 0;
    const int16_t status = dialog_.ParseInteger(Text1.get(), key);
    if (status == kParseNotNumber || status == kParseUnreadable) return;
    Zr().act_pnt(ArmNo, status == kParseValid ? key : 0);
    Unload();
}

}  // namespace zr70::console
