// Frame pacing without swap control, on a counted clock: at most the display's
// rate (60 a second where it is unknown), no burst after a late frame; and the
// frame state of a read that finds the arm's host gone.
#include <gtest/gtest.h>

#include <cstdint>

#include "viewer/frame_pacer.hpp"
#include "viewer/scene.hpp"

namespace zr70::viewer {
namespace {

struct PaceCase {
    double rate_hz;
    int64_t render_ns;           // what one frame costs the loop
    int min_frames, max_frames;  // in one second of the counted clock
};

TEST(FramePacer, FramesPerSecondStayAtTheDisplayRate) {
    const PaceCase cases[] = {
        {60.0, 0, 60, 61},
        {0.0, 0, 60, 61},  // unknown: 60
        {-5.0, 2'000'000, 60, 61},
        {144.0, 1'000'000, 144, 145},
        {75.0, 10'000'000, 75, 76},
        {60.0, 30'000'000, 33, 34},  // slower than the display: every frame at once
    };
    for (const PaceCase& c : cases) {
        FramePacer pacer(c.rate_hz);
        int64_t now = 0;
        int frames = 0;
        while (now < 1'000'000'000) {
            const int64_t wait = pacer.wait_before_frame_ns(now);
            ASSERT_GE(wait, 0);
            now += wait;
            if (now >= 1'000'000'000) break;
            ++frames;
            now += c.render_ns;
        }
        EXPECT_GE(frames, c.min_frames) << c.rate_hz << " Hz, " << c.render_ns << " ns a frame";
        EXPECT_LE(frames, c.max_frames) << c.rate_hz << " Hz, " << c.render_ns << " ns a frame";
    }
}

TEST(FramePacer, ALateFrameIsNotFollowedByABurst) {
    FramePacer pacer(60.0);
    const int64_t period = pacer.period_ns();
    EXPECT_EQ(pacer.wait_before_frame_ns(0), 0);
    EXPECT_EQ(pacer.wait_before_frame_ns(10 * period), 0);  // a stall of ten periods
    EXPECT_EQ(pacer.wait_before_frame_ns(10 * period), period) << "the next frame waits one whole period";
    EXPECT_EQ(pacer.wait_before_frame_ns(11 * period + 5), period - 5);
}

class GoneHostSource final : public AngleSource {
  public:
    int32_t rc = 0;
    float s2 = 0.0f;
    int32_t read_angles(float out[kJointCount]) override {
        if (rc == kHostGone) return rc;  // the library leaves the output alone then
        for (int i = 0; i < kJointCount; ++i) out[i] = 0.0f;
        out[1] = s2;
        return rc;
    }
};

TEST(FrameState, AGoneHostIsNotedAndTheLastAnglesStay) {
    GoneHostSource source;
    Viewer v(source);
    ASSERT_EQ(init_trail(v), 0);
    source.s2 = 0.5f;
    source.rc = 17;  // a pending error of the arm: drawn as usual
    advance_frame_state(v);
    EXPECT_FALSE(v.host_gone);
    EXPECT_FLOAT_EQ(v.angles_rad[1], 0.5f);
    const int32_t trail_next = v.trail.next_index();

    source.rc = kHostGone;
    advance_frame_state(v);
    EXPECT_TRUE(v.host_gone);
    EXPECT_FLOAT_EQ(v.angles_rad[1], 0.5f);
    EXPECT_EQ(v.trail.next_index(), trail_next);
}

}  // namespace
}  // namespace zr70::viewer
