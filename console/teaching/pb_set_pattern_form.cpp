// The velocity pattern dialog. Its option index is the velocity profile.
#include "console/teaching/pb_set_pattern_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/teaching/pb_accel_form.hpp"

namespace zr70::console {
namespace {

// The order is fixed by the data: a point's profile number picks the button of the same index, and
// that index goes to PBAccelForm as its kind. Reordering the names would only mislabel the
// buttons.
constexpr const char* kPatternNames[] = {"Constant", "Acceleration", "Deceleration",
                                         "Acceleration-Deceleration"};
// Must equal the number of names above and of Option1 entries in kControls, since the loops and
// the arrow keys run up to it.
constexpr int kPatternCount = 4;
constexpr int32_t kProfileAttribute = 0x7302;

using namespace design;

constexpr FormDesign kDesign{"Set teaching point attribution", 4200, 3000, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 180, 3600, 300, "Label1"),
    Option("Option1", 0, 480, 600, 3240, 300, "Option1"),
    Option("Option1", 1, 480, 960, 3240, 300, "Option1"),
    Option("Option1", 2, 480, 1320, 3240, 300, "Option1"),
    Option("Option1", 3, 480, 1680, 3240, 300, "Option1"),
    Button("Command1", 0, 480, 2220, 1260, 420, "Set"),
    Button("Command1", 1, 2280, 2220, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBSetPatternForm::PBSetPatternForm() : SingleForm(QStringLiteral("PBSetPatternForm")) {
    BuildForm(*this, kDesign, kControls);
    // The second callback is Cancel. It clears the flag before Unload because OnUnload passes it
    // to dialog_.Closing, and a cancelled dialog hands over to nobody.
    dialog_.SetButtons(
        Command1, [this] { Set(); },
        [this] {
            Level().HandOver = 0;
            Unload();
        });
    Option1.on().key_down = [this](int index, int16_t& key_code, int16_t) { OptionKeyDown(index, key_code); };
}

void PBSetPatternForm::ShowSubForm() {
    QRadioButton* selected = nullptr;
    // The first lambda reads and fills, the second places the focus. Both capture the local
    // selected by reference, so neither may be kept to run after this method returns.
    dialog_.Open(
        [this, &selected] {
            TeachingPoint point{};
            if (Zr().get_pnt(ArmNo, &point) != 0) return false;
            Label1->setText(QStringLiteral("Set velocity pattern"));
            for (int i = 0; i < kPatternCount; ++i) Option1(i)->setText(QLatin1String(kPatternNames[i]));
            // A null button leaves no pattern checked here and the focus untouched in the second
            // lambda.
            selected = Option1(point.profile);
            if (selected != nullptr) selected->setChecked(true);
            return true;
        },
        [&selected] {
            if (selected != nullptr) selected->setFocus(Qt::OtherFocusReason);
        });
}

void PBSetPatternForm::Set() {
    // Cleared first, so that a flag left by an earlier hand-over never skips this closing.
    Level().HandOver = 0;
    // "Constant" has no ramp times, so three zeros are written here and control falls through to
    // Unload.
    if (Option1(0)->isChecked()) {
        const int32_t values[3] = {0, 0, 0};
        Zr().set_pnt(ArmNo, kProfileAttribute, values, 0.0f);
    } else {
        // A ramp leaves through the return, past the Unload below. If no button is checked, the
        // loop ends and the dialog closes with nothing written.
        for (int i = 1; i < kPatternCount; ++i) {
            if (!Option1(i)->isChecked()) continue;
            int16_t kind = static_cast<int16_t>(i);
            PBAccelForm::Instance().ShowSubForm(kind);
            dialog_.HandOver(Level().HandOver);
            return;
        }
    }
    Unload();
}

void PBSetPatternForm::OptionKeyDown(int index, int16_t& key_code) {
    QWidget* target = nullptr;
    // Moves past either end go to Set: Down on index 3 fails 3 + 1 < 4, and Up on index 0 has no
    // button before it.
    if (key_code == kVkDown || key_code == kVkReturn)
        target = index + 1 < kPatternCount ? static_cast<QWidget*>(Option1(index + 1)) : Command1(0);
    else if (key_code == kVkUp)
        target = index > 0 ? static_cast<QWidget*>(Option1(index - 1)) : Command1(0);
    // Other keys leave with key_code unchanged; a handled one is zeroed to mark it as consumed.
    if (target == nullptr) return;
    target->setFocus(Qt::OtherFocusReason);
    key_code = 0;
}

}  // namespace zr70::console
