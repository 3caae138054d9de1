// The velocity task's steps on an explicit slot, without tasks: joint orders
// and their clamps, tip orders in base and tool axes, the rotation increments,
// the S3 order, the work-sphere cut, and a tip order followed by the rate
// control, checked with a homogeneous-matrix product of the chain.
#include "core/procedures/supervision/velocity_task.hpp"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <limits>
#include <memory>

#include "core/model/kinematics.hpp"
#include "core/model/parameters.hpp"
#include "core/model/rotations.hpp"
#include "core/model/tests/rmrc_fixture.hpp"
#include "core/procedures/motion/motion_targets.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

// Steps slot 0 of a seven-axis arm with velocity_step and checks how the target pose advances. An
// order goes into velocity_input, the code passed to the step selects joint, tip, rotation, twist,
// S3 or sphere handling, and the arm error tells whether something was clamped or cut. Target,
// order and error persist between steps, so tests with several cases call SetUp again to start
// from the same pose. The last test closes the loop: each new target goes to the Cartesian servo,
// its joint velocities are integrated, and the tip is measured with a separately built kinematic
// chain.
constexpr double kDeg = 3.14159265359 / 180.0;
// Seconds per velocity_step: an order of 1 rad/s moves a joint by 0.002 rad in one call.
constexpr double kDt = 0.002;

// The floats are stored row by row, while Eigen's matrices are column-major by default, so copying
// the block as it stands would give the transpose.
Eigen::Matrix3d rotation_matrix(const float r[9]) {
    Eigen::Matrix3d m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = r[3 * i + j];
    return m;
}

// Rz(a2) Ry(a1) Rx(a0) composed from axis-angle rotations.
Eigen::Matrix3d ypr(double a0, double a1, double a2) {
    return (Eigen::AngleAxisd(a2, Eigen::Vector3d::UnitZ()) *
            Eigen::AngleAxisd(a1, Eigen::Vector3d::UnitY()) * Eigen::AngleAxisd(a0, Eigen::Vector3d::UnitX()))
        .toRotationMatrix();
}

// Slot 0: a seven-axis arm with default parameters at a mid pose, as the
// velocity task finds it.
class VelocitySlot : public testing::ArmFixture {
  protected:
    // Tests also call this between cases to restore the pose and clear the error. The geometry has
    // to be set before place_at, which runs the forward kinematics on it.
    void SetUp() override {
        CoreSlot& s = running_slot(7);
        const float no_tool[3] = {0, 0, 0};
        s.geometry = make_arm_geometry(&s.block.prm.f[kPrmLinkLength], no_tool, 0, 7);
        place_at(testing::kMidPose);
    }

    // Sets the joints and derives rotation and position from them, so the target's joint part and
    // Cartesian part agree before the first step.
    void place_at(const double q[7]) {
        ArmPose& t = slot_of(0).block.target_pose;
        for (int i = 0; i < 7; ++i) t.joints[i] = static_cast<float>(q[i]);
        forward_kinematics(slot_of(0).geometry, t.joints, t.rotation, t.position);
    }
    // Fills the order from word 0 and leaves the words after the list as they were, so a shorter
    // order does not erase a longer one. The list must fit into velocity_input.
    void order(std::initializer_list<float> v) {
        int k = 0;
        for (float x : v) slot_of(0).velocity_input[k++] = x;
    }
    ArmPose& target() { return slot_of(0).block.target_pose; }
    int32_t error() { return get_arm_error(slot_of(0)); }
};

TEST_F(VelocitySlot, JointOrderMovesOnlyTheMaskedAxesAndClampsTheSpeed) {
    struct Case {
        int32_t mask;
        float speeds[7];
        double expected_step[7];  // rad per cycle
        int32_t error;
    };
    // In the first row S1 asks for 2 rad/s and is cut to 1, so it moves 0.002 rad per cycle and
    // 0.02 rad in ten. The 5 rad/s on the other axes is ignored because their mask bits are clear.
    // The error is -1010 less the axis index: -1012 for axis 2, -1016 for axis 6.
    const Case cases[] = {
        {1, {2, 5, 5, 5, 5, 5, 5}, {kDt, 0, 0, 0, 0, 0, 0}, -1010},  // S1 limit 1 rad/s
        {1, {0.5f, 0, 0, 0, 0, 0, 0}, {0.5 * kDt, 0, 0, 0, 0, 0, 0}, 0},
        {4, {0, 0, -3, 0, 0, 0, 0}, {0, 0, -2 * kDt, 0, 0, 0, 0}, -1012},  // S3 limit 2 rad/s
        {64, {0, 0, 0, 0, 0, 0, -7}, {0, 0, 0, 0, 0, 0, -6.2831855 * kDt}, -1016},
        {127,
         {0.1f, -0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f},
         {0.1 * kDt, -0.1 * kDt, 0.1 * kDt, -0.1 * kDt, 0.1 * kDt, -0.1 * kDt, 0.1 * kDt},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        // The override does not scale joint orders.
        slot_of(0).state.internal_override = 0.5;
        slot_of(0).block.param_axis_mask = c.mask;
        for (int i = 0; i < 7; ++i) slot_of(0).velocity_input[i] = c.speeds[i];
        const ArmPose before = target();
        for (int cycle = 0; cycle < 10; ++cycle) velocity_step(slot_of(0), kVelAxis);
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(target().joints[i] - before.joints[i], 10 * c.expected_step[i], 1e-5) << i;
        EXPECT_EQ(error(), c.error);
        // A joint order leaves the Cartesian words of the target bit for bit as they were; it does
        // not recompute them from the new joints.
        for (int w = kPosePositionWord; w < kPoseWords; ++w) EXPECT_EQ(target().word[w], before.word[w]) << w;
    }
}

TEST_F(VelocitySlot, JointOrderStopsAHundredthOfADegreeInsideEitherLimit) {
    const Prm& prm = slot_of(0).block.prm;
    for (int axis = 0; axis < 7; ++axis) {
        for (float direction : {1.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << "axis " << axis << " direction " << direction);
            place_at(testing::kMidPose);
            slot_of(0).block.param_axis_mask = 1 << axis;
            for (float& v : slot_of(0).velocity_input) v = 0;
            // 100 rad/s is far beyond the speed limits, so the axis runs at its own limit. For S1
            // at 1 rad/s the 5000 cycles are worth 10 rad, more than its whole range.
            slot_of(0).velocity_input[axis] = direction * 100.0f;
            for (int cycle = 0; cycle < 5000; ++cycle) velocity_step(slot_of(0), kVelAxis);
            const double limit = direction > 0 ? prm.f[kPrmUpperLimit + axis] : prm.f[kPrmLowerLimit + axis];
            // The sign of the direction puts the stop inside the range at both ends: below the
            // upper limit and above the lower one.
            EXPECT_NEAR(target().joints[axis], limit - direction * 0.01 * kDeg, 1e-6);
        }
    }
}

TEST_F(VelocitySlot, OrderWordThatIsNotANumberMovesNothing) {
    slot_of(0).block.param_axis_mask = 127;
    // The bad words sit at both ends of the order and the words between them are zero, so any
    // movement could only come from a bad word.
    order({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, 0, std::numeric_limits<float>::infinity()});
    const ArmPose before = target();
    velocity_step(slot_of(0), kVelAxis);
    velocity_step(slot_of(0), kVelTwistBase);
    // NaN compares unequal even to itself, so a NaN that had reached the target would fail here
    // too.
    for (int w = 0; w < kPoseWords; ++w) EXPECT_FLOAT_EQ(target().word[w], before.word[w]) << w;
}

TEST_F(VelocitySlot, TipOrderAtTheLimitIsRescaledWithMinus1018) {
    struct Case {
        float v[3];
        double override_value;
        int32_t error;
        double expected_speed;
    };
    // 600 and 800 give a speed of exactly 1000 mm/s. With an override of 0.5 the same order is 500
    // mm/s when it meets the limit, so it passes without an error.
    const Case cases[] = {
        {{600, 800, 0}, 1.0, -1018, 1000},  // exactly the limit is rescaled too
        {{0, 0, -3000}, 1.0, -1018, 1000},
        {{600, 800, 0}, 0.5, 0, 500},  // the override scales before the limit
        {{30, 0, 40}, 1.0, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v[0]);
        SetUp();
        slot_of(0).state.internal_override = c.override_value;
        order({c.v[0], c.v[1], c.v[2]});
        const ArmPose before = target();
        velocity_step(slot_of(0), kVelTipBase);
        Eigen::Vector3d d;
        for (int i = 0; i < 3; ++i) d(i) = target().position[i] - before.position[i];
        // At 1000 mm/s one cycle moves the tip 2 mm; the order of 3000 must give the same 2 mm,
        // not 6.
        EXPECT_NEAR(d.norm(), c.expected_speed * kDt, 1e-3);
        const Eigen::Vector3d v(c.v[0], c.v[1], c.v[2]);
        // A dot product of 1 means that the whole vector was scaled. Clamping the components one
        // by one could have turned it.
        EXPECT_NEAR(d.normalized().dot(v.normalized()), 1.0, 1e-5);
        EXPECT_EQ(error(), c.error);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(target().rotation[k], before.rotation[k]);
    }
}

TEST_F(VelocitySlot, ToolOrderStepsAlongTheHandAxes) {
    const Eigen::Matrix3d r = rotation_matrix(target().rotation);
    const Eigen::Vector3d p0(target().position[0], target().position[1], target().position[2]);
    order({0, 0, 100});  // along the approach axis
    velocity_step(slot_of(0), kVelTipTool);
    const Eigen::Vector3d p1(target().position[0], target().position[1], target().position[2]);
    // The third column of r is the tool's z axis in base coordinates, and the step along it is 100
    // mm/s times 0.002 s, or 0.2 mm.
    EXPECT_LT((p1 - p0 - r * Eigen::Vector3d(0, 0, 100 * kDt)).norm(), 1e-4);
    EXPECT_EQ(error(), 0);
}

TEST_F(VelocitySlot, RotationAboutBaseAndToolAxesComposeOnEitherSide) {
    const double w[3] = {0.3, -0.2, 0.5};
    const Eigen::Matrix3d m = ypr(w[0] * kDt, w[1] * kDt, w[2] * kDt);
    const Eigen::Matrix3d r0 = rotation_matrix(target().rotation);
    // The comparison needs a turned tool: with r0 equal to the identity, m * r0 and r0 * m would
    // be the same and the two modes could not be told apart.
    ASSERT_GT((r0 - Eigen::Matrix3d::Identity()).norm(), 0.1);  // tool not aligned with the base

    order({static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])});
    velocity_step(slot_of(0), kVelRotationBase);
    const Eigen::Matrix3d base = rotation_matrix(target().rotation);
    // An increment about base axes multiplies from the left, one about tool axes from the right,
    // as checked further down.
    EXPECT_LT((base - m * r0).norm(), 1e-6);

    SetUp();
    order({static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])});
    velocity_step(slot_of(0), kVelRotationTool);
    const Eigen::Matrix3d tool = rotation_matrix(target().rotation);
    EXPECT_LT((tool - r0 * m).norm(), 1e-6);
    EXPECT_GT((tool - base).norm(), 1e-4);
    EXPECT_EQ(error(), 0);
}

TEST_F(VelocitySlot, RotationIncrementMatchesAxisAngleProduct) {
    // The angles are large on purpose: rotations of a thousandth of a radian, as in one cycle,
    // almost commute, so a wrong order of the three factors would hardly show.
    const double a[3] = {0.4, -1.1, 2.3};
    double m[9];
    rotation_increment(a, m);
    const Eigen::Matrix3d expected = ypr(a[0], a[1], a[2]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[3 * i + j], expected(i, j), 1e-12);
}

TEST_F(VelocitySlot, LongRotationJogKeepsTheRotationOrthonormal) {
    order({0.7f, 0.4f, -0.9f, 0, 0, 0, 0});
    // 50000 cycles are 100 s of jogging. Each step multiplies float matrices, so rounding would
    // build up if nothing kept the result a rotation.
    for (int cycle = 0; cycle < 50000; ++cycle) {
        velocity_step(slot_of(0), cycle % 2 == 0 ? kVelRotationTool : kVelRotationBase);
    }
    const Eigen::Matrix3d r = rotation_matrix(target().rotation);
    EXPECT_LT((r.transpose() * r - Eigen::Matrix3d::Identity()).norm(), 1e-5);
    // Orthonormal columns alone would also fit a mirrored frame; the determinant of +1 rules that
    // out.
    EXPECT_NEAR(r.determinant(), 1.0, 1e-5);
    EXPECT_EQ(check_noa(target().rotation), 0);
}

TEST_F(VelocitySlot, OrientationSpeedIsClampedPerComponent) {
    const float limit = slot_of(0).block.prm.f[kPrmOrientSpeedLimit];
    const Eigen::Matrix3d r0 = rotation_matrix(target().rotation);
    order({0, 3 * limit, 0});
    velocity_step(slot_of(0), kVelRotationBase);
    EXPECT_EQ(error(), -1019);
    // Only the y component is over its limit, so the expected turn is limit * kDt about y, a third
    // of what was asked for.
    EXPECT_LT((rotation_matrix(target().rotation) - ypr(0, limit * kDt, 0) * r0).norm(), 1e-6);
}

TEST_F(VelocitySlot, TwistIgnoresTheOverrideForItsRotationOnly) {
    slot_of(0).state.internal_override = 0.25;
    const Eigen::Matrix3d r0 = rotation_matrix(target().rotation);
    const ArmPose before = target();
    order({100, 0, 0, 0, 0, 0.5f});
    velocity_step(slot_of(0), kVelTwistBase);
    // The override scales the translation, 0.25 * 100 * 0.002 = 0.05 mm, while the rotation below
    // keeps its full 0.5 * 0.002 = 0.001 rad.
    EXPECT_NEAR(target().position[0] - before.position[0], 0.25 * 100 * kDt, 1e-4);
    EXPECT_LT((rotation_matrix(target().rotation) - ypr(0, 0, 0.5 * kDt) * r0).norm(), 1e-6);

    SetUp();
    slot_of(0).state.internal_override = 0.25;
    order({100, 0, 0, 0, 0, 0.5f});
    velocity_step(slot_of(0), kVelTwistTool);
    // r0 and before still hold for the second half because SetUp has put the same pose back. The
    // tool step is turned by the rotation from before the step.
    const Eigen::Vector3d step = r0 * Eigen::Vector3d(0.25 * 100 * kDt, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(target().position[i] - before.position[i], step(i), 1e-4);
    EXPECT_LT((rotation_matrix(target().rotation) - r0 * ypr(0, 0, 0.5 * kDt)).norm(), 1e-6);
}

TEST_F(VelocitySlot, S3OrderStopsExactlyAtItsLimitAndLeavesTheTip) {
    const Prm& prm = slot_of(0).block.prm;
    slot_of(0).state.internal_override = 0.5;
    const ArmPose before = target();
    order({10});
    velocity_step(slot_of(0), kVelS3);
    // The limit comes before the override here: 10 is cut to 2 and halved to 1 rad/s, which gives
    // 0.002 rad. Scaling first would give 5, then 2, and twice the step. Tip orders work the other
    // way round.
    EXPECT_NEAR(target().joints[2] - before.joints[2], 0.5 * 2 * kDt, 1e-6);  // limit 2 rad/s x override
    EXPECT_EQ(error(), -1012);
    // At 0.002 rad per cycle these steps are worth 10 rad, enough to reach the upper limit. The
    // way back has twice as many because it must cross the whole range.
    for (int cycle = 0; cycle < 5000; ++cycle) velocity_step(slot_of(0), kVelS3);
    // The comparison is exact: S3 orders stop on the limit itself, whereas joint orders stop 0.01
    // degree short of it.
    EXPECT_EQ(target().joints[2], prm.f[kPrmUpperLimit + 2]);
    order({-10});
    for (int cycle = 0; cycle < 10000; ++cycle) velocity_step(slot_of(0), kVelS3);
    EXPECT_EQ(target().joints[2], prm.f[kPrmLowerLimit + 2]);
    for (int w = kPosePositionWord; w < kPoseWords; ++w) EXPECT_EQ(target().word[w], before.word[w]) << w;
}

TEST_F(VelocitySlot, TipPushedOutEndsOnTheInnerSphereAlongItsLastStep) {
    const ArmGeometry& g = slot_of(0).geometry;
    // Out along the line from the shoulder through the wrist centre, from
    // 1.5 mm inside the sphere with a step of about 2 mm.
    float w[3];
    wrist_point(g, w, target().rotation, target().position);
    // The shoulder lies on the base z axis at height L0, so subtracting L0 gives the vector from
    // the shoulder to the wrist centre.
    Eigen::Vector3d out(w[0], w[1], w[2] - g.L0);
    const double inside = g.sphere_radius - 1.5 - out.norm();
    out.normalize();
    // The rotation stays the same, so shifting the tip moves the wrist centre by the same vector
    // and places it 1.5 mm inside the sphere.
    for (int i = 0; i < 3; ++i) target().position[i] += static_cast<float>(inside * out(i));
    ASSERT_NEAR(work_sphere_distance(g, target().word), g.sphere_radius - 1.5, 1e-3);
    // Just under the limit of 1000, so the speed clamp stays out of the way. One step is 1.998 mm,
    // more than the 1.5 mm left.
    const float speed = 999.0f;
    order({static_cast<float>(speed * out(0)), static_cast<float>(speed * out(1)),
           static_cast<float>(speed * out(2))});
    const ArmPose before = target();
    velocity_step(slot_of(0), kVelTipBase);
    EXPECT_EQ(error(), kErrCutToSphere);
    EXPECT_NEAR(work_sphere_distance(g, target().word), g.sphere_radius, 0.01);
    Eigen::Vector3d d;
    for (int i = 0; i < 3; ++i) d(i) = target().position[i] - before.position[i];
    // Only the 1.5 mm up to the sphere remain of the 1.998 mm asked for, and the direction is
    // unchanged.
    EXPECT_NEAR(d.norm(), 1.5, 0.01);
    EXPECT_NEAR(d.normalized().dot(out), 1.0, 1e-4);
    // Later steps outwards keep it there.
    for (int cycle = 0; cycle < 100; ++cycle) velocity_step(slot_of(0), kVelTipBase);
    EXPECT_LT(work_sphere_distance(g, target().word), g.sphere_radius + 0.01);
    // The lower bound allows about one step of movement inwards, so a cut that threw the tip far
    // back would fail.
    EXPECT_GT(work_sphere_distance(g, target().word), g.sphere_radius - 2.0);
}

TEST_F(VelocitySlot, CheckAndS3StepsBeyondTheSphereReportOutsideReach) {
    const ArmGeometry& g = slot_of(0).geometry;
    for (int32_t code : {kVelSphereCheck, kVelS3}) {
        SCOPED_TRACE(code);
        SetUp();
        // Two radii along x put the pose well beyond the sphere, where no cut of a single step
        // could bring it back.
        target().position[0] += static_cast<float>(2 * g.sphere_radius);
        const ArmPose before = target();
        velocity_step(slot_of(0), code);
        EXPECT_EQ(error(), kErrOutsideSphere);
        // The error is reported but the tip is not pulled back to the sphere.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(target().position[i], before.position[i]);
    }
    // Rotation orders only test the outer radius and keep their rotation.
    SetUp();
    target().position[0] += static_cast<float>(2 * g.sphere_radius);
    order({0, 0, 1});
    const ArmPose before = target();
    velocity_step(slot_of(0), kVelRotationBase);
    EXPECT_EQ(error(), kErrOutsideSphere);
    EXPECT_NE(target().rotation[0], before.rotation[0]);
}

// The independent chain: 4x4 homogeneous transforms of the joint axes.
Eigen::Vector3d chain_tip(const ArmGeometry& g, const double q[7]) {
    const auto trans = [](double z) {
        Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
        m(2, 3) = z;
        return m;
    };
    const auto rot = [](const Eigen::Vector3d& axis, double angle) {
        Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
        m.block<3, 3>(0, 0) = Eigen::AngleAxisd(angle, axis).toRotationMatrix();
        return m;
    };
    const Eigen::Vector3d z = Eigen::Vector3d::UnitZ(), y = Eigen::Vector3d::UnitY();
    // The factors run from the base to the tip, each in the frame reached by those before it. The
    // last turn about z cannot move the tip, which lies on that axis.
    const Eigen::Matrix4d steps[11] = {trans(g.L0),  rot(z, q[0]), rot(y, q[1]), trans(g.L1),
                                       rot(z, q[2]), rot(y, q[3]), trans(g.L3),  rot(z, q[4]),
                                       rot(y, q[5]), trans(g.L5),  rot(z, q[6])};
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    for (const Eigen::Matrix4d& s : steps) m = m * s;
    return m.block<3, 1>(0, 3);
}

TEST_F(VelocitySlot, TipOrderFollowedByTheRateControlMovesTheTipAlongItsDirection) {
    testing::RmrcArm arm;
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = testing::kMidPose[i];
    arm.set_joints(q);
    arm.centre_windows(1.0);
    arm.hold_here();
    // The slot takes the servo arm's geometry and parameters; otherwise the step would check its
    // limits and its sphere against a different arm.
    slot_of(0).geometry = arm.geometry;
    slot_of(0).block.prm = arm.prm;
    const Eigen::Vector3d start = chain_tip(arm.geometry, q);
    const Eigen::Vector3d direction = Eigen::Vector3d(1, -2, 0.5).normalized();
    const double speed = 40.0;  // mm/s
    order({static_cast<float>(speed * direction(0)), static_cast<float>(speed * direction(1)),
           static_cast<float>(speed * direction(2))});
    for (int cycle = 0; cycle < 500; ++cycle) {  // 1 s
        slot_of(0).block.target_pose = arm.target;
        velocity_step(slot_of(0), kVelTipBase);
        // The old target must be saved before it is overwritten, since the servo is given both the
        // previous and the new target.
        arm.previous_target = arm.target;
        arm.target = arm.commanded = slot_of(0).block.target_pose;
        CartesianServoOutputs out{};
        cartesian_servo_step(arm.model(), arm.state, arm.in, out);
        // The arm is simulated by adding velocity times cycle time to each joint. set_joints then
        // feeds the result back for the next cycle.
        for (int i = 0; i < 7; ++i) q[i] += out.joint_velocity[i] * kDt;
        arm.set_joints(q);
    }
    // Let the arm catch up with the last target.
    for (float& v : slot_of(0).velocity_input) v = 0;
    for (int cycle = 0; cycle < 500; ++cycle) {
        CartesianServoOutputs out{};
        // Previous and present target are now equal, so the servo sees a target at rest and only
        // works off the remaining lag.
        arm.previous_target = arm.target;
        cartesian_servo_step(arm.model(), arm.state, arm.in, out);
        for (int i = 0; i < 7; ++i) q[i] += out.joint_velocity[i] * kDt;
        arm.set_joints(q);
    }
    const Eigen::Vector3d moved = chain_tip(arm.geometry, q) - start;
    // 500 cycles of 0.002 s at 40 mm/s should carry the tip 40 mm along the direction.
    EXPECT_NEAR(moved.dot(direction), speed * 1.0, 0.5);
    // Taking away the part along the direction leaves the sideways drift, which must stay below
    // half a millimetre.
    EXPECT_LT((moved - moved.dot(direction) * direction).norm(), 0.5);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
}

}  // namespace
}  // namespace zr70
