// Records of one arm slot that CoreSlot holds for the procedures: the control
// step's record, the amplifier model, frames and offsets, the Cartesian plan,
// the interference areas and the working data of direct teaching. Each is
// named after the procedures that own it.
#pragma once

#include <cstdint>

#include "core/model/block_layout.hpp"
#include "core/model/records.hpp"

namespace zr70 {

// The control step (task 6): its request and answer words, its deviation counters.
inline constexpr int kControlWordsCount = 15;
inline constexpr int kDeviationCounters = 11;  // 0..6 joints, 7..9 x, y, z of rate control, 10 velocity

// The control step's per-slot record.
struct ServoRecord {
    int32_t control_triple[3];  // mode, sub-mode, flag of this cycle
    int32_t previous_triple[3];
    int32_t hold_latched;
    int32_t finished;
    int32_t finish_armed;
    int32_t s3_window_started;
    int32_t redundancy_joint_mask;
    int32_t ramp_started;
    int32_t e1_guard;                   // mode 4: 1 E1 kept at or above 0, -1 at or below 0
    int32_t hold_angles[kAxisCount];    // as the amplifiers reported them (counts)
    double joint_velocity[kAxisCount];  // rad/s, unlimited output of the servo law
    float speed_limits[kAxisCount];     // rad/s
    float upper_window[kAxisCount];     // rad
    float lower_window[kAxisCount];     // rad
    ArmPose commanded_pose;             // target pose with the offsets added
    ArmPose commanded_pose_copy;
    Prm prm;  // refreshed from the ArmBlock every cycle
    int32_t request[kControlWordsCount];
    int32_t answer[kControlWordsCount];
    int32_t image[kServoCommandWords];  // kServoCmd* words: masks, axis commands, velocity commands
    int32_t deviation_counters[kDeviationCounters];
    int32_t state_number;                     // the arm state number of this cycle
    int32_t servo_status[kServoStatusWords];  // the reply words this cycle works from
};

// The built-in amplifier model's axes.
inline constexpr int kModelAxes = 9;        // S1..W2, the auxiliary axis, one more never integrated
inline constexpr int kModelVelocities = 8;  // S1..W2 and the auxiliary axis

// One slot's model. The positions live as long as the core; the velocity
// inputs are written by the control step (task 6) and the servo link (task 4)
// and read by task 16, each in its turn on the executor.
struct AmplifierState {
    double position_rad[kModelAxes];
    double velocity_rad_s[kModelVelocities];
};

inline constexpr int kOffsetIntegrators = 4;

// The frame rotation of a slot and its four offset integrators.
struct FrameRecord {
    double frame_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // F = R1 R2^T, row-major
    float integrated[kOffsetIntegrators][3] = {};            // mm, one x, y, z vector per integrator
};

// The plan of one Cartesian motion of a slot; quantity 0 translation (mm, or
// rad along an arc), 1 rotation (rad), 2 S3 (rad).
struct CartesianPlan {
    double S[3];
    int32_t sign[3];
    double V[3];
    double D[3];     // end position minus start position, mm
    double L;        // |D|
    double R[3][3];  // arc points minus the centre
    double n[3];     // unit normal of the arc plane
    double C[3];     // arc centre
    double r;        // arc radius
    double u[3];     // unit rotation axis, zero when there is no rotation
    double Ta[3], Td[3];
    double ta, Tc, T;
    int32_t N0, N1, N2;
    double c3[3], c4[3], sa[3], e3[3], e4[3];
    double s[3];                                // path parameters of the last evaluation
    double G[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // path rotation of a running arc
    int32_t governing;                          // 0 none, 1 translation, 2 rotation, 3 S3
};

// The areas of one slot and the two words of the entry test. Zero at start-up.
struct CubeTable {
    CubeInfo cube[kCubeCount];
    int32_t inside_now;     // bit n: the tip is inside area n this cycle
    int32_t inside_before;  // the same bits of the previous cycle
};

// The reply task's memo of the tip angles it published last (of the current
// and of the target pose), with the pose words they were worked out from.
inline constexpr int kTipAngleInputWords = 12;  // position and rotation, pose words 7 to 18
struct TipAnglesMemo {
    float words[kTipAngleInputWords];
    float angles[6];
    bool valid = false;
};
struct PublicationMemo {
    TipAnglesMemo current, target;
};

// Per-slot working data of the direct-teaching step; zero at slot start.
struct DirectTeachState {
    float previous_angles[kAxisCount];  // rad, measured in the previous cycle
    int32_t last_sign[3];               // S2, E1, W1: -1, 0 or 1
    int32_t motion_cycles[3];           // cycles of motion in last_sign
};

}  // namespace zr70
