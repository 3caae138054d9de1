// The point ID dialog. It asks before every move of the current point,
// whether the operator works by keyboard or not, and quotes the ID as typed.
#include "console/teaching/pb_set_id_form.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

// Its box for an unreadable number has a full stop and the caption "Error".
constexpr ParseBoxTexts kIdBoxes = {"Please input an integer.", "Error", "Invalid value.", "Error"};
constexpr const char* kQuestionHead = "Change the current point into ID ";
constexpr const char* kQuestionTail = " registered point.";
constexpr int32_t kPointOfId = 0x7104;

using namespace design;

constexpr FormDesign kDesign{"Set teaching point ID", 4380, 2565, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kControls[] = {
    Label("Label1", -1, 240, 180, 3840, 300, "Input teaching point ID"),
    Label("Label4", -1, 240, 645, 1920, 300, "Teaching data key"),
    Label("Label3", -1, 2280, 600, 1200, 360, "Label3", kBordered | kAlignRight),
    Label("Label5", -1, 240, 1125, 1920, 300, "Teaching point ID"),
    TextBox("Text1", -1, 2280, 1080, 1200, 360, "Text1", kAlignRight),
    Label("Label2", -1, 3600, 1125, 600, 300, "(To)"),
    Button("Command1", -1, 600, 1680, 1260, 420, "Set"),
    Button("Command2", -1, 2400, 1680, 1260, 420, "Cancel", kCancel),
};

}  // namespace

PBSetIDForm::PBSetIDForm() : SingleForm(QStringLiteral("PBSetIDForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.AddField(Text1, FieldKind::Integer);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBSetIDForm::ShowSubForm() {
    dialog_.Open([this] {
        // Both reads are examined: a failed one would show 0 as the ID to move to.
        if (Zr().get_key(ArmNo, &Level().Key) != 0) return false;
        TeachingPoint point{};
        if (Zr().get_pnt(ArmNo, &point) != 0) return false;
        Label3->setText(QString::number(Level().Key));
        Text1->setText(QString::number(point.id));
        return true;
    });
}

void PBSetIDForm::Set() {
    int32_t id = 0;
    const int16_t status = dialog_.ParseInteger(Text1.get(), id, kIdBoxes);
    if (status == kParseNotNumber || status == kParseUnreadable) return;
    if (Confirm(QLatin1String(kQuestionHead) + Text1->text() + QLatin1String(kQuestionTail)))
        Zr().chg_pnt(ArmNo, kPointOfId, status == kParseValid ? id : 0);
    Unload();
}

}  // namespace zr70::console
