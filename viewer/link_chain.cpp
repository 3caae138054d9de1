// Drawing transforms of the arm's eight link entries.
#include "viewer/link_chain.hpp"

#include <cmath>

namespace zr70::viewer {
namespace {

constexpr double kDegToRad = 0.017453292519943334;

// A joint that turns its link about a pivot `pivot` above the previous frame
// and hangs it `hang` along the turned y axis, turning by -angle about x.
void set_pivot(LinkEntry& e, float angle_deg, float pivot, float hang) {
    const double a = angle_deg * kDegToRad;
    e.tx = 0.0f;
    e.ty = float(pivot + hang * std::cos(a));
    e.tz = float(-hang * std::sin(a));
}

}  // namespace

std::array<LinkEntry, kLinkEntries> LinkChain::fixed_entries() {
    return {{
        {0, 8.6f, 0, 0, 0, 1, 0},          // base
        {0, 20.4f, 0, 0, 0, 1, 0},         // link 1, S1 about y
        {0, 2.5f + 8.71f, 0, 0, 1, 0, 0},  // link 2, -S2 about x
        {0, 32.59f, 0, 0, 0, 1, 0},        // link 3, S3 about y
        {0, 3.7f + 7.39f, 0, 0, 1, 0, 0},  // link 4, -E1 about x
        {0, 29.61f, 0, 0, 0, 1, 0},        // link 5, E2 about y
        {0, 13.1f - 3.1f, 0, 0, 1, 0, 0},  // link 6, -W1 about x
        {0, 8.1f, 0, 0, 0, 1, 0},          // flange, W2 about y
    }};
}

void update_link_offsets(LinkChain& c) {
    const auto& q = c.angles_deg;
    auto& e = c.entries;
    e[1].angle_deg = q[0];
    e[2].angle_deg = -q[1];
    e[3].angle_deg = q[2];
    e[4].angle_deg = -q[3];
    e[5].angle_deg = q[4];
    e[6].angle_deg = -q[5];
    e[7].angle_deg = q[6];
    set_pivot(e[2], q[1], 2.5f, 8.71f);
    set_pivot(e[4], q[3], 3.7f, 7.39f);
    set_pivot(e[6], q[5], 13.1f, -3.1f);
}

}  // namespace zr70::viewer
