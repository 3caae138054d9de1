// The repeat-count dialog. A count must be a whole number of at least 1: 0
// would play once and a negative count without end, which the operator did
// not choose here. The dialog stays open when its question is cancelled.
#include "console/teaching/pb_playback_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr int32_t kForwardPlayback = 2;
// Handed over as the count for "unlimited". Set refuses a typed count below 1, so this value is
// reached through the option alone and never by typing -1.
constexpr int32_t kWithoutEnd = -1;
// The texts handed to ParseInteger for its boxes. Set takes the first one again for its own range
// check, so 0 or -3 gets the same wording as a text that is no number.
constexpr ParseBoxTexts kCountBoxes = {"Designate a positive integer", "Error", "Invalid value ", " Error"};
constexpr const char* kTimesHead = "To be Playbacked by ";
constexpr const char* kTimesTail = "times.";
constexpr const char* kWithoutEndQuestion = "To be Playbacked";

using namespace design;

constexpr FormDesign kDesign{"Repeat times of continuous playback", 4680, 2280, kNoColor, 0, 0};
constexpr ControlDesign kControls[] = {
    Option("Option1", 0, 360, 240, 1320, 300, "limited"),
    Option("Option1", 1, 360, 720, 1320, 300, "unlimited"),
    TextBox("Text1", -1, 1800, 210, 1200, 360, "Text1", kAlignRight),
    Label("Label1", -1, 3120, 255, 960, 300, "Times"),
    Button("Command1", -1, 600, 1320, 1260, 420, "Set"),
    Button("Command2", -1, 2520, 1320, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBPlaybackForm::PBPlaybackForm() : SingleForm(QStringLiteral("PBPlaybackForm")) {
    BuildForm(*this, kDesign, kControls);
    Option1(0)->setChecked(true);  // the design's selection
    // An integer field with select-all, without navigation.
    Text1.on().got_focus = [this](int) { SelectAllText(Text1.get()); };
    Text1.on().key_press = [this](int, int16_t& key_ascii) {
        FilterFieldKey(FieldKind::Integer, key_ascii, Text1.get());
    };
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
    // The count field and its "Times" label follow the choice: index 0 enables both, index 1 greys
    // both out. The typed text is left alone, so going back to "limited" finds the earlier count.
    Option1.on().click = [this](int index) {
        Text1->setEnabled(index == 0);
        Label1->setEnabled(index == 0);
    };
    Option1.on().key_down = [this](int index, int16_t& key_code, int16_t) { OptionKeyDown(index, key_code); };
}

void PBPlaybackForm::ShowSubForm() {
    dialog_.Open([this] {
        Text1->setText(QStringLiteral("1"));
        Text1->setEnabled(true);
        Label1->setEnabled(true);
        return true;
    });
}

// Moves the focus around the ring "limited", "unlimited", "Set". Down or Return steps forward and
// Up steps backward, so Up on "limited" lands on "Set". key_code comes by reference: setting it to
// 0 uses the key up, and a key without a target keeps its code.
void PBPlaybackForm::OptionKeyDown(int index, int16_t& key_code) {
    QWidget* target = nullptr;
    if (key_code == kVkDown || key_code == kVkReturn)
        target = index == 0 ? static_cast<QWidget*>(Option1(1)) : Command1.get();
    if (key_code == kVkUp) target = index == 1 ? static_cast<QWidget*>(Option1(0)) : Command1.get();
    if (key_code == kVkEscape) {
        key_code = 0;
        Unload();
        return;
    }
    if (target == nullptr) return;
    target->setFocus(Qt::OtherFocusReason);
    key_code = 0;
}

void PBPlaybackForm::Set() {
    int32_t count = 0;
    QString question;
    if (Option1(0)->isChecked()) {
        const int16_t status = dialog_.ParseInteger(Text1.get(), count, kCountBoxes);
        if (status == kParseNotNumber || status == kParseUnreadable) return;
        // The two statuses above end Set with nothing sent. What remains may still be no usable
        // count: a status other than valid, or a valid number such as 0. Both get the range box,
        // and the dialog stays open for another try.
        if (status != kParseValid || count < 1) {
            ShowErrorBox(QLatin1String(kCountBoxes.not_number));
            // The form can be unloaded while the box is up, so the field gets the focus only if
            // the form is still loaded.
            if (!IsUnloaded()) Text1->setFocus(Qt::OtherFocusReason);
            return;
        }
        question = QLatin1String(kTimesHead) + QString::number(count) + QLatin1String(kTimesTail);
    } else if (Option1(1)->isChecked()) {
        count = kWithoutEnd;
        question = QLatin1String(kWithoutEndQuestion);
    } else {
        return;
    }
    if (!Confirm(question)) return;
    // The count is at least 1 here, or -1 for "unlimited"; nothing else gets past the checks
    // above.
    Zr().ply_pnt(ArmNo, kForwardPlayback, count, 1);
    Unload();
}

}  // namespace zr70::console
