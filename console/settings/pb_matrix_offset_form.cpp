// The position offset of the work data coordinate matrix: dX, dY and dZ in mm
// are its position column. Set keeps the matrix's rotation and the teaching
// data coordinate matrix as they were read, so an offset never wipes a frame
// set elsewhere.
#include "console/settings/pb_matrix_offset_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr int kOffsets = 3;
// Element 4i + 3 of a pose matrix is row i of its position column.
constexpr int position_element(int row) {
    return 4 * row + 3;
}
constexpr const char* kQuestion = "Send conversion matrix";

using namespace design;

// Fixed single border, no control box.
constexpr FormDesign kDesign{"Coordinates conversion matrix", 3810, 2610, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 3300, 300, "Input position offset"),
    Label("Label2", 0, 240, 585, 600, 300, "dX"),
    TextBox("Text1", 0, 840, 540, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 0, 2460, 585, 720, 300, "[mm]"),
    Label("Label2", 1, 240, 1005, 600, 300, "dY"),
    TextBox("Text1", 1, 840, 960, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 1, 2460, 1005, 720, 300, "[mm]"),
    Label("Label2", 2, 240, 1425, 600, 300, "dZ"),
    TextBox("Text1", 2, 840, 1380, 1500, 360, "0.0", kAlignRight),
    Label("Label3", 2, 2460, 1425, 720, 300, "[mm]"),
    Button("Command1", -1, 360, 1920, 1260, 435, "Set"),
    Button("Command2", -1, 2040, 1920, 1260, 435, "Cancel", kCancel),
};

}  // namespace

PBMatrixOffsetForm::PBMatrixOffsetForm() : SingleForm(QStringLiteral("PBMatrixOffsetForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBMatrixOffsetForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open([this] {
        PoseMatrix first{};
        PoseMatrix second{};
        if (Zr().get_mat(ArmNo, &first, &second) != 0) return false;
        Level().First = first;
        Level().Second = second;
        for (int i = 0; i < kOffsets; ++i) Text1(i)->setText(FormatShown(first.m[position_element(i)], 3));
        return true;
    });
}

void PBMatrixOffsetForm::Set() {
    PoseMatrix first = Level().First;
    for (int i = 0; i < kOffsets; ++i) {
        float offset_mm = 0.0f;
        if (!dialog_.ParseReal(Text1(i), offset_mm)) return;
        first.m[position_element(i)] = offset_mm;
    }
    if (Confirm(QLatin1String(kQuestion))) {
        const PoseMatrix second = Level().Second;
        Zr().set_mat(ArmNo, &first, &second);
    }
    Unload();
}

}  // namespace zr70::console
