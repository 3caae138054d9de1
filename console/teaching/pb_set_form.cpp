// The teaching-point attribute editor. The opening fills the variant of the
// Index (two for the accuracy, by the point's interpolation); Set dispatches
// on the caption: field kind, range, question and the routine that sends.
#include "console/teaching/pb_set_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/teaching/pb_jump_form.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

// The two interpolations that have an accuracy row in kOpenVariants. With any other value, Index 1
// finds no row and ReadAndFill refuses to open.
constexpr int32_t kEachAxisInterpolation = 21;
constexpr int32_t kLineInterpolation = 18;

// Where the opening takes the shown value from.
enum class Shown {
    DataId,
    EachAccuracy,
    RmrcAccuracy,
    TipVelocity,
    OrientationVelocity,
    JumpNo,
    WaitTime,
    KeyNo
};

// One way of opening the dialog. The caption is more than a title: FilterKey and Set find their
// SetVariant by it, so its text must match a caption in kSetVariants exactly.
struct OpenVariant {
    int16_t index;
    int32_t interpolation;  // the point's interpolation the row is for, 0 for any
    const char* caption;
    const char* prompt;
    const char* unit;
    Shown shown;
};

// Index 1 has two rows, told apart by the interpolation. Index 7 and 15 show the same JUMP No. but
// under different captions, which is what makes Set treat them differently afterwards: only "JUMP
// No." refuses 0 and goes on to the condition editor.
constexpr OpenVariant kOpenVariants[] = {
    {0, 0, "Set data ID No.", "Set data ID", "__", Shown::DataId},
    {1, kEachAxisInterpolation, "Set each axis accuracy", "Input accuracy. (0-25.5)", "[deg]",
     Shown::EachAccuracy},
    {1, kLineInterpolation, "Set RMRC accuracy", "Input accuracy.(0-25.5)", "[mm]", Shown::RmrcAccuracy},
    {2, 0, "Set Tip position velocity", "Input Tip position velocity", "[mm/s]", Shown::TipVelocity},
    {3, 0, "Set Tip orientation velocity", "Input Tip orientation velocity", "[deg/s]",
     Shown::OrientationVelocity},
    {7, 0, "Set JUMP No.", "Input JUMP No.", "__", Shown::JumpNo},
    {10, 0, "Set waiting time", "Input waiting time", "[*10mSec]", Shown::WaitTime},
    {14, 0, "Set Teaching data key No.", "Input key No.", "__", Shown::KeyNo},
    {15, 0, "JUMP No.", "Input JUMP No.", "__", Shown::JumpNo},
};

// What Set checks beyond the parse.
enum class Check { None, Accuracy, NotZero };
// How Set sends.
enum class Send { DataId, RealAttribute, IntegerAttribute, KeyNo };

// What Set does for one caption. The kind also decides which keys the field accepts, so typing and
// parsing follow the same row.
struct SetVariant {
    const char* caption;
    FieldKind kind;
    Check check;
    const char* question;
    Send send;
    int32_t attribute;  // the zr_set_pnt / zr_set_idn kind
    bool degrees;       // typed in deg/s, sent in rad/s
    bool hand_over;     // then the JUMP condition editor
};

// An attribute value has a meaning only together with its send routine: 0x7304 appears twice, once
// for set_idn and once for set_pnt. The key No. row carries 0 because chg_key takes no attribute.
constexpr SetVariant kSetVariants[] = {
    {"Set data ID No.", FieldKind::Integer, Check::None, "Set the data ID No.", Send::DataId, 0x7304, false,
     false},
    {"Set each axis accuracy", FieldKind::Real, Check::Accuracy, "Set the accuracy.", Send::RealAttribute,
     0x7304, false, false},
    {"Set RMRC accuracy", FieldKind::Real, Check::Accuracy, "Set the accuracy", Send::RealAttribute, 0x7305,
     false, false},
    {"Set Tip position velocity", FieldKind::Real, Check::None, "Set the Tip position velocity",
     Send::RealAttribute, 0x7300, false, false},
    {"Set Tip orientation velocity", FieldKind::Real, Check::None, "Set Tip orientation velocity",
     Send::RealAttribute, 0x7303, true, false},
    {"Set JUMP No.", FieldKind::Integer, Check::None, "Set the JUMP No.", Send::IntegerAttribute, 0x7306,
     false, false},
    {"Set waiting time", FieldKind::Integer, Check::None, "Set the waiting time", Send::IntegerAttribute,
     0x7301, false, false},
    {"Set Teaching data key No.", FieldKind::Integer, Check::None, "Set the Teaching data key No.",
     Send::KeyNo, 0, false, false},
    {"JUMP No.", FieldKind::Integer, Check::NotZero, "Set the JUMP No.", Send::IntegerAttribute, 0x7306,
     false, true},
};

// No row of kSetVariants has this caption. A dialog that still shows it, opened with an index
// without a variant, is therefore just closed by Set.
constexpr const char* kDesignCaption = "Set teaching point attribution";
constexpr const char* kNotModifiableText = "Cannot modified under current attribution";
constexpr const char* kAccuracyRangeText = "Designate a positive value less then or equal to 25.5";
constexpr const char* kNotZeroText = "Input a number other than 0";
// The largest value an accuracy byte can hold in tenths: 255 / 10. It is exact as a float, so a
// typed 25.5 still passes the comparison in Set.
constexpr float kMaxAccuracy = 25.5f;

// Returns the first row that fits, or null. A row with interpolation 0 fits every point, so the
// interpolation matters for Index 1 alone.
const OpenVariant* open_variant(int16_t index, int32_t interpolation) {
    for (const OpenVariant& v : kOpenVariants)
        if (v.index == index && (v.interpolation == 0 || v.interpolation == interpolation)) return &v;
    return nullptr;
}

// An accuracy byte of the point's accuracy word (tenths) as shown.
QString accuracy_text(int32_t accuracy, int shift) {
    // Takes one byte out of the word and divides it by ten. With 0x000F00FF, shift 0 gives 255 and
    // shows 25.5, while shift 16 gives 15 and shows 1.5.
    return FormatShown(static_cast<double>((accuracy >> shift) & 0xFF) / 10.0, 1);
}

using namespace design;

constexpr FormDesign kDesign{kDesignCaption, 4095, 1845, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 180, 3600, 300, "Label1"),
    TextBox("Text1", -1, 600, 600, 1800, 360, "Text1", kAlignRight),
    Label("Label2", -1, 2520, 645, 1200, 300, "Label2"),
    Button("Command1", -1, 480, 1140, 1260, 420, "Set"),
    Button("Command2", -1, 2160, 1140, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBSetForm::PBSetForm() : SingleForm(QStringLiteral("PBSetForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer);
    // The field's kind follows the caption: real for the velocities and accuracies.
    Text1.on().key_press = [this](int, int16_t& key_ascii) { FilterKey(key_ascii); };
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBSetForm::ShowSubForm(int16_t Index) {
    Level().HandOver = 0;
    dialog_.Open([this, Index] { return ReadAndFill(Index); });
}

// Does all its reading before it touches a control, so a failed read leaves the caption and texts
// unchanged. False keeps the dialog from opening.
bool PBSetForm::ReadAndFill(int16_t Index) {
    TeachingPoint point{};
    if (Zr().get_pnt(ArmNo, &point) != 0) return false;
    const OpenVariant* variant = open_variant(Index, point.interpolation);
    if (variant == nullptr) {
        if (Index == 1) {
            // An arc or circle point has no accuracy of its own: the dialog never shows.
            forms::ShowMessageBox(QLatin1String(kNotModifiableText), QStringLiteral("Confirm"),
                                  forms::MsgIcon::Question, forms::MsgButtons::OkCancel);
            return false;
        }
        return true;  // an index without a variant keeps the design texts
    }
    QString shown;
    switch (variant->shown) {
        case Shown::DataId: {
            int32_t id = 0;
            // A failed read would show 0 and Set would write it as the ID.
            if (Zr().get_idn(ArmNo, &id) != 0) return false;
            shown = QString::number(id);
            break;
        }
        case Shown::EachAccuracy:
            shown = accuracy_text(point.accuracy, 0);
            break;
        case Shown::RmrcAccuracy:
            shown = accuracy_text(point.accuracy, 16);
            break;
        case Shown::TipVelocity:
            shown = FormatShown(point.tip_velocity, 3);
            break;
        case Shown::OrientationVelocity:
            // Shown in degrees per second. Set turns the typed number back with DegToRad, so 90 is
            // sent as about 1.571.
            shown = DegreesText(point.second_speed, 3);
            break;
        case Shown::JumpNo:
            shown = QString::number(point.jump_number);
            break;
        case Shown::WaitTime:
            shown = QString::number(point.waiting_time);
            break;
        case Shown::KeyNo: {
            int32_t key = 0;
            // As with the data ID, a failed read must not put a 0 in the field that Set could then
            // send as the key No.
            if (Zr().get_key(ArmNo, &key) != 0) return false;
            shown = QString::number(key);
            break;
        }
    }
    // From here on the caption is the record of which variant is open; neither the Index nor the
    // row is kept. Changing it while the dialog is up would change what Set sends.
    SetCaption(QLatin1String(variant->caption));
    Label1->setText(QLatin1String(variant->prompt));
    Label2->setText(QLatin1String(variant->unit));
    Text1->setText(shown);
    return true;
}

// Looks the row up at each key press, since one text field serves all variants. Without a matching
// row the field takes integer keys.
void PBSetForm::FilterKey(int16_t& key_ascii) {
    const SetVariant* variant = VariantOfCaption(kSetVariants, Caption());
    const FieldKind kind = variant != nullptr ? variant->kind : FieldKind::Integer;
    FilterFieldKey(kind, key_ascii, Text1.get());
}

void PBSetForm::Set() {
    Level().HandOver = 0;
    const SetVariant* variant = VariantOfCaption(kSetVariants, Caption());
    if (variant == nullptr) {
        Unload();
        return;
    }
    int32_t number = 0;
    float value = 0.0f;
    if (variant->kind == FieldKind::Integer) {
        const int16_t status = dialog_.ParseInteger(Text1.get(), number);
        // Both statuses leave the dialog open with nothing sent, so the operator can correct the
        // text.
        if (status == kParseNotNumber || status == kParseUnreadable) return;
        // A decimal point (pasted) counts as success with the value 0.
        if (status != kParseValid) number = 0;
    } else if (variant->check == Check::Accuracy) {
        // Parsed directly and not through dialog_.ParseReal, so that an unreadable text and a
        // value out of range share one box naming the limit. 0 and 25.5 are accepted; -1 and 25.6
        // are not.
        int16_t status = kParseValid;
        value = ParseRealText(Text1->text(), status);
        if (status != kParseValid || value < 0.0f || value > kMaxAccuracy) {
            ShowErrorBox(QLatin1String(kAccuracyRangeText));
            if (!IsUnloaded()) Text1->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else if (!dialog_.ParseReal(Text1.get(), value)) {
        return;
    }
    // Comes after the parse so that it also stops a text with a decimal point, which was turned
    // into 0 above. The "Set JUMP No." row lacks this check and sends 0 as it is.
    if (variant->check == Check::NotZero && number == 0) {
        forms::ShowMessageBox(QLatin1String(kNotZeroText), QStringLiteral("Confirm"),
                              forms::MsgIcon::Critical, forms::MsgButtons::Ok);
        return;
    }
    // Asked only while KeyOperation is 0. Declining closes the dialog without sending, whereas the
    // failed checks above keep it open.
    if (KeyOperation == 0 && !Confirm(QLatin1String(variant->question))) {
        Unload();
        return;
    }
    // set_pnt takes both an integer array and a float. An integer attribute travels in the first
    // element with 0.0f beside it; for a real one, number is still 0, so the array is all zeros
    // and the value goes in the last argument.
    const int32_t values[3] = {number, 0, 0};
    switch (variant->send) {
        case Send::DataId:
            Zr().set_idn(ArmNo, variant->attribute, number);
            break;
        case Send::RealAttribute:
            // value is in the unit the operator typed up to this point; only the row marked
            // degrees is converted, and only in the call.
            Zr().set_pnt(ArmNo, variant->attribute, values, variant->degrees ? DegToRad(value) : value);
            break;
        case Send::IntegerAttribute:
            Zr().set_pnt(ArmNo, variant->attribute, values, 0.0f);
            break;
        case Send::KeyNo:
            Zr().chg_key(ArmNo, number);
            break;
    }
    // The JUMP No. has to be sent before this point, because the editor reads it back from the arm
    // and would otherwise find the point still without one.
    if (variant->hand_over) {
        // The editor reads the point again; it now holds the main panel.
        PBJumpForm::Instance().ShowSubForm();
        // Takes the place of the Unload below, which is why the branch returns: the editor is
        // already open when this dialog closes.
        dialog_.HandOver(Level().HandOver);
        return;
    }
    Unload();
}

}  // namespace zr70::console
