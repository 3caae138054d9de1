// The ramp times dialog. The kind says which times the ramp uses; "Default"
// sends 0 for them, "User settings" a whole number of 10 ms of at least 1.
#include "console/teaching/pb_accel_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// Edits one or both ramp times of the current teaching point. ShowSubForm stores the kind in
// Level().Kind, fills both boxes from the point and picks the option that matches the stored
// times; OptionClick then enables the boxes that kind uses. Set reads the option back, checks the
// times in use through ParseTime, asks for confirmation and sends a single set_pnt before
// unloading. Since the later steps look the kind up again through kind_row, Level().Kind must be
// set before an option is selected.
constexpr int32_t kProfileAttribute = 0x7302;
constexpr int kStartUp = 0;
constexpr int kShutdown = 1;

struct KindRow {
    int32_t kind;
    const char* prompt;
    bool start_up;  // the kind uses the start-up time
    bool shutdown;  // and the shutdown time
};

constexpr KindRow kKinds[] = {
    {1, "Set start up time", true, false},
    {2, "Set shutdown time", false, true},
    {3, "Set start up/shutdown time", true, true},
};

constexpr const char* kDefaultQuestion = "Set Teaching point velocity pattern";
constexpr const char* kUserQuestion = "Set Teaching point velocity pattern.";
constexpr const char* kPositiveText = "Designate a Positive Integer.";
// The shutdown-only kind asks without the full stop while the operator works by mouse.
constexpr const char* kPositiveTextShutdown = "Designate a Positive Integer";

// Returns null for a kind outside the table, so callers test the row before reading its flags.
const KindRow* kind_row(int32_t kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

using namespace design;

constexpr FormDesign kDesign{"Set times", 4560, 3480, kNoColor, 0, 0};
constexpr ControlDesign kControls[] = {
    Label("Label2", 0, 240, 180, 4080, 300, "Set start up and shutdown time"),
    Option("Option1", 0, 360, 600, 1800, 300, "Default"),
    Option("Option1", 1, 2280, 600, 1920, 300, "User settings"),
    Frame("Frame1", -1, 240, 1020, 4080, 1380, ""),
    Label("Label1", 0, 240, 285, 1200, 300, "Star up").In("Frame1"),
    TextBox("Text1", 0, 1560, 240, 1200, 360, "Text1", kAlignRight).In("Frame1"),
    Label("Label3", 0, 2880, 285, 1080, 300, "[*10mSec]").In("Frame1"),
    Label("Label1", 1, 240, 825, 1200, 300, "Shutdown").In("Frame1"),
    TextBox("Text1", 1, 1560, 780, 1200, 360, "Text1", kAlignRight).In("Frame1"),
    Label("Label3", 1, 2880, 825, 1080, 300, "[*10mSec]").In("Frame1"),
    Button("Command1", 0, 600, 2640, 1260, 420, "Set"),
    Button("Command1", 1, 2520, 2640, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBAccelForm::PBAccelForm() : SingleForm(QStringLiteral("PBAccelForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddFields(Text1, FieldKind::Integer);
    // Navigation follows the kind's fields, and only under "User settings".
    Text1.on().key_down = [this](int index, int16_t& key_code, int16_t) { TimeKeyDown(index, key_code); };
    dialog_.SetButtons(Command1, [this] { Set(); });
    Option1.on().click = [this](int index) { OptionClick(index); };
}

void PBAccelForm::ShowSubForm(int16_t Index) {
    QRadioButton* chosen = nullptr;
    dialog_.Open(
        [this, Index, &chosen] {
            TeachingPoint point{};
            if (Zr().get_pnt(ArmNo, &point) != 0) return false;
            // Stored before the options are touched, because OptionClick reads the kind back from
            // here to decide what to enable.
            Level().Kind = Index;
            const KindRow* row = kind_row(Index);
            if (row != nullptr) Label2(0)->setText(QLatin1String(row->prompt));
            Text1(kStartUp)->setText(QString::number(point.startup_time));
            Text1(kShutdown)->setText(QString::number(point.shutdown_time));
            // Only times the kind uses count. With a start-up time of 0 and a shutdown time of 50,
            // kind 1 opens on "Default" but kind 3 on "User settings".
            const bool uses_default = row == nullptr || ((!row->start_up || point.startup_time == 0) &&
                                                         (!row->shutdown || point.shutdown_time == 0));
            chosen = Option1(uses_default ? 0 : 1);
            // Checking a button that is already checked changes nothing and raises no event, so
            // the handler is called directly in that case.
            if (chosen->isChecked()) {
                OptionClick(uses_default ? 0 : 1);
            } else {
                chosen->setChecked(true);  // its Click runs
            }
            return true;
        },
        [&chosen] {
            if (chosen != nullptr) chosen->setFocus(Qt::OtherFocusReason);
        });
}

// Index 0 disables both rows whatever the kind. For kind 2, index 1 enables only the label, unit
// and box of element 1.
void PBAccelForm::OptionClick(int index) {
    const KindRow* row = kind_row(Level().Kind);
    for (int field = 0; field < 2; ++field) {
        QWidget* controls[3] = {Label1(field), Label3(field), Text1(field)};
        const bool used = row != nullptr && (field == kStartUp ? row->start_up : row->shutdown);
        for (QWidget* c : controls) {
            // "User settings" enables the kind's controls and leaves the others as they are.
            if (index == 0) c->setEnabled(false);
            if (index == 1 && used) c->setEnabled(true);
        }
    }
}

// Rejects 0 as well as unreadable text, since 0 is the value sent for "Default". On failure
// time_10ms may already hold the rejected number, so callers must stop on false.
bool PBAccelForm::ParseTime(int field, int32_t& time_10ms) {
    int16_t status = kParseValid;
    time_10ms = ParseIntegerText(Text1(field)->text(), status);
    if (status == kParseValid && time_10ms >= 1) return true;
    const bool short_text = Level().Kind == 2 && KeyOperation == 0;
    ShowErrorBox(QLatin1String(short_text ? kPositiveTextShutdown : kPositiveText));
    // The form may be gone by the time the error box returns, so the focus is moved only while it
    // is still loaded.
    if (!IsUnloaded()) Text1(field)->setFocus(Qt::OtherFocusReason);
    return false;
}

void PBAccelForm::Set() {
    const KindRow* row = kind_row(Level().Kind);
    // The order is kind, start-up, shutdown. A time the kind doesn't use stays 0: kind 2 with 50
    // entered sends {2, 0, 50}.
    int32_t values[3] = {Level().Kind, 0, 0};
    if (Option1(0)->isChecked()) {
        // The question is asked only when KeyOperation is 0. Answering no closes the dialog with
        // nothing sent, whereas a rejected time keeps it open for correction.
        if (KeyOperation == 0 && !Confirm(QLatin1String(kDefaultQuestion))) {
            Unload();
            return;
        }
    } else if (Option1(1)->isChecked()) {
        // Start-up is checked first and a failure returns at once, so kind 3 with two bad times
        // reports only the start-up one.
        if (row != nullptr && row->start_up && !ParseTime(kStartUp, values[1])) return;
        if (row != nullptr && row->shutdown && !ParseTime(kShutdown, values[2])) return;
        if (KeyOperation == 0 && !Confirm(QLatin1String(kUserQuestion))) {
            Unload();
            return;
        }
    } else {
        return;
    }
    Zr().set_pnt(ArmNo, kProfileAttribute, values, 0.0f);
    Unload();
}

void PBAccelForm::TimeKeyDown(int field, int16_t& key_code) {
    const KindRow* row = kind_row(Level().Kind);
    if (row == nullptr || !Option1(1)->isChecked()) return;
    // Kind 1 gives first and last both 0, kind 2 both 1, and kind 3 gives 0 and 1, so a
    // single-time kind leaves its box straight for the button.
    const int first = row->start_up ? kStartUp : kShutdown;
    const int last = row->shutdown ? kShutdown : kStartUp;
    QWidget* target = nullptr;
    if (key_code == kVkReturn || key_code == kVkDown || key_code == kVkRight) {
        if (field == last)
            target = Command1(0);
        else if (field == kStartUp && row->shutdown)
            target = Text1(kShutdown);
    } else if (key_code == kVkUp) {
        // Up from the first box in use wraps round to the "Set" button instead of stopping.
        if (field == first)
            target = Command1(0);
        else if (field == kShutdown && row->start_up)
            target = Text1(kStartUp);
    }
    if (target == nullptr) return;
    target->setFocus(Qt::OtherFocusReason);
    // Zeroing the code marks the key as handled; keys that found no target return earlier with
    // their code intact.
    key_code = 0;
}

}  // namespace zr70::console
