// The tool offset dialog: four real fields in mm, each row one parameter
// word, shown with one fixed digit before the point and sent unconverted.
#include "console/settings/default_tool_offset_form.hpp"

#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "core/model/parameter_entries.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

// Position k in kRows ties a row together: its label, its field Text1(k), the parameter word shown
// there at opening and offsets_mm[k] in Set. Reordering the rows therefore also changes which
// set_tol argument a field feeds.
struct Row {
    const char* label;
    int prm_word;
};
// X, Y and Z offsets of the tool, then the work surface offset.
constexpr Row kRows[] = {
    {"X offset", kPrmToolOffset},
    {"Y offset", kPrmToolOffset + 1},
    {"Z offset", kPrmToolOffset + 2},
    {"Work surface offset", kPrmHandZOffset},
};
// The layout and the loops follow this count, but Set passes offsets_mm[0] to [3] by hand, so a
// fifth row would be parsed and not sent.
constexpr int kRowCount = static_cast<int>(std::size(kRows));
constexpr const char* kQuestion = "Set tool offset values";

using namespace design;

constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 420;

// Fixed border, no control box.
constexpr FormDesign kDesign{"Set tool offset", 4650, 2880, kNoColor, 0, kFixedBorder};

// One heading, three controls per row and two buttons: 1 + 3 * 4 + 2 = 15 entries, which must
// equal the number of rows[n++] writes below.
constexpr std::array<ControlDesign, 1 + 3 * kRowCount + 2> make_controls() {
    std::array<ControlDesign, 1 + 3 * kRowCount + 2> rows{};
    std::size_t n = 0;
    rows[n++] = Label("Label1", -1, 240, 120, 4000, 300, "Input tool offset.");
    for (int k = 0; k < kRowCount; ++k) {
        const int32_t top = kRowTop + kRowStep * k;
        const auto index = static_cast<int16_t>(k);
        rows[n++] = Label("Label2", index, 240, top + 45, 1800, 300, kRows[k].label);
        rows[n++] = TextBox("Text1", index, 2100, top, 1500, 360, "Text1", kAlignRight);
        rows[n++] = Label("Label3", index, 3720, top + 45, 720, 300, "[mm]");
    }
    // With four rows this is 540 + 420 * 4 + 120 = 2340, and the buttons end at 2775, inside the
    // design height of 2880. A further row would need a taller kDesign.
    const int32_t buttons_top = kRowTop + kRowStep * kRowCount + 120;
    rows[n++] = Button("Command1", -1, 720, buttons_top, 1380, 435, "Set");
    rows[n++] = Button("Command2", -1, 2640, buttons_top, 1380, 435, "Cancel", kCancel);
    return rows;
}
constexpr auto kControls = make_controls();

}  // namespace

DefaultToolOffsetForm::DefaultToolOffsetForm() : SingleForm(QStringLiteral("DefaultToolOffsetForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
    // Esc in a field closes the dialog at once, as its Cancel does.
    Text1.on().key_down = [this, navigate = Text1.on().key_down](int index, int16_t& key_code,
                                                                 int16_t shift) {
        if (key_code == kVkEscape) {
            // key_code is a reference, so the caller gets 0 back instead of Esc; the return then
            // keeps the earlier handler from running on an unloaded form.
            key_code = 0;
            Unload();
            return;
        }
        if (navigate) navigate(index, key_code, shift);
    };
}

void DefaultToolOffsetForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open([this] {
        ArmParameters parameters{};
        // Reading comes before the first setText, so a failure leaves every field as it was.
        if (Zr().get_prm(ArmNo, &parameters) != 0) return false;
        for (int k = 0; k < kRowCount; ++k)
            Text1(k)->setText(FormatShown(parameters.prm.f[kRows[k].prm_word], 3));
        return true;
    });
}

// All four fields are parsed before the question is asked: one that fails ends Set with nothing
// sent and the dialog still open.
void DefaultToolOffsetForm::Set() {
    float offsets_mm[kRowCount] = {};
    for (int k = 0; k < kRowCount; ++k) {
        if (!dialog_.ParseReal(Text1(k), offsets_mm[k])) return;
    }
    if (Confirm(QLatin1String(kQuestion)))
        Zr().set_tol(ArmNo, offsets_mm[0], offsets_mm[1], offsets_mm[2], offsets_mm[3]);
    // Reached after either answer, so declining the question also closes the dialog and drops the
    // typed values.
    Unload();
}

}  // namespace zr70::console
