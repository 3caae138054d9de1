// The DO behaviour dialogs of playback: the variant table (texts, the read of
// the state, the questions and the command), caption dispatch on Set.
#include "console/settings/pb_do_efficiency_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr int kInvalid = 0;
constexpr int kValid = 1;

struct Variant {
    int16_t index;
    const char* caption;
    const char* label;
    const char* option_invalid;
    const char* option_valid;
    int32_t (*read)(int32_t arm, int32_t* state);
    const char* question_valid;
    const char* question_invalid;
    int32_t (*command)(int32_t arm, int32_t flag);
};

// Index 0 the teaching data's DO at playback, Index 1 the DO stop when the arm stops.
constexpr Variant kVariants[] = {
    {0, "Select DO inf. of Teaching data", "Select the DO status at playback",
     "Turn DO status of Teaching data - Invalid", "Turn DO status of Teaching data - Valid",
     [](int32_t arm, int32_t* state) { return Zr().get_pdo(arm, state); },
     "Make DO information of Teaching data valid", "Make DO information of Teaching data invalid",
     [](int32_t arm, int32_t flag) { return Zr().swt_dio(arm, flag); }},
    {1, "Select the DO when arm is stop", "Select the DO status at playback",
     "Turn DO stop Invalid when arm is stop", "Turn DO stop Valid   when arm is stop",
     [](int32_t arm, int32_t* state) { return Zr().get_dlc(arm, state); },
     "Make DO stop valid when arm is stop.", "Make DO stop while arm is stop invalid.",
     [](int32_t arm, int32_t flag) { return Zr().set_dlc(arm, flag); }},
};

using namespace design;

// Fixed border, no control box. Every opening replaces the design's texts.
constexpr FormDesign kDesign{"Select DO status when arm is stop", 5490, 2610, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 120, 4900, 300, "Label1"),
    Option("Option1", 0, 360, 540, 4900, 330, "Option1"),
    Option("Option1", 1, 360, 960, 4900, 330, "Option1"),
    Button("Command1", -1, 960, 1680, 1380, 435, "Set"),
    Button("Command2", -1, 3000, 1680, 1380, 435, "Cancel", kCancel),
};

}  // namespace

PBDOEfficiencyForm::PBDOEfficiencyForm() : SingleForm(QStringLiteral("PBDOEfficiencyForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBDOEfficiencyForm::ShowSubForm(int16_t Index) {
    const Variant* variant = VariantOfIndex(kVariants, Index);
    QRadioButton* selected = nullptr;
    dialog_.Open(
        [&] {
            if (variant == nullptr) return false;
            int32_t state = 0;
            if (variant->read(ArmNo, &state) != 0) return false;
            SetCaption(QLatin1String(variant->caption));
            Label1->setText(QLatin1String(variant->label));
            Option1(kInvalid)->setText(QLatin1String(variant->option_invalid));
            Option1(kValid)->setText(QLatin1String(variant->option_valid));
            selected = Option1(state != 0 ? kValid : kInvalid);
            selected->setChecked(true);
            return true;
        },
        [&] { selected->setFocus(Qt::OtherFocusReason); });
}

void PBDOEfficiencyForm::Set() {
    const int32_t flag = Option1(kInvalid)->isChecked() ? 0 : 1;
    const Variant* variant = VariantOfCaption(kVariants, Caption());
    if (variant != &kVariants[0]) variant = &kVariants[1];
    if (Confirm(QLatin1String(flag != 0 ? variant->question_valid : variant->question_invalid)))
        variant->command(ArmNo, flag);
    Unload();
}

}  // namespace zr70::console
