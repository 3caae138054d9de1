// The main panel's numbers against the real library, host and core: at the
// home posture, reached by the panel's own button, no value that rounds to
// zero shows a sign.
#include <QRegularExpression>
#include <cmath>

#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgResult;
using forms::ScriptedResponder;

using ShownNumbers = testing::LivePanel;

TEST_F(ShownNumbers, AtTheHomePostureNoZeroShowsASign) {
    ServoAllOn();
    {
        ScriptedResponder boxes{MsgResult::Ok};
        panel_->Command1(2)->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        ASSERT_TRUE(Eventually([&] {
            float a[7] = {};
            zr_get_agl(ArmNo, a);
            for (float v : a)
                if (std::fabs(v) > 1e-4f) return false;
            return true;
        }));
        ASSERT_TRUE(Eventually([&] { return ArmMode() != 8; }));
    }
    Tick();
    const QRegularExpression signed_zero(QStringLiteral("^-0(\\.0*)?$"));
    int zeros = 0;
    for (ControlArray<QLabel>* row : {&panel_->Label2, &panel_->Label4, &panel_->Label8, &panel_->Label9}) {
        for (const auto& [index, label] : row->elements()) {
            const QString text = label->text();
            EXPECT_FALSE(signed_zero.match(text).hasMatch())
                << row->name().toStdString() << "(" << index << ") " << text.toStdString();
            if (text.toDouble() == 0.0) ++zeros;
        }
    }
    // The joint angles, and the tip's pitch among the pose values.
    EXPECT_GE(zeros, 7);
    EXPECT_EQ(panel_->Label8(5)->text(), QStringLiteral("0.000"));
}

}  // namespace
}  // namespace zr70::console
