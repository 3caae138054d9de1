// The coordinate conversion matrix dialog: two matrices of three lines of
// four cells each (the rows x, y, z of the columns N, O, A, P), sent as typed;
// no test that the rotation columns are orthonormal.
#include "console/settings/pb_shift_matrix_form.hpp"

#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr int kCells = 12;  // cells of one matrix; element k is row k / 4, column k % 4
constexpr const char* kQuestion = "Send the conversion matrix";

// The position column (elements 3, 7, 11) in mm with three decimals, the
// direction cosines with six.
constexpr int decimals_of(int element) {
    return element % 4 == 3 ? 3 : 6;
}

using namespace design;

constexpr int32_t kCellLeft = 240;
constexpr int32_t kCellWidth = 1560;
constexpr int32_t kCellHeight = 360;
constexpr int32_t kLineStep = 420;
constexpr int32_t kMatrixTop[2] = {120, 2040};  // each matrix's instruction line
constexpr const char* kInstructions[2] = {"Input work data coordinate matrix",
                                          "Input teaching data coordinate matrix"};
constexpr const char* kColumns[4] = {"N", "O", "A", "P"};

// Fixed single border, no control box.
constexpr FormDesign kDesign{"Coordinate conversion matrix", 6870, 4620, kNoColor, 0, kFixedBorder};

constexpr std::array<ControlDesign, 2 + 8 + 2 * kCells + 2> make_controls() {
    std::array<ControlDesign, 2 + 8 + 2 * kCells + 2> rows{};
    std::size_t n = 0;
    for (int matrix = 0; matrix < 2; ++matrix) {
        const int32_t top = kMatrixTop[matrix];
        rows[n++] =
            Label("Label2", static_cast<int16_t>(matrix), kCellLeft, top, 6000, 300, kInstructions[matrix]);
        for (int column = 0; column < 4; ++column) {
            rows[n++] =
                Label("Label1", static_cast<int16_t>(4 * matrix + column), kCellLeft + column * kCellWidth,
                      top + 360, kCellWidth - 120, 300, kColumns[column], kAlignCenter);
        }
        for (int k = 0; k < kCells; ++k) {
            rows[n++] =
                TextBox("Text1", static_cast<int16_t>(kCells * matrix + k), kCellLeft + (k % 4) * kCellWidth,
                        top + 720 + (k / 4) * kLineStep, kCellWidth - 120, kCellHeight, "0.0", kAlignRight);
        }
    }
    rows[n++] = Button("Command1", -1, 2520, 3960, 1380, 435, "Set");
    rows[n++] = Button("Command2", -1, 4260, 3960, 1380, 435, "Cancel", kCancel);
    return rows;
}
constexpr auto kControls = make_controls();

}  // namespace

PBShiftMatrixForm::PBShiftMatrixForm() : SingleForm(QStringLiteral("PBShiftMatrixForm")) {
    BuildForm(*this, kDesign, kControls);
    // Along each line, and from the last cell of the work data matrix to the
    // first of the teaching data matrix.
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBShiftMatrixForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open([this] {
        PoseMatrix first{};
        PoseMatrix second{};
        if (Zr().get_mat(ArmNo, &first, &second) != 0) return false;
        for (int k = 0; k < kCells; ++k) {
            Text1(k)->setText(FormatShown(first.m[k], decimals_of(k)));
            Text1(kCells + k)->setText(FormatShown(second.m[k], decimals_of(k)));
        }
        return true;
    });
}

void PBShiftMatrixForm::Set() {
    PoseMatrix matrices[2] = {};
    // In index order, so the lowest failing cell is the one reported.
    for (int field = 0; field < 2 * kCells; ++field) {
        if (!dialog_.ParseReal(Text1(field), matrices[field / kCells].m[field % kCells])) return;
    }
    if (Confirm(QLatin1String(kQuestion))) Zr().set_mat(ArmNo, &matrices[0], &matrices[1]);
    Unload();
}

}  // namespace zr70::console
