// The orientation target: the nine typed direction cosines with the tip
// position read at the Set, sent as an orientation frame move. The columns are
// sent as typed, without a normalisation.
#include "console/motion/rmrc_noa_form.hpp"

#include "console/motion/tip_target.hpp"
#include "zrlib/zrlib.h"

namespace zr70::console {
namespace {

constexpr TipTargetData kData = {
    ZR_MAT_TIP,
    9,
    {0, 1, 2, 4, 5, 6, 8, 9, 10},
    {6, 6, 6, 6, 6, 6, 6, 6, 6},
    true,
    kRealFieldBoxes,
    kRealFieldBoxes,
};

constexpr const char* kColumnNames[3] = {"N", "O", "A"};
constexpr int32_t kGridLeft = 240;
constexpr int32_t kColumnStep = 1440;
constexpr int32_t kRowTop = 840;
constexpr int32_t kRowStep = 420;

}  // namespace

RMRCNOAForm::RMRCNOAForm() : SingleForm(QStringLiteral("RMRCNOAForm")) {
    SetCaption(QStringLiteral("Tip coordinates"));
    SetControlBox(false);
    SetFixedBorder(4800, 3150);
    Label2.Init(this, QStringLiteral("Label2"));
    SetTwipsGeometry(Label2.Add(0, new QLabel(QStringLiteral("Input tip coordinates"), this)), 240, 120, 4200,
                     300);
    Label1.Init(this, QStringLiteral("Label1"));
    for (int c = 0; c < 3; ++c) {
        QLabel* heading = Label1.Add(c, new QLabel(QLatin1String(kColumnNames[c]), this));
        heading->setAlignment(Qt::AlignCenter);
        SetTwipsGeometry(heading, kGridLeft + kColumnStep * c, 480, 1320, 300);
    }
    Text1.Init(this, QStringLiteral("Text1"));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            QLineEdit* field = Text1.Add(3 * r + c, new QLineEdit(QStringLiteral("0.0"), this));
            field->setAlignment(Qt::AlignRight);
            SetTwipsGeometry(field, kGridLeft + kColumnStep * c, kRowTop + kRowStep * r, 1320, 360);
        }
    }
    const int32_t buttons_top = kRowTop + kRowStep * 3 + 120;
    Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this));
    SetTwipsGeometry(Command1.get(), 960, buttons_top, 1260, 420);
    Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this));
    SetTwipsGeometry(Command2.get(), 2520, buttons_top, 1260, 420);

    dialog_.AddFields(Text1, FieldKind::Real);
    dialog_.SetButtons(Command1, Command2, [this] { CancelTipTarget(dialog_); });
    Command1.on().click = [this](int) { SetTipTarget(dialog_, Text1, kData); };
}

void RMRCNOAForm::ShowSubForm(int16_t Index) {
    OpenTipTarget(dialog_, Text1, kData, Index);
}

}  // namespace zr70::console
