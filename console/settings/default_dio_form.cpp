// The DIO mask dialog: box i of an array is bit i of one mask word. The box
// places and captions of its four grids are its own (the system masks' second
// port runs from bit 15 at the top down to bit 8, the user DO ports count
// from 0).
#include "console/settings/default_dio_form.hpp"

#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/settings/dio_boxes.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr int32_t kDi = 0;
constexpr int32_t kDo = 1;
constexpr int32_t kSystemBoard = 0;
constexpr int32_t kUserBoard = 1;
constexpr int kChannels = dio_boxes::kChannels;
// A user mask of all ones ticks no box.
constexpr int32_t kAllOnes = -1;

// One mask word: what it is to the library and which boxes show it, in the
// order in which Set sends them.
struct Mask {
    int32_t which;  // 0 DI, 1 DO
    int32_t board;  // 0 system, 1 user
    int bits;
};
constexpr Mask kMasks[4] = {
    {kDi, kSystemBoard, dio_boxes::kSystemBoxes},
    {kDi, kUserBoard, dio_boxes::kUserBoxes},
    {kDo, kSystemBoard, dio_boxes::kSystemBoxes},
    {kDo, kUserBoard, dio_boxes::kUserBoxes},
};
constexpr int kSystemDi = 0;
constexpr int kUserDi = 1;
constexpr int kSystemDo = 2;
constexpr int kUserDo = 3;

// System masks: bits 0 to 7 down the first column "Port1", bits 15 down to 8
// down the second "Port2".
constexpr dio_boxes::BoxPlace system_place(int bit) {
    if (bit < kChannels) return {0, bit, dio_boxes::kPortChannel[1][bit]};
    const int row = 2 * kChannels - 1 - bit;
    return {1, row, dio_boxes::kPortChannel[2][row]};
}
// User DI: "Port1" to "Port3"; user DO: "Port0" to "Port2".
constexpr dio_boxes::BoxPlace user_di_place(int bit) {
    return dio_boxes::PlainPlace(bit);
}
constexpr dio_boxes::BoxPlace user_do_place(int bit) {
    return {bit / kChannels, bit % kChannels, dio_boxes::kPortChannel[bit / kChannels][bit % kChannels]};
}

using namespace design;

constexpr int32_t kGridTop = 600;
constexpr int32_t kButtonsTop = kGridTop + dio_boxes::kGridHeight + 60;

// No control box.
constexpr FormDesign kDesign{"Set DIO mask", dio_boxes::kGridWidth, kButtonsTop + 600, kNoColor, 0,
                             kFixedBorder};

constexpr std::array<ControlDesign, 2 + dio_boxes::kRowCount + 2> make_controls() {
    std::array<ControlDesign, 2 + dio_boxes::kRowCount + 2> rows{};
    std::size_t n = 0;
    rows[n++] = Label("Label1", -1, 240, 180, 1500, 300, "Arm 0 or 1");
    rows[n++] = Label("Label2", -1, 1800, 150, 600, 330, "", kBordered | kAlignRight);
    n = dio_boxes::Add(rows, n, kGridTop, &system_place, &user_di_place, &system_place, &user_do_place);
    rows[n++] = Button("Command1", 0, dio_boxes::kGridWidth - 3240, kButtonsTop, 1380, 435, "Set");
    rows[n++] =
        Button("Command1", 1, dio_boxes::kGridWidth - 1740, kButtonsTop, 1380, 435, "Cancel", kCancel);
    return rows;
}
constexpr auto kControls = make_controls();

}  // namespace

DefaultDIOForm::DefaultDIOForm() : SingleForm(QStringLiteral("DefaultDIOForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.SetButtons(Command1, [this] { Set(); });
    Check1.on().click = [this](int) { changed_[kSystemDi] = true; };
    Check3.on().click = [this](int) { changed_[kUserDi] = true; };
    Check2.on().click = [this](int) { changed_[kSystemDo] = true; };
    Check4.on().click = [this](int) { changed_[kUserDo] = true; };
}

void DefaultDIOForm::ShowSubForm() {
    // No control is given the focus.
    dialog_.Open([this] { return ReadOpening(); });
}

bool DefaultDIOForm::ReadOpening() {
    ArmStatus status{};
    if (Zr().get_sts(ArmNo, &status) != 0) return false;
    Label2->setText(QString::number(status.slot));

    int32_t(&masks)[4] = Level().Masks;
    for (int32_t& mask : masks) mask = 0;
    const bool user_io = UserDioPresent != 0;
    if (user_io) {
        for (int m : {kUserDi, kUserDo}) {
            if (Zr().get_msk(ArmNo, kMasks[m].which, kMasks[m].board, &masks[m]) != 0) return false;
        }
    } else {
        dio_boxes::DisableAllButFirstSystemPort(*this);
    }
    for (int m : {kSystemDi, kSystemDo}) {
        if (Zr().get_msk(ArmNo, kMasks[m].which, kMasks[m].board, &masks[m]) != 0) return false;
    }

    const ControlArray<QCheckBox>* boxes[4] = {&Check1, &Check3, &Check2, &Check4};
    for (int m = 0; m < 4; ++m) {
        const bool user = kMasks[m].board == kUserBoard;
        if (user && (!user_io || masks[m] == kAllOnes)) continue;
        for (int bit = 0; bit < kMasks[m].bits; ++bit) {
            if ((masks[m] & (int32_t{1} << bit)) != 0) (*boxes[m])(bit)->setChecked(true);
        }
    }
    return true;
}

void DefaultDIOForm::Set() {
    const ControlArray<QCheckBox>* boxes[4] = {&Check1, &Check3, &Check2, &Check4};
    const bool user_io = UserDioPresent != 0;
    for (int m = 0; m < 4; ++m) {
        // Without user I/O the user masks stay as the controller holds them.
        if (kMasks[m].board == kUserBoard && !user_io) continue;
        int32_t mask = Level().Masks[m];
        if (changed_[m]) {
            mask = 0;
            for (int bit = 0; bit < kMasks[m].bits; ++bit) {
                if ((*boxes[m])(bit)->isChecked()) mask |= int32_t{1} << bit;
            }
        }
        Zr().dio_msk(ArmNo, kMasks[m].which, kMasks[m].board, mask);
    }
    Unload();
}

}  // namespace zr70::console
