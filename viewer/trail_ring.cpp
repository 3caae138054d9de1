// Tool trail ring: constant-time append of moved points, clear, depth colours.
#include "viewer/trail_ring.hpp"

#include <new>

namespace zr70::viewer {

// The comparison runs in double, so -71.3f, which lies just below -71.3, comes out red; a float
// limit would turn it green.
const Rgba& trail_colour_for_depth(float z) {
    const double d = z;
    if (d > -71.0) return kBlue;
    if (d >= -71.3) return kGreen;
    return kRed;
}

int32_t TrailRing::init(const Vec3f& p) {
    if (!points_) {
        points_.reset(new (std::nothrow) Vec3f[kTrailPoints]);
        if (!points_) return -1;
    }
    clear(p);
    next_ = 0;
    last_ = kTrailPoints - 1;
    return 0;
}

// Needs a successful init first, since it reads the last point. The index wraps from 4095 to 0,
// overwriting the oldest point.
int32_t TrailRing::append(const Vec3f& p) {
    const Vec3f& q = points_[std::size_t(last_)];
    if (p.x == q.x && p.y == q.y && p.z == q.z) return 0;
    points_[std::size_t(next_)] = p;
    last_ = next_;
    next_ = (next_ + 1) % kTrailPoints;
    return 1;
}

void TrailRing::clear(const Vec3f& p) {
    for (int32_t i = 0; i < kTrailPoints; ++i) points_[std::size_t(i)] = p;
}

}  // namespace zr70::viewer
