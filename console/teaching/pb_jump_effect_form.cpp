// The JUMP evaluation switch. The setting is sent before any playback starts,
// so cancelling the playback afterwards does not undo it.
#include "console/teaching/pb_jump_effect_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/teaching/pb_playback_form.hpp"

namespace zr70::console {
namespace {

// Switches JUMP evaluation on or off for the arm and, depending on how it was opened, goes on to a
// forward playback. ShowSubForm keeps the mode in Level().Index and selects the option matching
// the current state; Set sends the choice, then starts a single playback, opens the repeat-count
// dialog or simply finishes. Level().ClosedByCancel carries the outcome to OnUnload, so it must be
// settled before Unload runs.
constexpr int16_t kSingleForward = 2;
constexpr int16_t kRepeated = 3;
constexpr int32_t kForwardPlayback = 2;
constexpr const char* kForwardQuestion = "This will playback forward.";

using namespace design;

constexpr FormDesign kDesign{"JUMP condition", 3960, 2100, kNoColor, 0, 0};
constexpr ControlDesign kControls[] = {
    Frame("Frame1", -1, 240, 120, 3480, 780, ""),
    Option("Option1", -1, 240, 300, 1320, 300, "Valid").In("Frame1"),
    Option("Option2", -1, 1920, 300, 1320, 300, "Invalid").In("Frame1"),
    Button("Command1", 0, 360, 1140, 1260, 420, "Set"),
    Button("Command1", 1, 2160, 1140, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBJumpEffectForm::PBJumpEffectForm() : SingleForm(QStringLiteral("PBJumpEffectForm")) {
    BuildForm(*this, kDesign, kControls);
    Option1->setChecked(true);  // the design's selection
    for (Control<QRadioButton>* option : {&Option1, &Option2}) {
        // Return, Right and Down all jump to "Set", and the code is cleared so that the arrows
        // don't also change the selected option.
        option->on().key_down = [this](int, int16_t& key_code, int16_t) {
            if (key_code == kVkReturn || key_code == kVkRight || key_code == kVkDown) {
                Command1(0)->setFocus(Qt::OtherFocusReason);
                key_code = 0;
            }
        };
    }
    dialog_.SetButtons(
        Command1, [this] { Set(); },
        [this] {
            // Written before Unload because OnUnload reads it to tell a cancel from a hand-over.
            Level().ClosedByCancel = -1;
            Unload();
        });
}

void PBJumpEffectForm::ShowSubForm(int16_t Index) {
    Level().Index = Index;
    // Until a Set sends, a closing is not the hand-over: a failed read gives the
    // focus back to the main panel.
    Level().ClosedByCancel = -1;
    QRadioButton* focused = nullptr;
    dialog_.Open(
        [this, &focused] {
            int32_t state = 0;
            if (Zr().get_ena(ArmNo, &state) != 0) return false;
            // A state other than 0 or 1 leaves focused null, so the selection stays as it was and
            // no option takes the focus.
            if (state == 0) focused = Option2.get();
            if (state == 1) focused = Option1.get();
            if (focused != nullptr) focused->setChecked(true);
            return true;
        },
        [&focused] {
            if (focused != nullptr) focused->setFocus(Qt::OtherFocusReason);
        });
}

void PBJumpEffectForm::Set() {
    if (Option1->isChecked()) {
        Zr().ena_jmp(ArmNo, 1);
    } else if (Option2->isChecked()) {
        Zr().ena_jmp(ArmNo, 0);
    }
    if (Level().Index == kSingleForward) {
        // Declining leaves ClosedByCancel at -1 and starts nothing, yet the dialog still closes
        // through the common Unload below.
        if (Confirm(QLatin1String(kForwardQuestion))) {
            Zr().ply_pnt(ArmNo, kForwardPlayback, 0, 1);
            Level().ClosedByCancel = 0;
        }
    } else if (Level().Index == kRepeated) {
        // The repeat-count dialog is opened before this one unloads, and the 0 stored next lets
        // OnUnload report the hand-over.
        PBPlaybackForm::Instance().ShowSubForm();
        Level().ClosedByCancel = 0;
    } else {
        Level().ClosedByCancel = 0;
    }
    Unload();
}

// Passes 1 to Closing only for Index 3 after a Set; a cancelled Index 3 and the other modes pass
// 0.
void PBJumpEffectForm::OnUnload() {
    // The repeat-count dialog holds the main panel now.
    const int16_t handed_over = Level().Index == kRepeated && Level().ClosedByCancel != -1 ? 1 : 0;
    dialog_.Closing(handed_over);
}

}  // namespace zr70::console
