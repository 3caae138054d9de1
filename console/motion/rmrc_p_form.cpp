// The base-coordinate position target: X, Y, Z into the position column of a
// pose matrix whose rotation is left 0, sent as a position frame move.
#include "console/motion/rmrc_p_form.hpp"

#include "console/motion/tip_target.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr TipTargetData kData = {
    ZR_MAT_BASE,
    3,
    {3, 7, 11},
    {3, 3, 3},
    false,
    kRealFieldBoxes,
    kRealFieldBoxes,
};

constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};
constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 420;

}  // namespace

RMRCPForm::RMRCPForm() : SingleForm(QStringLiteral("RMRCPForm")) {
    SetCaption(QStringLiteral("Base coordinates"));
    SetControlBox(false);
    SetFixedBorder(3720, 2850);
    Label1.Bind(this, QStringLiteral("Label1"), new QLabel(QStringLiteral("Input base coordinates"), this));
    SetTwipsGeometry(Label1.get(), 240, 120, 3240, 300);
    Label2.Init(this, QStringLiteral("Label2"));
    Text1.Init(this, QStringLiteral("Text1"));
    Label3.Init(this, QStringLiteral("Label3"));
    for (int i = 0; i < 3; ++i) {
        const int32_t top = kRowTop + kRowStep * i;
        SetTwipsGeometry(Label2.Add(i, new QLabel(QLatin1String(kAxisNames[i]), this)), 240, top + 45, 600, 300);
        QLineEdit* field = Text1.Add(i, new QLineEdit(QStringLiteral("0.0"), this));
        field->setAlignment(Qt::AlignRight);
        SetTwipsGeometry(field, 840, top, 1500, 360);
        SetTwipsGeometry(Label3.Add(i, new QLabel(QStringLiteral("[mm]"), this)), 2460, top + 45, 720, 300);
    }
    const int32_t buttons_top = kRowTop + kRowStep * 3 + 120;
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 360, buttons_top, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 1920, buttons_top, 1260, 420);

    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] { CancelTipTarget(dialog_); });
    Command1.on().click = [this](int) { SetTipTarget(dialog_, Text1, kData); };
}

void RMRCPForm::ShowSubForm(int16_t Index) {
    OpenTipTarget(dialog_, Text1, kData, Index);
}

}  // namespace zr70::console
