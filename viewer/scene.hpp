// The viewer's program state and one frame of its scene: lights, camera, the
// arm from the current joint angles, the tool trail, the floor and the axes.
#pragma once

#include <array>
#include <cstdint>

#include "viewer/angle_source.hpp"
#include "viewer/link_chain.hpp"
#include "viewer/trail_ring.hpp"
#include "viewer/view_state.hpp"

namespace zr70::viewer {

struct Viewer {
    explicit Viewer(AngleSource& s) : source(&s) {}

    AngleSource* source;
    ViewState view;
    std::array<float, kJointCount> angles_rad{};
    ArmModel model;                      // holds the angles in degrees
    Vec3f tool_point{0.0f, 0.0f, 0.0f};  // chain frame, renewed every frame
    TrailRing trail;
    bool host_gone = false;     // the last read found the arm's host gone
    bool redraw_needed = true;  // something shown changed since the last frame drawn
};

// Runs the chain on the model's current angles and fills the trail with the
// tool point. Returns 0, or -1 when the trail cannot be allocated.
int32_t init_trail(Viewer& v);

// Every trail point := the tool point of the last frame (key X).
void clear_trail(Viewer& v);

// The frame's one read of the angles; when they differ from the last ones read
// it renews the degree angles, the tool point and the trail (no drawing) and
// returns true. A read that finds the host gone (-4) sets host_gone and keeps
// the last angles.
bool advance_frame_state(Viewer& v);

// One frame from the frame state, up to, not including, the buffer swap.
void render_frame(Viewer& v);

void set_projection(int32_t width, int32_t height);
void enable_depth_lighting();
void draw_trail(const TrailRing& trail);
// Material of trail point `index` (front and back, ambient and diffuse) by its depth.
void set_trail_colour(const TrailRing& trail, int32_t index);

}  // namespace zr70::viewer
