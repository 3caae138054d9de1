// Pacing of the viewer's loop: at most one turn (one read of the angles and,
// when something shown changed, one frame) per display period, so that the
// loop does not spin a core on frames nobody sees or on a still arm.
#pragma once

#include <cstdint>

namespace zr70::viewer {

inline constexpr double kUnknownDisplayRateHz = 60.0;

class FramePacer {
  public:
    // rate_hz <= 0 (unknown) paces at 60 frames a second.
    explicit FramePacer(double rate_hz);

    // The wait before the frame asked for at now_ns (any monotonic clock), so
    // that frames lie at least one period apart; a late frame is not followed
    // by a burst of catch-up frames.
    int64_t wait_before_frame_ns(int64_t now_ns);

    int64_t period_ns() const { return period_ns_; }

  private:
    int64_t period_ns_;
    int64_t next_ns_ = 0;
    bool started_ = false;
};

}  // namespace zr70::viewer
