// The ring of the last 4096 distinct tool points, in scene coordinates, and the
// depth colours with which it is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "viewer/view_state.hpp"

namespace zr70::viewer {

inline constexpr int32_t kTrailPoints = 4096;

struct Rgba {
    float r;
    float g;
    float b;
    float a;
};

inline constexpr Rgba kRed{1.0f, 0.0f, 0.0f, 0.5f};
inline constexpr Rgba kGreen{0.0f, 1.0f, 0.0f, 0.5f};
inline constexpr Rgba kBlue{0.0f, 0.0f, 1.0f, 0.5f};
inline constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 0.5f};

// Colour of a trail point by its scene z: blue above -71.0, green from -71.3 to
// -71.0, red below -71.3 (compared in double precision).
const Rgba& trail_colour_for_depth(float z);

class TrailRing {
  public:
    // Allocates the ring (once) and fills it with one scene point. Returns 0,
    // or -1 when the memory cannot be had.
    int32_t init(const Vec3f& scene_point);

    // Stores p when it differs from the point written last; returns 1 when stored.
    int32_t append(const Vec3f& p);

    // Every point := p; the indices stay.
    void clear(const Vec3f& p);

    // Point k of the drawing order, k = 0 the oldest, kTrailPoints - 1 the newest.
    int32_t draw_index(int32_t k) const { return (next_ + k) % kTrailPoints; }
    const Vec3f& point(int32_t index) const { return points_[std::size_t(index)]; }

    int32_t next_index() const { return next_; }
    int32_t last_index() const { return last_; }
    bool allocated() const { return points_ != nullptr; }

  private:
    std::unique_ptr<Vec3f[]> points_;
    int32_t next_ = 0;
    int32_t last_ = kTrailPoints - 1;
};

}  // namespace zr70::viewer
