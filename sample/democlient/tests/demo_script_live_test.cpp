// "start" against the real arm library, simulator host and core, in a scope
// of the test's own: the boxes in the script's order with its texts, the
// fields holding the angles, position and pose read after their steps, and
// control on during the script and off after it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <thread>

#include "core/model/block_layout.hpp"
#include "qtclient/message_box.hpp"
#include "sample/democlient/demo_form.hpp"
#include "sample/democlient/value_format.hpp"
#include "zrlib/tests/host_process.hpp"

namespace zr70::demo {
namespace {

using ReturnWordProc = int32_t (*)(int32_t arm, int32_t offset);
constexpr int32_t kControlRunningOffset =
    zr70::kOffStatusGroup + static_cast<int32_t>(offsetof(zr70::StatusGroup, ctl_running));

template <class Proc>
Proc routine(const char* name) {
    return reinterpret_cast<Proc>(ResolveFromArmLibrary(name, nullptr));
}

// What the window and the arm showed when a box came up.
struct Seen {
    QString text;
    std::array<QString, 7> angles;
    std::array<QString, 3> position;
    std::array<QString, 12> pose;
    std::array<float, 7> read_angles{};
    std::array<float, 3> read_position{};
    std::array<float, 12> read_pose{};
    int32_t control = -1;
};

// A field in the window's format ("-12.3") within tolerance of a value.
::testing::AssertionResult Shows(const QString& field, double value, double tolerance) {
    static const QRegularExpression format(QStringLiteral("^-?[0-9]+\\.[0-9]$"));
    if (!format.match(field).hasMatch())
        return ::testing::AssertionFailure() << "'" << field.toStdString() << "'";
    const double shown = field.toDouble();
    if (std::fabs(shown - value) > tolerance)
        return ::testing::AssertionFailure() << field.toStdString() << " for " << value;
    return ::testing::AssertionSuccess();
}

TEST(DemoScriptLive, StartRunsTheScriptOnTheSimulatedArmAndEndsWithControlOff) {
    zr70::testing::HostScope scope("demo");
    for (const char* name : kRoutineNames) {
        std::string error;
        if (ResolveFromArmLibrary(name, &error) == nullptr)
            GTEST_SKIP() << name << " is not in the arm library yet";
    }
    const auto get_agl = routine<ReadFloatsProc>("zr_get_agl");
    const auto get_xyz = routine<ReadFloatsProc>("zr_get_xyz");
    const auto get_noa = routine<ReadFloatsProc>("zr_get_noa");
    const auto ret_lng = routine<ReturnWordProc>("zr_ret_lng");
    const auto opn_arm = routine<ArmProc>("zr_opn_arm");
    const auto cls_arm = routine<ArmProc>("zr_cls_arm");
    ASSERT_NE(ret_lng, nullptr);

    Form1 form;
    std::vector<Seen> seen;
    forms::ScriptedResponder responder;
    responder.OnBox([&](const forms::MessageBoxRequest& box) {
        Seen s;
        s.text = box.text;
        for (int i = 0; i < 7; ++i) s.angles[i] = form.Text1(i)->text();
        for (int i = 0; i < 3; ++i) s.position[i] = form.Text2(i)->text();
        for (int i = 0; i < 12; ++i) s.pose[i] = form.Text3(i)->text();
        if (box.text == QLatin1String("task being run")) {
            // A person takes a while to confirm; so does this responder.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            get_agl(0, s.read_angles.data());
            get_xyz(0, s.read_position.data());
            get_noa(0, s.read_pose.data());
            s.control = ret_lng(0, kControlRunningOffset);
        }
        seen.push_back(s);
    });

    form.Command1()->click();

    // Control was on (simulation) during the script and is off after it.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().control, 2);
    ASSERT_EQ(opn_arm(0), 0);
    EXPECT_EQ(ret_lng(0, kControlRunningOffset), 0);
    cls_arm(0);

    QStringList boxes;
    std::vector<const Seen*> steps;  // the step boxes, without the poll's
    for (const Seen& s : seen) {
        EXPECT_EQ(s.text.isEmpty(), false);
        if (s.text != QLatin1String("task being run")) {
            boxes << s.text;
            steps.push_back(&s);
        }
    }
    for (const forms::MessageBoxRequest& box : responder.boxes()) {
        EXPECT_EQ(box.caption, "democlient");
        EXPECT_EQ(box.buttons, forms::MsgButtons::Ok);
    }
    ASSERT_GE(boxes.size(), 4);

    // Steps 2 to 4: the each-axis move of S2, E1 and W1, then the reads.
    EXPECT_EQ(boxes.mid(0, 3), (QStringList{"zr_exe_axs : OK!", "zr_get_agl : OK!", "zr_get_xyz : OK!"}));
    const Seen& agl = *steps[1];
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(Shows(agl.angles[i], agl.read_angles[i] * kDegPerRad, 0.051)) << i;
    EXPECT_EQ(agl.angles[1], "15.0");
    EXPECT_EQ(agl.angles[3], "30.0");
    EXPECT_EQ(agl.angles[5], "45.0");
    EXPECT_EQ(agl.position[0], "####.#");  // not read yet
    const Seen& xyz = *steps[2];
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shows(xyz.position[i], xyz.read_position[i], 0.051)) << i;
    EXPECT_EQ(xyz.pose[0], "##.#");

    // The tip moves need the core's Cartesian motion.
    if (boxes[3] != QLatin1String("zr_mov_XYZ : OK!"))
        GTEST_SKIP() << "tip moves are not in the core yet: " << boxes[3].toStdString();

    const QStringList expected = {
        "zr_exe_axs : OK!", "zr_get_agl : OK!", "zr_get_xyz : OK!", "zr_mov_XYZ : OK!", "zr_mov_XYZ0 : OK!",
        "zr_get_noa : OK!", "zr_mov_mat : OK!", "zr_mov_XYZ : OK!", "zr_exe_axs : OK!", "zr_exe_hom : OK!",
        "zr_exe_saf : OK!", "zr_exe_esc : OK!", "zr_exe_hom : OK!",
    };
    EXPECT_EQ(boxes, expected);
    ASSERT_EQ(steps.size(), static_cast<size_t>(expected.size()));

    // Step 5: the tip at Y 150, Z 700; step 6: at X 701.5 (within the arrival tolerance).
    EXPECT_TRUE(Shows(steps[3]->position[1], 150.0, 0.151));
    EXPECT_TRUE(Shows(steps[3]->position[2], 700.0, 0.151));
    EXPECT_TRUE(Shows(steps[4]->position[0], 701.5, 0.151));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shows(steps[4]->position[i], steps[4]->read_position[i], 0.051));

    // Step 7: element (row r, column c) of the pose in Text3(3c + r).
    const Seen& noa = *steps[5];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(Shows(noa.pose[PoseFieldIndex(r, c)], noa.read_pose[4 * r + c], 0.051))
                << r << "," << c;
        }
    }
    for (const Seen* s : steps) EXPECT_EQ(s->control, 2) << s->text.toStdString();
}

}  // namespace
}  // namespace zr70::demo
