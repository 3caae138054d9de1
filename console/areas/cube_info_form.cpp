// "CUBE information": one area at a time, as often as the operator asks in
// one opening. The option buttons only display; a state's row below says
// what each definition state shows, and what it leaves as the previous area
// left it.
#include "console/areas/cube_info_form.hpp"

#include "console/areas/cube_area.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// Shows one area's record in labels and option buttons, driven by "Set No.". SetNumber checks the
// typed number, reads the record and takes one of two paths: a free area gets a message and
// disabled controls, a defined one is matched against the state table and then filled in. The
// table supplies the wording, while the numbers, valid word and comment come straight from the
// record. The dialog sends no change to the controller and stays open after each reading.
constexpr const char* kFreeText = "CUBE information for designated No. doesn't exist.";
constexpr const char* kCornersCaption = "Max/Min";
constexpr const char* kSidesCaption = "Length of sides/Center point";

// What "Set No." shows for a state: nullptr leaves the message as it was, a
// definition kind of -1 leaves the selection as it was.
struct StateRow {
    // Compared as a whole value, not bit by bit, so combined states need rows of their own: both
    // corners taught is 2 + 4 = 6, centre and sides is 8 + 16 = 24.
    int32_t state;
    const char* message;
    const char* frame_caption;
    const char* first_row;
    const char* second_row;
    // Index into Option2: 0 for typed corners, 1 for taught corners, 2 for sides and centre.
    // Half-finished definitions use -1, as none of the three describes them yet.
    int definition;  // Option2 element
};
// Rows of half-finished states carry a message naming the missing part; complete ones carry a
// definition kind instead. The free state has no row because SetNumber handles it before the
// lookup.
constexpr StateRow kStates[] = {
    {kCubeByNumbers, nullptr, kCornersCaption, "Max", "Min", 0},
    {kCubeMaxTaught, "Min. value not set", kCornersCaption, "Max", "Min", -1},
    {kCubeMinTaught, "Max. value not set", kCornersCaption, "Max", "Min", -1},
    {kCubeCornersTaught, nullptr, kCornersCaption, "Max", "Min", 1},
    {kCubeCentreTaught, "Length of sides not designated", kSidesCaption, "Length of sides", "Center point",
     -1},
    {kCubeSidesSet, "Center point not set", kSidesCaption, "Length of sides", "Center point", -1},
    {kCubeCentreAndSides, nullptr, kSidesCaption, "Length of sides", "Center point", 2},
};

using namespace design;

constexpr FormDesign kDesign{"CUBE information", 6360, 5160, kNoColor, 0, kFixedBorder};
// The texts of Frame3, Label2 and Label4 are only starting values: SetNumber rewrites them from
// the state table. Option2's order must match the definition indexes in that table.
constexpr ControlDesign kControls[] = {
    Label("Label8", -1, 240, 120, 5880, 300, "Input the CUBE No. you want to display its information."),
    Label("Label1", -1, 240, 540, 1080, 300, "CUBE No."),
    TextBox("Text1", -1, 1320, 500, 900, 360, "", kAlignRight),
    Button("Command1", -1, 2400, 480, 1200, 420, "Set No."),
    Frame("Frame1", -1, 240, 1020, 1800, 1140, "Effect"),
    Option("Option1", 0, 120, 300, 1500, 300, "Valid").In("Frame1"),
    Option("Option1", 1, 120, 700, 1500, 300, "Invalid").In("Frame1"),
    Frame("Frame2", -1, 2160, 1020, 3960, 1140, "Defined by"),
    Option("Option2", 0, 120, 240, 3720, 270, " Setting Max/Min").In("Frame2"),
    Option("Option2", 1, 120, 520, 3720, 270, "Teaching Max/Min").In("Frame2"),
    Option("Option2", 2, 120, 800, 3720, 270, "Teaching length of sides / center point").In("Frame2"),
    Frame("Frame3", -1, 240, 2280, 5880, 1140, "Max/Min"),
    Label("Label2", -1, 120, 300, 1560, 300, "Max").In("Frame3"),
    Label("Label3", 0, 1740, 300, 1300, 300, "", kBordered | kAlignRight).In("Frame3"),
    Label("Label3", 1, 3100, 300, 1300, 300, "", kBordered | kAlignRight).In("Frame3"),
    Label("Label3", 2, 4460, 300, 1300, 300, "", kBordered | kAlignRight).In("Frame3"),
    Label("Label4", -1, 120, 720, 1560, 300, "Min").In("Frame3"),
    Label("Label5", 0, 1740, 720, 1300, 300, "", kBordered | kAlignRight).In("Frame3"),
    Label("Label5", 1, 3100, 720, 1300, 300, "", kBordered | kAlignRight).In("Frame3"),
    Label("Label5", 2, 4460, 720, 1300, 300, "", kBordered | kAlignRight).In("Frame3"),
    Label("Label6", -1, 240, 3540, 1080, 300, "Comment"),
    Label("Label7", -1, 1320, 3540, 4800, 300, "", kBordered),
    BoxFrame("Frame4", -1, 240, 3960, 5880, 480),
    Label("Label9", -1, 120, 90, 1080, 300, "Message").In("Frame4"),
    Label("Label10", -1, 1080, 90, 4680, 300, "", kBordered).In("Frame4"),
    Button("Command2", -1, 2580, 4560, 1200, 420, "Cancel", kCancel),
};

}  // namespace

CubeInfoForm::CubeInfoForm() : SingleForm(QStringLiteral("CubeInfoForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer);
    // "Set No." stands where the other dialogs' Set stands.
    dialog_.SetButtons(Command1, Command2);
    // Down and Return lead to "Set No.", Up leads to Cancel. Only a key that moved the focus is
    // zeroed; other keys keep their value, so typing in the field is not disturbed.
    Text1.on().key_down = [this](int, int16_t& key, int16_t) {
        QWidget* target = nullptr;
        if (key == kVkDown || key == kVkReturn) target = Command1.get();
        if (key == kVkUp) target = Command2.get();
        if (target == nullptr) return;
        target->setFocus(Qt::OtherFocusReason);
        key = 0;
    };
    Command1.on().click = [this](int) { SetNumber(); };
}

// The opening's disabled set: the options, the value labels, the three
// frames and the row and comment labels.
void CubeInfoForm::EnableInformation(bool enabled) {
    // The casts give the braced list a single element type; frames and labels are different
    // classes, and the loop could not deduce one from them.
    for (QWidget* w : {static_cast<QWidget*>(Frame1.get()), static_cast<QWidget*>(Frame2.get()),
                       static_cast<QWidget*>(Frame3.get()), static_cast<QWidget*>(Label2.get()),
                       static_cast<QWidget*>(Label4.get()), static_cast<QWidget*>(Label6.get())})
        w->setEnabled(enabled);
    for (int i = 0; i < 2; ++i) Option1(i)->setEnabled(enabled);
    for (int i = 0; i < 3; ++i) {
        Option2(i)->setEnabled(enabled);
        Label3(i)->setEnabled(enabled);
        Label5(i)->setEnabled(enabled);
    }
}

void CubeInfoForm::ShowSubForm() {
    dialog_.Open([this] {
        // Nothing has been read yet at opening, so the information stays disabled until "Set No."
        // finds a defined area.
        EnableInformation(false);
        Label10->clear();
        return true;
    });
}

void CubeInfoForm::SetNumber() {
    int32_t n = 0;
    // A refused number returns before CubeNo or any label changes, so the area shown earlier stays
    // on display.
    if (!AcceptCubeNumber(Text1.get(), n)) {
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Level().CubeNo = n;
    ::CubeInfo info{};
    ReadCube(n, info);  // a failed read shows as a free area
    // Tested before the table, which has no row for 0. The value labels keep their texts here and
    // are only disabled.
    if (info.state == kCubeFree) {
        Label10->setText(QLatin1String(kFreeText));
        EnableInformation(false);
        Label7->setEnabled(false);
        return;
    }
    // The states in the table are distinct, so at most one row applies. A state without a row
    // leaves the message, captions and definition kind untouched.
    for (const StateRow& row : kStates) {
        if (row.state != info.state) continue;
        if (row.message != nullptr) Label10->setText(QLatin1String(row.message));
        // Caption and row labels are written for each matched state, since the area shown before
        // may have been of the other kind.
        Frame3->setTitle(QLatin1String(row.frame_caption));
        Label2->setText(QLatin1String(row.first_row));
        Label4->setText(QLatin1String(row.second_row));
        // The guard keeps -1 from being used as an index into Option2.
        if (row.definition >= 0) Option2(row.definition)->setChecked(true);
    }
    // Two separate tests, not an else: a valid word other than 0 or 1 leaves the selection as it
    // was.
    if (info.valid == 1) Option1(0)->setChecked(true);
    if (info.valid == 0) Option1(1)->setChecked(true);
    Label7->setText(CubeCommentText(info));
    for (int i = 0; i < 3; ++i) {
        // The same two triples serve both kinds of definition, and the labels set above tell them
        // apart: in state 6 the first row reads as Max, in state 24 as the length of sides.
        Label3(i)->setText(FormatShown(info.first_corner[i], 3));
        Label5(i)->setText(FormatShown(info.second_corner[i], 3));
    }
    // Reached by half-finished definitions as well, so with state 2 both rows are enabled while
    // the message says that Min is not set.
    EnableInformation(true);
}

}  // namespace zr70::console
