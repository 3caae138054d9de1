// The tip position offset panel PBPositionOffsetForm and its key engines.
#include "console/motion/pb_position_offset_form.hpp"

#include <QTimer>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/value_dialog.hpp"
#include "console/motion/jog_protocol.hpp"

namespace zr70::console {
namespace {

// The six kinds, in EdgeMenu order.
struct OffsetKindRow {
    int16_t bit;  // kind bit, also OffsetKind
    const char* title;
    // The index is the bit's position: kind bit 4 goes with vector 2, kind bit 32 with vector 5.
    int vector;  // OffsetSet::vectors index
    bool absolute;
    // The controller reports this vector in base coordinates, not in the
    // kind's own (tip and trajectory frames).
    bool reported_in_base;
};
// ShowSubForm indexes this table with the menu's Index and kind_of_title searches it by caption,
// so the rows must keep the menu order and each title must stay unique.
constexpr OffsetKindRow kKinds[] = {
    {4, "Base coordinate absolute position offset", 2, true, false},
    {8, "Base coordinate relative position offset", 3, false, false},
    {1, "Tip coordinate absolute position offset", 0, true, true},
    {2, "Tip coordinate relative position offset", 1, false, true},
    {16, "Trajectory coordinate absolute position offset", 4, true, true},
    {32, "Trajectory coordinate relative position offset", 5, false, true},
};
// The vectors of the rows whose absolute is false; a change to the table has to be repeated here.
constexpr int kRelativeVectors[] = {1, 3, 5};

// Compares for equality, not by mask, so 0 or a combination such as 5 (bits 4 and 1) gives
// nullptr.
const OffsetKindRow* kind_of_bit(int16_t bit) {
    for (const OffsetKindRow& k : kKinds)
        if (k.bit == bit) return &k;
    return nullptr;
}

// Finds the kind from the caption that ShowSubForm wrote into Label1; any other text gives
// nullptr.
const OffsetKindRow* kind_of_title(const QString& title) {
    for (const OffsetKindRow& k : kKinds)
        if (title == QLatin1String(k.title)) return &k;
    return nullptr;
}

// Direction keys: key code, component, sign.
struct DirectionKey {
    int16_t key_code;
    int component;
    float sign;
};
constexpr DirectionKey kDirectionKeys[] = {
    {kKeypad7, 0, -1.0f}, {kKeypad9, 0, 1.0f},  {kKeypad4, 1, -1.0f},
    {kKeypad6, 1, 1.0f},  {kKeypad1, 2, -1.0f}, {kKeypad3, 2, 1.0f},
};

// Gives nullptr for the step keys 8 and 2 as well, which is how both key engines tell a move from
// a step change.
const DirectionKey* direction_of(int16_t key_code) {
    for (const DirectionKey& d : kDirectionKeys)
        if (d.key_code == key_code) return &d;
    return nullptr;
}

constexpr float kStepIncrement = 1.0f;
constexpr int kRefreshIntervalMs = 200;

QString offset_text(float value) {
    return FormatFixed(value, 1);
}

// The step shown in Label8; false (after the parse-failure box, the focus
// left where it is) when it does not parse.
bool parse_step(const PBPositionOffsetForm& panel, float& step) {
    int16_t status = 0;
    // The label text is the only store of the step, so each key press reads it back from there.
    step = ParseRealText(panel.Label8->text(), status);
    if (status == kParseNotNumber || status == kParseUnreadable) {
        ShowParseFailureBox(status, kRealFieldBoxes);
        return false;
    }
    return true;
}

// Shows the vector as the controller reports it, so for tip and trajectory kinds these are base
// components, as the heading in Label7 says.
void show_vector(PBPositionOffsetForm& panel, const OffsetSet& offsets, const OffsetKindRow& kind) {
    for (int c = 0; c < 3; ++c) panel.Label4(c)->setText(offset_text(offsets.vectors[kind.vector][c]));
}

using namespace design;
constexpr FormDesign kDesign{"Tip position offset", 7065, 3690, kNoColor, 0, kFixedBorder};
// Rows lie 615 apart and buttons are 495 high, which leaves a gap of 120 between them.
constexpr int32_t kRow0 = 600;
constexpr int32_t kRow1 = 1215;
constexpr int32_t kRow2 = 1830;
// The buttons mirror the numeric keypad: 7, 4, 1 the minus buttons of X, Y,
// Z; 9, 6, 3 the plus buttons; 8 and 2 the step.
constexpr ControlDesign kControls[] = {
    // As wide as the longest kind's title, up to the display column.
    Label("Label1", -1, 240, 120, 3450, 300, "Tip coordinate absolute deviation offset"),
    Label("Label2", 0, 240, kRow0 + 90, 450, 300, "dX"),
    Label("Label2", 1, 240, kRow1 + 90, 450, 300, "dY"),
    Label("Label2", 2, 240, kRow2 + 90, 450, 300, "dZ"),
    Button("Command1", -1, 720, kRow0, 735, 495, "-"),
    Button("Command2", -1, 720, kRow1, 735, 495, "-"),
    Button("Command3", -1, 720, kRow2, 735, 495, "-"),
    Button("Command4", -1, 1575, kRow0, 735, 495, "UP"),
    Button("Command5", -1, 1575, kRow2, 735, 495, "DOWN"),
    Button("Command6", -1, 2430, kRow0, 735, 495, "+"),
    Button("Command7", -1, 2430, kRow1, 735, 495, "+"),
    Button("Command8", -1, 2430, kRow2, 735, 495, "+"),
    Label("Label5", -1, 240, 2580, 900, 300, "Offset"),
    Label("Label8", -1, 1140, 2520, 1170, 375, "0.0", kBordered | kAlignRight),
    Label("Label6", -1, 2430, 2580, 735, 300, "[mm]"),
    Label("Label7", -1, 3720, 120, 3105, 420, "Real interpolation value (basic coordinate system)",
          kWordWrap),
    Label("Label3", 0, 3720, kRow0 + 90, 375, 300, "X"),
    Label("Label3", 1, 3720, kRow1 + 90, 375, 300, "Y"),
    Label("Label3", 2, 3720, kRow2 + 90, 375, 300, "Z"),
    Label("Label4", 0, 4200, kRow0 + 60, 1455, 375, "0.0", kBordered | kAlignRight),
    Label("Label4", 1, 4200, kRow1 + 60, 1455, 375, "0.0", kBordered | kAlignRight),
    Label("Label4", 2, 4200, kRow2 + 60, 1455, 375, "0.0", kBordered | kAlignRight),
    Button("Command9", -1, 4440, 2520, 1215, 435, "Exit", kCancel),
    NumLockNotice(240, 3240, 6585),
};

}  // namespace

PBPositionOffsetForm::PBPositionOffsetForm() : SingleForm(QStringLiteral("PBPositionOffsetForm")) {
    BuildForm(*this, kDesign, kControls);
    RegisterJogGlobals();
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), kRefreshIntervalMs, true, [this] { Refresh(); });

    // Each button's key code; Exit has none.
    const std::pair<Control<QPushButton>*, int16_t> keyed[] = {
        {&Command1, kKeypad7}, {&Command2, kKeypad4}, {&Command3, kKeypad1}, {&Command6, kKeypad9},
        {&Command7, kKeypad6}, {&Command8, kKeypad3}, {&Command4, kKeypad8}, {&Command5, kKeypad2},
    };
    // The init-capture copies the key code into the handler, which outlives the local array.
    for (const auto& [button, code] : keyed) {
        // A click is a press and its release, so that a click never leaves an
        // absolute offset set behind.
        button->on().click = [code = code](int) {
            PositionOffsetKeyDown(code);
            PositionOffsetKeyUp(code);
        };
    }
    Command9.on().click = [this](int) { Unload(); };
    // Exit is included because ShowSubForm gives it the focus: the keypad must work from there
    // before any other button has been used.
    Control<QPushButton>* all[] = {&Command1, &Command2, &Command3, &Command4, &Command5,
                                   &Command6, &Command7, &Command8, &Command9};
    guard_ = new HeldDirectionGuard(
        this, [this] { Release(); }, LabelNumLock.get());
    for (Control<QPushButton>* b : all) {
        b->on().key_down = [](int, int16_t& key, int16_t) {
            // The handler captures nothing and the engine looks up the loaded panel itself, so the
            // second call does not rely on the form surviving the first.
            const int16_t code = key;
            PassFunctionKey(code);
            PositionOffsetKeyDown(code);
        };
        b->on().key_up = [](int, int16_t& key, int16_t) { PositionOffsetKeyUp(key); };
        guard_->Watch(b->get());
    }
}

// Reads the offsets before the window appears, so a failed read closes the panel unseen. An
// unknown kind is found only after showing and unloads it again.
void PBPositionOffsetForm::ShowSubForm(int16_t Index, int16_t fKey) {
    SetTopmost(true);
    OffsetSet offsets{};
    if (Zr().get_sns(ArmNo, &offsets) != 0) {
        Unload();
        return;
    }
    PlaceAtAnchor(this);
    show();
    raise();
    activateWindow();
    const OffsetKindRow* kind = nullptr;
    if (fKey == 0) {
        // Index 3, for example, picks the row with bit 2 and vector 1. An Index outside 0 to 5
        // leaves kind null and OffsetKind as it was.
        if (Index >= 0 && Index < static_cast<int16_t>(std::size(kKinds))) kind = &kKinds[Index];
        if (kind != nullptr) OffsetKind = kind->bit;
    } else {
        kind = kind_of_bit(OffsetKind);
    }
    if (kind == nullptr) {
        Unload();
        return;
    }
    show_vector(*this, offsets, *kind);
    Label1->setText(QString::fromLatin1(kind->title));
    // Each showing starts with nothing held; a leftover held_vector would otherwise be added to
    // the first tip or trajectory order.
    held_key = 0;
    for (float& v : held_vector) v = 0.0f;
    Command9->setFocus(Qt::OtherFocusReason);
    SetMainPanelEnabled(0);
}

// Follows OffsetKind rather than the title, and leaves the display alone when OffsetKind is not
// exactly one kind bit.
void PBPositionOffsetForm::Refresh() {
    const OffsetKindRow* kind = kind_of_bit(OffsetKind);
    if (kind == nullptr) return;
    OffsetSet offsets{};
    Zr().get_sns(ArmNo, &offsets);
    show_vector(*this, offsets, *kind);
}

void PBPositionOffsetForm::Release() {
    // Without a held key there is nothing to take back, so no order goes out.
    if (held_key == 0) return;
    const int16_t key = held_key;
    PositionOffsetKeyUp(key);
}

void PBPositionOffsetForm::OnUnload() {
    // Stopped first so that no tick refreshes the panel while it closes.
    Timer1->stop();
    StandardClosing();
}

// Reads the controller's current offsets, changes only what the key concerns and sends the whole
// set back. Direction keys send an order; the step keys only rewrite Label8, and the next
// direction key picks the new value up.
void PositionOffsetKeyDown(int16_t KeyCode) {
    PBPositionOffsetForm* panel = PBPositionOffsetForm::Loaded();
    if (panel == nullptr) return;
    if (KeyCode == kVkEscape) {
        panel->Unload();
        return;
    }
    OffsetSet offsets{};
    Zr().get_sns(ArmNo, &offsets);
    const OffsetKindRow* titled = kind_of_title(panel->Label1->text());
    if (titled != nullptr) offsets.kind |= titled->bit;
    // Relative displacements read back from the controller must not be sent again, or an earlier
    // move would be repeated along with the new one.
    for (int v : kRelativeVectors)
        for (float& c : offsets.vectors[v]) c = 0.0f;
    float step = 0.0f;
    if (!parse_step(*panel, step)) return;
    const OffsetKindRow* kind = kind_of_bit(OffsetKind);
    if (kind == nullptr) return;
    if (const DirectionKey* d = direction_of(KeyCode)) {
        // Points into offsets, so the writes below go straight into the set that is sent.
        float* vector = offsets.vectors[kind->vector];
        // The controller gives tip and trajectory vectors back turned into
        // base coordinates; sending those back as the kind's own would turn
        // the held offset again on every auto-repeat. The panel's own
        // components stand in for them.
        if (kind->absolute && kind->reported_in_base)
            for (int c = 0; c < 3; ++c) vector[c] = panel->held_vector[c];
        // Assigned, not added. With step 2.5, keypad 4 sets Y to -2.5: an absolute kind stays at
        // that offset through auto-repeat, while a relative kind, zeroed above, asks for another
        // -2.5 each time. Pressing keypad 9 as well gives an absolute kind (2.5, -2.5, 0) when X
        // and Z were zero.
        vector[d->component] = d->sign * step;
        if (kind->absolute)
            for (int c = 0; c < 3; ++c) panel->held_vector[c] = vector[c];
        // Holds only the latest direction key; Release needs just one, since letting go of any
        // direction clears the whole absolute vector.
        panel->held_key = KeyCode;
        Zr().odr_xyz(ArmNo, &offsets);
        return;
    }
    if (KeyCode == kKeypad8 || KeyCode == kKeypad2) {
        if (!parse_step(*panel, step)) return;
        // From 0.5, keypad 2 gives -0.5, which the limit below turns into 0.0.
        step += KeyCode == kKeypad8 ? kStepIncrement : -kStepIncrement;
        // The step is a length along the pressed direction: it never turns negative.
        if (step < 0.0f) step = 0.0f;
        panel->Label8->setText(offset_text(step));
    }
}

// Ends an absolute offset by sending its vector as zero. Relative kinds send nothing here, because
// their move was complete with the press.
void PositionOffsetKeyUp(int16_t KeyCode) {
    PBPositionOffsetForm* panel = PBPositionOffsetForm::Loaded();
    if (panel == nullptr) return;
    const bool direction = direction_of(KeyCode) != nullptr;
    // Cleared before the kind is tested, so that a relative kind also forgets its key and a later
    // Release does nothing.
    if (direction) panel->held_key = 0;
    OffsetSet offsets{};
    Zr().get_sns(ArmNo, &offsets);
    offsets.kind |= OffsetKind;
    const OffsetKindRow* kind = kind_of_bit(OffsetKind);
    if (kind == nullptr || !kind->absolute) return;
    // All three components go to zero, so releasing one of two held directions ends both.
    for (float& c : offsets.vectors[kind->vector]) c = 0.0f;
    if (!direction) return;
    for (float& v : panel->held_vector) v = 0.0f;
    Zr().odr_xyz(ArmNo, &offsets);
}

}  // namespace zr70::console
