// The viewer's frame pacer.
#include "viewer/frame_pacer.hpp"

#include <algorithm>
#include <cmath>

namespace zr70::viewer {

FramePacer::FramePacer(double rate_hz) {
    const double rate = rate_hz > 0.0 ? rate_hz : kUnknownDisplayRateHz;
    period_ns_ = std::max<int64_t>(1, static_cast<int64_t>(std::llround(1e9 / rate)));
}

// The first call never waits, and each slot is counted from the frame before it: with a period of
// 10, calls at 0, 4 and 35 wait 0, 6 and 0.
int64_t FramePacer::wait_before_frame_ns(int64_t now_ns) {
    const int64_t frame_at = started_ ? std::max(now_ns, next_ns_) : now_ns;
    started_ = true;
    next_ns_ = frame_at + period_ns_;
    return frame_at - now_ns;
}

}  // namespace zr70::viewer
