// Cartesian interpolation: the per-cycle evaluation of a Cartesian plan.
#include "core/procedures/motion/cartesian_interpolation.hpp"

#include <cmath>

#include "core/model/rotations.hpp"
#include "core/procedures/motion/cartesian_planning.hpp"
#include "core/procedures/motion/frames_offsets.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Index of S3 in a pose's joints. The plan tracks the same joint as its third quantity, in S[2],
// sign[2] and s[2].
constexpr int kS3 = 2;

void set_s3_words(CoreSlot& s, float s3) {
    s.motion.segment_start_point.joints[kS3] = s3;
    s.motion.segment_end_point.joints[kS3] = s3;
}

// Copies the whole entry, so the first and last set-points equal the planned poses exactly, with
// no rounding from the polynomials.
void take_entry(CoreSlot& s, ArmPose& pose, int entry) {
    pose = s.motion.segment.entry[entry].pose;
    set_s3_words(s, pose.joints[kS3]);
}

// Rotation Rot(u, sign s[1]) R_start and the interpolated S3 of the plan.
void rotation_and_s3(CoreSlot& s, ArmPose& pose) {
    const CartesianPlan& p = s.cartesian;
    const ArmPose& start = s.motion.segment.entry[kSegmentStart].pose;
    double Q[9];
    // Q multiplies the start rotation from the left because rotation_between_frames derives u and
    // the angle from R1 * R0^T.
    axis_rotation(p.u, p.sign[1] * p.s[1], Q);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int m = 0; m < 3; ++m) sum += Q[3 * i + m] * start.rotation[3 * m + j];
            pose.rotation[3 * i + j] = static_cast<float>(sum);
        }
    set_s3_words(s, static_cast<float>(start.joints[kS3] + p.sign[2] * p.s[2]));
}

void line_interior(CoreSlot& s, ArmPose& pose) {
    const CartesianPlan& p = s.cartesian;
    const ArmPose& start = s.motion.segment.entry[kSegmentStart].pose;
    // Travel is scaled along D: with D = (30, 40, 0), L = 50 and s[0] = 25 the tool is 15 and 20
    // away from the start. An L of 0.0001 or less skips the division and holds the position, as in
    // an orientation-only move.
    for (int k = 0; k < 3; ++k)
        pose.position[k] =
            p.L > 0.0001 ? static_cast<float>(start.position[k] + p.D[k] * p.s[0] / p.L) : start.position[k];
    rotation_and_s3(s, pose);
}

void point_output_word(CoreSlot& s) {
    PointImage image;
    // A failed lookup leaves the previous output word in place.
    if (teach_store(s).copy_point_data(s.number, PointRef::kCurrent, 0, image) == 0)
        s.state.output_word = image.data.output_word;
}

}  // namespace

// The phases join in position and speed. With V = 100 and ta = 0.5 the ramp has c3 = 400 and c4 =
// -400, so it reaches 50 - 25 = 25 at ta, which is sa. In the last phase w runs from negative up
// to 0 at T, where s equals S.
void cartesian_path_parameters(CoreSlot& s, double k) {
    CartesianPlan& p = s.cartesian;
    const double t = k * s.state.dt;
    for (int j = 0; j < 3; ++j) {
        if (k < p.N0)
            p.s[j] = p.c3[j] * t * t * t + p.c4[j] * t * t * t * t;
        else if (k < p.N1)
            p.s[j] = (t - p.ta) * p.V[j] + p.sa[j];
        else {
            const double w = t - p.T;
            p.s[j] = p.e3[j] * w * w * w + p.S[j] + p.e4[j] * w * w * w * w;
        }
    }
}

void line_pose_at(CoreSlot& s, ArmPose& pose, double k) {
    if (k <= 0.0) return take_entry(s, pose, kSegmentStart);
    if (k >= s.cartesian.N2) return take_entry(s, pose, kSegmentEnd);
    cartesian_path_parameters(s, k);
    line_interior(s, pose);
}

void arc_pose_at(CoreSlot& s, ArmPose& pose, double k) {
    CartesianPlan& p = s.cartesian;
    if (k <= 0.0) return take_entry(s, pose, kSegmentStart);
    if (k >= p.N2) {
        // A full circle closes on its own start, so only an arc ends on the third entry.
        const bool arc = s.motion.segment.entry[kSegmentStart].point.interpolation == kInterpArc;
        return take_entry(s, pose, arc ? kSegmentThird : kSegmentStart);
    }
    cartesian_path_parameters(s, k);
    // Turns the start radius vector about the circle normal; s[0] is an angle here, not a length.
    axis_rotation(p.n, p.sign[0] * p.s[0], p.G);
    for (int i = 0; i < 3; ++i) {
        double v = p.C[i];
        for (int m = 0; m < 3; ++m) v += p.G[3 * i + m] * p.R[0][m];
        pose.position[i] = static_cast<float>(v);
    }
    rotation_and_s3(s, pose);
}

// Starting from target_pose keeps the fields that interior cycles do not compute. The two flags
// change only at the ends of the segment, and arc_setpoint sets them the other way round. The
// frame conversion comes last, on the finished pose.
void line_setpoint(ArmPose& pose_out, CoreSlot& s, double k) {
    pose_out = s.block.target_pose;
    line_pose_at(s, pose_out, k);
    if (k <= 0.0) {
        s.state.at_arc_end = 1;
        s.state.at_point = 0;
    } else if (k >= s.cartesian.N2) {
        s.state.at_arc_end = 0;
        s.state.at_point = 1;
    }
    point_output_word(s);
    user_to_base_pose(s, pose_out);
}

void arc_setpoint(ArmPose& pose_out, CoreSlot& s, double k) {
    pose_out = s.block.target_pose;
    arc_pose_at(s, pose_out, k);
    if (k <= 0.0) {
        s.state.at_arc_end = 0;
        s.state.at_point = 1;
    } else if (k >= s.cartesian.N2) {
        s.state.at_arc_end = 1;
        s.state.at_point = 0;
    }
    point_output_word(s);
    user_to_base_pose(s, pose_out);
}

// Unlike the two set-points above, this one applies no frame conversion and touches neither the
// flags nor the output word.
void cartesian_setpoint(ArmPose& pose_out, CoreSlot& s, double k) {
    pose_out = s.block.target_pose;
    if (k <= 0.0) return take_entry(s, pose_out, kSegmentStart);
    if (k >= s.cartesian.N2) return take_entry(s, pose_out, kSegmentEnd);
    cartesian_path_parameters(s, k);
    for (int i = 0; i < kAxisCount; ++i) s.block.target_pose.joints[i] = s.motion.segment_end_point.joints[i];
    line_interior(s, pose_out);
}

}  // namespace zr70
