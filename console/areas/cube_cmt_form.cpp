// "Set CUBE comment": the area's comment read at "Set No." (any area, defined
// or free) and replaced by Set without a question; an emptied field clears it.
#include "console/areas/cube_cmt_form.hpp"

#include <string>

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

using namespace design;

constexpr FormDesign kDesign{"Set CUBE comment", 5160, 2760, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label2", -1, 240, 120, 4200, 300, "Input CUBE No.(0-23), first."),
    Label("Label1", -1, 240, 540, 1080, 300, "Cube No."),
    TextBox("Text2", -1, 1320, 500, 900, 360, "", kAlignRight),
    Button("Command2", -1, 2400, 480, 1200, 420, "Set No."),
    TextBox("Text1", -1, 240, 1140, 4680, 360, "********************************"),
    Label("Label3", -1, 240, 1560, 2400, 300, "up to 32 bytes"),
    Button("Command1", 0, 1200, 2040, 1200, 420, "Set"),
    Button("Command1", 1, 2760, 2040, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeCmtForm::CubeCmtForm() : SingleForm(QStringLiteral("CubeCmtForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text2, FieldKind::Integer, 0, /*select_all=*/false);
    dialog_.AddField(Text1, FieldKind::Text, kCubeCommentBytes, /*select_all=*/false);
    dialog_.SetButtons(Command1, [this] { Set(); });
    Text2.on().key_down = [this](int, int16_t& key, int16_t) {
        if (key != kVkUp && key != kVkDown && key != kVkReturn) return;
        Command2->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        if (key != kVkUp && key != kVkDown && key != kVkReturn) return;
        Command1(0)->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Command2.on().click = [this](int) { SetNumber(); };
}

void CubeCmtForm::ShowSubForm() {
    dialog_.Open([this] {
        Command1(0)->setEnabled(false);
        Text1->setEnabled(false);
        Text1->clear();
        return true;
    });
}

void CubeCmtForm::SetNumber() {
    int32_t n = 0;
    // OK and Cancel on the range box; either answer leads back to the field.
    if (!AcceptCubeNumber(Text2.get(), n, forms::MsgButtons::OkCancel)) {
        Text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    Level().CubeNo = n;
    has_area_ = true;
    Text1->setEnabled(true);
    ::CubeInfo info{};
    if (ReadCube(n, info) != 0) return;
    Text1->setText(CubeCommentText(info));
    Command1(0)->setEnabled(true);
    Text1->setFocus(Qt::OtherFocusReason);
}

void CubeCmtForm::Set() {
    if (!has_area_) return;
    // Cut to 32 bytes at a character boundary: pasted text is not limited.
    const std::string text = FieldAnsiText(Text1.get(), kCubeCommentBytes);
    Zr().cub_cmt(ArmNo, Level().CubeNo, text.c_str());
    Unload();
}

}  // namespace zr70::console
