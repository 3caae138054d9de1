// Per-slot records of the motion side: the segment buffer and motion header
// that the planning task fills, the plans of the joint-space planners, and the
// motion supervisor's own words (stream pose, timers, retry budget).
#pragma once

#include <cstdint>

#include "core/model/records.hpp"

namespace zr70 {

// One point of a segment: the teaching point's attributes and its pose.
struct SegmentPoint {
    int32_t pose_valid;  // 1: position and rotation of `pose` are set
    PointData point;
    ArmPose pose;
};

// Entry 0 the start, entry 1 the end, entry 2 the third point of an arc or circle.
struct SegmentBuffer {
    SegmentPoint entry[3];
};
inline constexpr int kSegmentStart = 0;
inline constexpr int kSegmentEnd = 1;
inline constexpr int kSegmentThird = 2;

// What the supervisor needs to run the segment the planner answered for.
struct MotionHeader {
    int32_t motion_code;
    int32_t required_state_number;
    int32_t switch_code;
    int32_t dwell_cycles;
};

// The plan of a synchronised joint move (all axes start and end together).
struct JointMotionPlan {
    double start[kAxisCount];
    double delta[kAxisCount];
    double S;  // |delta| of the limiting axis, rad
    double V;  // cruise speed along the path parameter, rad/s
    double Ta, Td, ta;
    double Tc;  // time deceleration begins, s
    double T;   // total move time, s
    int32_t N0, N1, N2, N;
    double c3, c4, sa, e3, e4;
    double dt;  // cycle seconds the plan was made for
};

// The plan of the timed each-axis move: every axis on its own trapezoid.
struct AxisProfilePlan {
    double start[kAxisCount];
    double delta[kAxisCount];
    double abs_delta[kAxisCount];
    double v[kAxisCount], acc[kAxisCount], dec[kAxisCount];
    double P[kAxisCount], Q[kAxisCount];
    int32_t Na[kAxisCount], Nd[kAxisCount], Ne[kAxisCount];
    double largest_delta;
    int32_t N;
    double dt;
};

// The motion side's words of one slot beyond those of ArmState.
struct MotionRecord {
    SegmentBuffer segment;
    PointData segment_start_point;
    PointData segment_end_point;
    MotionHeader header;
    JointMotionPlan joint_plan;
    AxisProfilePlan axis_plan;
    ArmPose stream_pose;      // last streamed pose or velocity order; words 0..6 the joints
    ArmPose previous_target;  // the target pose at the start of the tick
    int32_t dwell_count;
    int32_t checking_timer_ms;  // time since the watchdog last found a new command
    int32_t retry_budget;       // failed arrival checks still allowed
    int32_t pending_generation_result;
};

}  // namespace zr70
