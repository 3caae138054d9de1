// The JUMP condition editor. A condition's word 0 packs valid, command, DI
// condition and target DI word; word 2 is the DI mask, words 3 to 5 the
// time-out and the point to jump to; words 1 and 6 are carried unchanged.
// A condition is stored into the record only once all its fields parse, so a
// failure half-way leaves the record as it was. A condition on the system
// inputs keeps its target and mask, and shows its input boxes disabled.
#include "console/teaching/pb_jump_form.hpp"

#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/teaching/pb_set_form.hpp"
#include "core/model/error_codes.hpp"

namespace zr70::console {
namespace {

constexpr int16_t kJumpNumberVariant = 15;  // PBSetForm's "JUMP No."
constexpr int kConditions = 8;
constexpr int kBits = 8;
constexpr int32_t kUserInputs = 1;

constexpr const char* kCaption = "Teaching point  Modify JUMP condition";
constexpr const char* kNoNumberQuestion = "JUMP condition No. is not set.  Do you want to set?";
constexpr const char* kNoRecordQuestion =
    "JUMP information for the designated No. is not set.  Do you want to set?";
constexpr const char* kLeaveHead = "Modification of ";
constexpr const char* kLeaveTail = " will take effect.  OK?";

constexpr const char* kCommandNames[] = {"Unconditional JUMP", "DI conditional JUMP",
                                         "DI conditional WAIT_JUMP", "DI conditional WAIT"};
// The DI condition byte of each option: input on, off, rising and falling edge.
constexpr int32_t kDiConditions[] = {1, 2, 4, 8};
constexpr const char* kDiNames[] = {"Status", "Status", "Edge", "Edge"};

bool question(const char* text) {
    return Confirm(QLatin1String(text));
}

// The command option a word 0 shows (a command byte of 0 shows the first).
int command_option(int32_t word) {
    if (word & (1 << 18)) return 3;
    if ((word & (3 << 16)) == (3 << 16)) return 2;
    if (word & (1 << 17)) return 1;
    return 0;
}

int di_option(int32_t word) {
    for (int option = 0; option < 4; ++option)
        if (word & (1 << (8 + option))) return option;
    return 0;
}

// The dialog edits the mask of the user inputs only. A condition in use on
// another target DI word (the system inputs) keeps its target and mask, and
// its input boxes are shown disabled, so that no tick is ever dropped on Set;
// an unused condition takes the user inputs, the one target offered.
bool edits_user_inputs(const JumpCondition& c) {
    return c.flags == 0 || (c.flags & 0xFF) == kUserInputs;
}

int checked_index(const ControlArray<QRadioButton>& group) {
    for (const auto& [index, button] : group.elements())
        if (button && button->isChecked()) return index;
    return -1;
}

using namespace design;

constexpr const char* kConditionNames[kConditions] = {"Condition 1", "Condition 2", "Condition 3",
                                                      "Condition 4", "Condition 5", "Condition 6",
                                                      "Condition 7", "Condition 8"};
constexpr const char* kCheckRows[5] = {"Check1", "Check2", "Check3", "Check4", "Check5"};
constexpr const char* kHeads[3] = {"Current JUMP No.", "Key No.", "ID No."};
constexpr std::size_t kControlCount = 3 * 2 + 1 + kConditions + 1 + 2 + 1 + 2 + 2 + 1 + 4 + 1 + 2 + 4 + 1 +
                                      2 + 1 + 1 + 2 + 1 + 5 * kBits + 2 + 1 + 2;

constexpr FormDesign kDesign{kCaption, 8160, 7440, kNoColor, 0, kFixedBorder};

constexpr std::array<ControlDesign, kControlCount> make_controls() {
    std::array<ControlDesign, kControlCount> c{};
    std::size_t n = 0;
    for (int16_t i = 0; i < 3; ++i) {
        c[n++] = Label("Label1", i, 120 + 2640 * i, 165, 1560, 300, kHeads[i]);
        c[n++] = Label("Label2", i, 1680 + 2640 * i, 120, 840, 360, "0", kBordered | kAlignRight);
    }
    c[n++] = Frame("Frame1", -1, 120, 540, 7920, 840, "");
    for (int16_t i = 0; i < kConditions; ++i)
        c[n++] =
            Option("Option5", i, 120 + 1920 * (i % 4), 150 + 330 * (i / 4), 1800, 300, kConditionNames[i])
                .In("Frame1");
    c[n++] = Frame("Frame2", -1, 120, 1440, 7920, 600, "JUMP condition valid/invalid");
    c[n++] = Option("Option1", 0, 240, 255, 1800, 300, "Valid").In("Frame2");
    c[n++] = Option("Option1", 1, 2280, 255, 1800, 300, "Invalid").In("Frame2");
    c[n++] = Frame("Frame3", -1, 120, 2100, 7920, 960, "JUMP to");
    c[n++] = Label("Label3", 0, 240, 285, 2880, 300, "Teaching data Key (JUMP to)").In("Frame3");
    c[n++] = Label("Label3", 1, 240, 645, 2880, 300, "Teaching point ID (JUMP to)").In("Frame3");
    c[n++] = TextBox("Text3", -1, 3240, 240, 1440, 330, "0").In("Frame3");
    c[n++] = TextBox("Text4", -1, 3240, 600, 1440, 330, "0").In("Frame3");
    c[n++] = Frame("Frame4", -1, 120, 3120, 3840, 1500, "Command");
    for (int16_t i = 0; i < 4; ++i)
        c[n++] = Option("Option2", i, 240, 270 + 300 * i, 3480, 300, kCommandNames[i]).In("Frame4");
    c[n++] = Frame("Frame5", -1, 120, 4680, 3840, 1200, "DI condition");
    c[n++] = Label("Label4", 0, 360, 240, 1440, 300, "Start up").In("Frame5");
    c[n++] = Label("Label4", 1, 2040, 240, 1440, 300, "Shutdown").In("Frame5");
    for (int16_t i = 0; i < 4; ++i)
        c[n++] = Option("Option3", i, 360 + 1680 * (i % 2), 540 + 300 * (i / 2), 1440, 300, kDiNames[i])
                     .In("Frame5");
    c[n++] = Frame("Frame6", -1, 120, 5940, 3840, 600, "Target DI");
    c[n++] = Option("Option4", 0, 360, 255, 1440, 300, "System").In("Frame6");
    c[n++] = Option("Option4", 1, 2040, 255, 1440, 300, "User").In("Frame6");
    c[n++] = Frame("Frame7", -1, 4080, 3120, 3960, 3420, "Condition");
    c[n++] = Label("Label5", -1, 1080, 240, 2760, 255, "8  7   6   5   4  3   2  1").In("Frame7");
    c[n++] = Label("Label6", 0, 120, 555, 480, 300, "Sys").In("Frame7");
    c[n++] = Label("Label6", 1, 120, 1275, 480, 300, "User").In("Frame7");
    c[n++] = Label("Label7", -1, 660, 540, 300, 1800, "1\n\n2\n\n1\n\n2\n\n3\n\n4").In("Frame7");
    for (int r = 0; r < 5; ++r)
        for (int16_t bit = 0; bit < kBits; ++bit)
            c[n++] = Check(kCheckRows[r], bit, 1080 + 330 * (kBits - 1 - bit), 540 + 360 * r, 255, 255, "")
                         .In("Frame7");
    c[n++] = Label("Label8", 0, 240, 2520, 960, 300, "time-out").In("Frame7");
    c[n++] = Label("Label8", 1, 2760, 2520, 1080, 300, "[*10mSec]").In("Frame7");
    c[n++] = TextBox("Text1", -1, 1200, 2475, 1440, 330, "0").In("Frame7");
    c[n++] = Button("Command1", 0, 2160, 6720, 1260, 420, "Set");
    c[n++] = Button("Command1", 1, 4560, 6720, 1260, 420, "Cancel", kCancel);
    return c;
}
constexpr std::array<ControlDesign, kControlCount> kControls = make_controls();
// Every row was filled: the last is the Cancel button.
static_assert(kControls.back().kind == ControlKind::CommandButton && kControls.back().index == 1);

}  // namespace

int32_t PackJumpWord(int32_t valid, int32_t command, int32_t di_condition, int32_t target) {
    const uint32_t word = ((static_cast<uint32_t>(valid) * 256u + static_cast<uint32_t>(command)) * 256u +
                           static_cast<uint32_t>(di_condition)) *
                              256u +
                          static_cast<uint32_t>(target);
    return static_cast<int32_t>(word);
}

PBJumpForm::PBJumpForm() : SingleForm(QStringLiteral("PBJumpForm")) {
    BuildForm(*this, kDesign, kControls);
    // Integer fields without navigation or select-all.
    for (Control<QLineEdit>* box : {&Text1, &Text3, &Text4}) {
        QLineEdit* edit = box->get();
        box->on().key_press = [edit](int, int16_t& key_ascii) {
            FilterFieldKey(FieldKind::Integer, key_ascii, edit);
        };
        box->on().change = [this](int) { Edited(); };
    }
    for (ControlArray<QRadioButton>* group : {&Option1, &Option2, &Option3, &Option4})
        group->on().click = [this](int) { Edited(); };
    for (ControlArray<QCheckBox>* row : {&Check1, &Check2, &Check3, &Check4, &Check5})
        row->on().click = [this](int) { Edited(); };
    Option5.on().click = [this](int index) {
        if (!loading_) SwitchCondition(index);
    };
    dialog_.SetButtons(Command1, [this] { Set(); });
}

void PBJumpForm::ShowSubForm() {
    Level().HandOver = 0;
    loading_ = true;
    const bool shown = dialog_.Open([this] { return ReadAndAsk(); },
                                    [this] { Command1(0)->setFocus(Qt::OtherFocusReason); });
    loading_ = false;
    // Last, so that the events of the filling count as no edit.
    if (shown) Level().ConditionEdited = 0;
}

bool PBJumpForm::ReadAndAsk() {
    PBJumpValues& v = Level();
    for (int bit = 0; bit < kBits; ++bit) {
        Check1(bit)->setEnabled(false);
        Check2(bit)->setEnabled(false);
    }
    Option4(0)->setEnabled(false);
    if (Zr().get_key(ArmNo, &v.Key) != 0) return false;
    v.Point = TeachingPoint{};
    if (Zr().get_pnt(ArmNo, &v.Point) != 0) return false;
    JumpRecord record{};
    if (Zr().get_jmp(ArmNo, v.Key, v.Point.id, &record) != 0) return false;
    // The core answers in the record's number word: the point has no JUMP No., or its JUMP No. has
    // no record yet.
    if (record.number == kErrNoJumpData) {
        if (question(kNoNumberQuestion)) {
            int16_t index = kJumpNumberVariant;
            PBSetForm::Instance().ShowSubForm(index);
            v.HandOver = 1;  // the unload that follows leaves the main panel to PBSetForm
        }
        return false;
    }
    if (record.number == kErrJumpMissing) {
        if (!question(kNoRecordQuestion)) return false;
        // Only the number word of such an answer is new: the conditions start empty.
        record = JumpRecord{};
        record.number = v.Point.jump_number;
    }
    v.Record = record;
    Label2(0)->setText(QString::number(v.Point.jump_number));
    Label2(1)->setText(QString::number(v.Key));
    Label2(2)->setText(QString::number(v.Point.id));
    Option5(0)->setChecked(true);
    LoadCondition(0, true);
    v.ShownCondition = 0;
    return true;
}

void PBJumpForm::LoadCondition(int k, bool opening) {
    const bool was_loading = loading_;
    loading_ = true;
    const JumpCondition& c = Level().Record.conditions[k];
    Option1((c.flags & (1 << 24)) != 0 ? 0 : 1)->setChecked(true);
    Option2(command_option(c.flags))->setChecked(true);
    Option3(di_option(c.flags))->setChecked(true);
    const std::array<ControlArray<QCheckBox>*, 3> user_rows = {&Check3, &Check4, &Check5};
    if (opening || (c.flags & 1) != 0) {
        Option4(1)->setChecked(true);
        for (int port = 0; port < 3; ++port)
            for (int bit = 0; bit < kBits; ++bit)
                (*user_rows[port])(bit)->setChecked(((c.input_mask >> (8 * port + bit)) & 1) != 0);
    } else {
        for (ControlArray<QCheckBox>* row : {&Check1, &Check2, &Check3, &Check4, &Check5})
            for (int bit = 0; bit < kBits; ++bit) (*row)(bit)->setChecked(false);
    }
    const bool editable = edits_user_inputs(c);
    for (ControlArray<QCheckBox>* row : user_rows)
        for (int bit = 0; bit < kBits; ++bit) (*row)(bit)->setEnabled(editable);
    Text1->setText(QString::number(c.timeout_10ms));
    Text3->setText(QString::number(c.target_key));
    Text4->setText(QString::number(c.target_id));
    loading_ = was_loading;
}

bool PBJumpForm::StoreCondition(int k) {
    int32_t words[3] = {};
    Control<QLineEdit>* boxes[3] = {&Text1, &Text3, &Text4};
    for (int i = 0; i < 3; ++i) {
        const int16_t status = dialog_.ParseInteger(boxes[i]->get(), words[i]);
        if (status == kParseNotNumber || status == kParseUnreadable) return false;
        if (status != kParseValid) words[i] = 0;  // a pasted decimal point counts as 0
    }
    JumpCondition& c = Level().Record.conditions[k];
    const int valid = checked_index(Option1);
    const int command = checked_index(Option2);
    const int di = checked_index(Option3);
    const bool user_inputs = edits_user_inputs(c);
    const int32_t target = user_inputs ? kUserInputs : (c.flags & 0xFF);
    int32_t mask = c.input_mask;
    if (user_inputs) {
        mask = 0;
        const std::array<ControlArray<QCheckBox>*, 3> user_rows = {&Check3, &Check4, &Check5};
        for (int port = 0; port < 3; ++port)
            for (int bit = 0; bit < kBits; ++bit)
                if ((*user_rows[port])(bit)->isChecked()) mask |= 1 << (8 * port + bit);
    }
    c.flags = PackJumpWord(valid == 0 ? 1 : 0, command < 0 ? 0 : command + 1, di < 0 ? 0 : kDiConditions[di],
                           target);
    c.input_mask = mask;
    c.timeout_10ms = words[0];
    c.target_key = words[1];
    c.target_id = words[2];
    return true;
}

void PBJumpForm::SwitchCondition(int n) {
    PBJumpValues& v = Level();
    if (v.ConditionEdited == 1) {
        v.ConditionEdited = 0;
        const QString leaving = Option5(v.ShownCondition)->text();
        if (Confirm(QLatin1String(kLeaveHead) + leaving + QLatin1String(kLeaveTail))) {
            v.Record.number = v.Point.jump_number;
            if (!StoreCondition(v.ShownCondition)) return;
        }
    }
    LoadCondition(n, false);
    v.ConditionEdited = 0;
    v.ShownCondition = n;
}

void PBJumpForm::Set() {
    PBJumpValues& v = Level();
    v.Record.number = v.Point.jump_number;
    if (!StoreCondition(v.ShownCondition)) return;
    Zr().set_jmp(ArmNo, v.Key, v.Point.id, &v.Record);
    Unload();
}

void PBJumpForm::Edited() {
    if (!loading_) Level().ConditionEdited = 1;
}

}  // namespace zr70::console
