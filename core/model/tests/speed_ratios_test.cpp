// Speed ratios of the rate steps: the limit, teach and wrist slow-downs, their
// recovery, and the limits and scales they give.
#include "core/model/speed_ratios.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/model/tests/rmrc_fixture.hpp"

namespace zr70 {
namespace {

using testing::kMidPose;
using testing::RmrcArm;

struct Ratios {
    RmrcArm arm;
    SpeedRatioState state;
    double rates[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t play_mode = 0;
    explicit Ratios(const double q[7] = kMidPose) { arm.set_joints(q); }
    SpeedRatioInputs in() const { return {&arm.prm, &arm.geometry, &arm.current, rates, play_mode}; }
    double run(int32_t flag) {
        double out[2];
        EXPECT_EQ(compute_speed_ratios(state, in(), flag, out), 0);
        return out[1];
    }
};

TEST(SpeedRatios, PlayModeMidRangeGivesFullSpeed) {
    Ratios r;
    r.run(1);
    update_speed_scales(r.state, r.in(), 1);
    EXPECT_EQ(r.state.limiting_ratio, 1.0);
    EXPECT_NEAR(r.state.commanded_ratio, 0.3, 1e-7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.state.joint_rate_limits[i], r.arm.prm.f[kPrmMaxJointSpeed + i]);
}

TEST(SpeedRatios, TeachingModeTakesTheSmallestTeachQuotient) {
    Ratios r;
    r.play_mode = 2;
    EXPECT_NEAR(r.run(1), 0.2155, 1e-6);
    EXPECT_NEAR(r.state.teach_ratio, 0.2155, 1e-6);
    Ratios flag0;
    flag0.play_mode = 2;
    flag0.run(0);
    EXPECT_EQ(flag0.state.teach_ratio, 1.0);  // redundancy mode 0 leaves it out
}

TEST(SpeedRatios, NearTheJointLimits) {
    struct Case {
        const char* name;
        int joint;
        double from_limit_deg;
        double ratio;
    } cases[] = {
        {"S1 at its limit", 0, 0.0, 0.1},
        {"S1 beyond its limit", 0, -2.0, 0.1},
        {"S1 1.5 degrees inside", 0, 1.5, 0.5},
        {"W2 9.4 degrees inside", 6, 9.4, 9.4 / 3 / 6.2831855},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
        Ratios probe;
        q[c.joint] = probe.arm.prm.f[kPrmUpperLimit + c.joint] - deg_to_rad(c.from_limit_deg);
        Ratios r(q);
        // The joint sits at the count nearest to q: allow for it.
        EXPECT_NEAR(r.run(1), c.ratio, 2e-4);
        EXPECT_NEAR(r.state.limit_ratio, c.ratio, 2e-4);
    }
}

TEST(SpeedRatios, WristSingularityEntrySetsTheRatioAndItRecoversStepByStep) {
    struct Case {
        double w2_rate_share;
        double entry_ratio;
    } cases[] = {{0.5, 0.5}, {-0.5, 0.15}, {0.0, 0.15}, {2.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w2_rate_share);
        Ratios r;
        r.run(1);
        double q[7];
        for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
        q[5] = deg_to_rad(1.0);  // W1 within 3 degrees of 0
        r.arm.set_joints(q);
        r.rates[6] = c.w2_rate_share * r.arm.prm.f[kPrmMaxJointSpeed + 6];
        r.run(1);
        EXPECT_EQ(r.state.near_singular, 1);
        EXPECT_NEAR(r.state.singular_ratio, c.entry_ratio, 1e-6);
        // Staying in the zone keeps the entry value.
        for (int k = 0; k < 10; ++k) r.run(1);
        EXPECT_NEAR(r.state.singular_ratio, c.entry_ratio, 1e-6);
    }
    // Leaving from 0.15: 850 calls back to 1 at the default rate.
    Ratios r;
    double q[7];
    for (int i = 0; i < 7; ++i) q[i] = kMidPose[i];
    q[5] = deg_to_rad(1.0);
    r.arm.set_joints(q);
    r.run(1);
    ASSERT_NEAR(r.state.singular_ratio, 0.15, 1e-6);
    r.arm.set_joints(kMidPose);
    r.run(1);  // the first call outside still sees the zone of the call before
    double last = r.state.singular_ratio;
    int calls = 1;
    while (r.state.singular_ratio < 1.0 && calls < 2000) {
        r.run(1);
        EXPECT_NEAR(r.state.singular_ratio - last, std::min(0.001, 1.0 - last), 1e-9);
        last = r.state.singular_ratio;
        ++calls;
    }
    EXPECT_NEAR(calls, 850, 1);
    // Flag 0 neither recovers nor sets it.
    Ratios held;
    held.state.singular_ratio = 0.4;
    held.arm.set_joints(q);
    held.run(0);
    EXPECT_EQ(held.state.singular_ratio, 0.4);
}

TEST(SpeedRatios, WristCentreOnTheBaseAxisCountsAsSingular) {
    // 450 sin(0.6) = -500 sin(0.6 + E1): the wrist centre over the base, W1 far from 0.
    const double q[7] = {0, 0.6, 0, -std::asin(450 * std::sin(0.6) / 500) - 0.6, 0, 0.6, 0};
    Ratios r(q);
    float wrist[3];
    wrist_point(r.arm.geometry, wrist, r.arm.current.rotation, r.arm.current.position);
    ASSERT_LT(std::hypot(wrist[0], wrist[1]), 10.0);
    r.run(1);
    EXPECT_EQ(r.state.near_singular, 1);
}

TEST(SpeedRatios, SixAxisScalesAndCommandedRatioCap) {
    Ratios r;
    r.arm.prm.f[kPrmSpeedRatio] = 1.5f;
    update_speed_scales_6axis(r.state, r.in());
    EXPECT_EQ(r.state.commanded_ratio, 1.0);
    EXPECT_EQ(r.state.translation_scale, kTranslationScaleMmS);
    EXPECT_EQ(r.state.rotation_scale, kRotationScaleRadS);
    const int joints[6] = {0, 1, 3, 4, 5, 6};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.state.joint_rate_limits[k], r.arm.prm.f[kPrmMaxJointSpeed + joints[k]]);
}

}  // namespace
}  // namespace zr70
