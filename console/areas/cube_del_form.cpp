// "CUBE delete": the typed area is cleared whole (valid word, definition,
// corners and comment) without a question.
#include "console/areas/cube_del_form.hpp"

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

using namespace design;

// Takes one area number and sends the deletion of that area for the arm in ArmNo. Each opening
// starts the field at 0, and Set runs the shared number check before anything is sent. A refused
// number keeps the dialog open for another try.
constexpr FormDesign kDesign{"CUBE delete", 4680, 1920, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4200, 300, "Input the CUBE No.(0-23) you want to delete"),
    TextBox("Text1", -1, 1440, 540, 900, 360, "", kAlignRight),
    Label("Label2", -1, 2400, 600, 600, 300, "__"),
    Button("Command1", 0, 840, 1140, 1200, 420, "Set"),
    Button("Command1", 1, 2400, 1140, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeDelForm::CubeDelForm() : SingleForm(QStringLiteral("CubeDelForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer);
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void CubeDelForm::ShowSubForm() {
    dialog_.Open([this] {
        // 0 is itself an area number, so Set pressed without typing acts on area 0.
        Text1->setText(QStringLiteral("0"));
        return true;
    });
}

void CubeDelForm::Set() {
    int32_t n = 0;
    // n is written only on acceptance, so del_cub below is not reached with the initial 0 standing
    // in for a refused entry.
    if (!AcceptCubeNumber(Text1.get(), n)) {
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Zr().del_cub(ArmNo, n);
    Unload();
}

}  // namespace zr70::console
