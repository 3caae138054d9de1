// The whole-pose target: twelve typed elements, sent as a pose frame move.
// Its restraint fields have boxes of their own texts.
#include "console/motion/rmrc_noap_form.hpp"

#include "console/motion/tip_target.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr TipTargetData kData = {
    ZR_MAT_ABSOLUTE,
    12,
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {6, 6, 6, 3, 6, 6, 6, 3, 6, 6, 6, 3},
    false,
    {"Please input number ", "Error", "Invalid value ", "Error"},
    {"Please input number", "Error", "Invalid value ", "Error"},
};

constexpr const char* kColumnNames[4] = {"N", "O", "A", "P"};
constexpr int32_t kGridLeft = 240;
constexpr int32_t kColumnStep = 1440;
constexpr int32_t kRowTop = 840;
constexpr int32_t kRowStep = 420;

}  // namespace

RMRCNOAPForm::RMRCNOAPForm() : SingleForm(QStringLiteral("RMRCNOAPForm")) {
    SetCaption(QStringLiteral("Absolute position orientation coordinates"));
    SetControlBox(false);
    SetFixedBorder(6240, 3150);
    Label2.Init(this, QStringLiteral("Label2"));
    SetTwipsGeometry(
        Label2.Add(0, new QLabel(QStringLiteral("Input absolute position orientation coordinates."), this)), 240,
        120, 5640, 300);
    Label1.Init(this, QStringLiteral("Label1"));
    for (int c = 0; c < 4; ++c) {
        QLabel* heading = Label1.Add(c, new QLabel(QLatin1String(kColumnNames[c]), this));
        heading->setAlignment(Qt::AlignCenter);
        SetTwipsGeometry(heading, kGridLeft + kColumnStep * c, 480, 1320, 300);
    }
    Text1.Init(this, QStringLiteral("Text1"));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            QLineEdit* field = Text1.Add(4 * r + c, new QLineEdit(QStringLiteral("0.0"), this));
            field->setAlignment(Qt::AlignRight);
            SetTwipsGeometry(field, kGridLeft + kColumnStep * c, kRowTop + kRowStep * r, 1320, 360);
        }
    }
    const int32_t buttons_top = kRowTop + kRowStep * 3 + 120;
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 1680, buttons_top, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 3240, buttons_top, 1260, 420);

    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] { CancelTipTarget(dialog_); });
    Command1.on().click = [this](int) { SetTipTarget(dialog_, Text1, kData); };
}

void RMRCNOAPForm::ShowSubForm(int16_t Index) {
    OpenTipTarget(dialog_, Text1, kData, Index);
}

}  // namespace zr70::console
