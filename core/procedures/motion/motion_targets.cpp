// Targets of commanded motions.
#include "core/procedures/motion/motion_targets.hpp"

#include <cmath>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Works out where a commanded motion ends and writes it into the end entry of the slot's motion
// segment. Joint commands start from the target pose, replace the axes selected by the mask and
// raise an arm error for each one that had to be clamped. Cartesian commands derive the end from
// the start entry and return 0 or an error code. Position and orientation moves need that start
// entry filled beforehand, while frame moves refill it from the target pose. Copying the current
// pose into the target pose therefore changes what later joint and frame commands start from.
int32_t clamp_joint_target(float* value, float upper, float lower, float present) {
    // This test must come first: comparisons with NaN are false, so a NaN would pass both limit
    // checks and be returned as unchanged.
    if (std::isnan(*value)) {
        *value = present;
        return 1;
    }
    if (*value > upper) {
        *value = upper;
        return 1;
    }
    if (*value < lower) {
        *value = lower;
        return 1;
    }
    return 0;
}

// Leaves the end pose and the joint goal in step, and reports clamping through the arm error since
// it returns nothing.
void set_joint_targets(CoreSlot& s, int32_t code) {
    const int slot = s.number;
    ArmPose& stream = s.motion.stream_pose;
    ArmPose& end = s.motion.segment.entry[kSegmentEnd].pose;
    // Seeding before the switch means that an unknown code or a failed point read returns with the
    // end at the present target, not at stale values from an earlier segment.
    for (int i = 0; i < kAxisCount; ++i) {
        stream.joints[i] = static_cast<float>(s.block.servo_status[kServoJointCounts + i] * kRadPerCount);
        end.joints[i] = s.block.target_pose.joints[i];
        s.block.joint_goal[i] = s.block.target_pose.joints[i];
    }
    const float* source = nullptr;
    // Declared outside the switch because source may point into it until the last loop has
    // finished.
    PointImage point{};
    switch (code) {
        case kCmdEachAxis:
        case kCmdRedundancyMove:
        case kCmdTimedJointMove:
            source = s.block.param_axis_values;
            break;
        case kCmdHome:
            source = &s.block.prm.f[kPrmHomePosture];
            break;
        case kCmdEscape:
            source = &s.block.prm.f[kPrmEscapePosture];
            break;
        case kCmdSafety:
            source = &s.block.prm.f[kPrmSafetyPosture];
            break;
        case kCmdMoveToPoint:
        case kCmdAxisMoveToPoint: {
            TeachStore& store = teach_store(s);
            if (store.copy_point_data(slot, PointRef::kCurrent, 0, point) != 0) return;
            // The first read is needed to learn the interpolation type; only for an arc with
            // at_arc_end set is the point read again, with 2 in place of 0.
            if (store.arc_point_type(slot, point.data.interpolation) == kInterpArc && s.state.at_arc_end == 1)
                store.copy_point_data(slot, PointRef::kCurrent, 2, point);
            source = point.data.joints;
            break;
        }
        default:
            return;
    }
    const Prm& prm = s.block.prm;
    const int32_t mask = s.block.param_axis_mask;
    for (int i = 0; i < kAxisCount; ++i) {
        if ((mask & (1 << i)) == 0) continue;
        // On a six-axis arm index 2 is commanded to 0 whatever the source holds, and that 0 still
        // passes through the limits.
        float v = (s.state.axes == 6 && i == 2) ? 0.0f : source[i];
        // end.joints[i] still holds the seeded target here, so a NaN falls back to it. A clamped
        // axis does not stop the move: with an upper limit of 2.0, a request of 2.5 on index 1
        // stores 2.0 and raises the first limit code minus 1.
        if (clamp_joint_target(&v, prm.f[kPrmUpperLimit + i], prm.f[kPrmLowerLimit + i], end.joints[i]) != 0)
            set_arm_error(s, kErrTargetAngleLimitFirst - i);
        end.joints[i] = v;
        s.block.joint_goal[i] = v;
    }
}

namespace {

// The move from the start to the end position, cut back where it leaves the
// inner work sphere: 0, -1050 cut back, -2051 no usable crossing.
int32_t cut_to_sphere(const CoreSlot& s, const ArmPose& start, ArmPose& end) {
    // An end exactly on the radius already counts as outside and goes on to the cut.
    if (!(work_sphere_distance(s.geometry, end.word) >= s.geometry.sphere_radius)) return 0;
    float d[3];
    for (int k = 0; k < 3; ++k) d[k] = end.position[k] - start.position[k];
    // Stays 0 unless the intersection supplies a fraction of the path. With t = 0.6 a 100 mm move
    // ends 60 mm from the start; with t = 0 the end falls back onto the start.
    float t = 0.0f;
    work_sphere_intersect(s.geometry, start.word, d, &t);
    for (int k = 0; k < 3; ++k) end.position[k] = start.position[k] + t * d[k];
    return t == 0.0f ? kErrOutsideSphere : kErrCutToSphere;
}

bool beyond_outer(const CoreSlot& s, const ArmPose& pose) {
    // Written as a negated "less than" so that a NaN distance counts as beyond.
    return !(work_sphere_distance(s.geometry, pose.word) < s.geometry.outer_radius);
}
bool beyond_inner(const CoreSlot& s, const ArmPose& pose) {
    return !(work_sphere_distance(s.geometry, pose.word) < s.geometry.sphere_radius);
}

}  // namespace

// The start is refused only at the outer radius, whereas the end is cut back at the sphere radius.
int32_t set_position_target(CoreSlot& s, int32_t code) {
    const ArmPose& start = s.motion.segment.entry[kSegmentStart].pose;
    ArmPose& end = s.motion.segment.entry[kSegmentEnd].pose;
    // Copying the whole pose carries joints and rotation over, and leaves a refused move with its
    // end at the start.
    end = start;
    if (beyond_outer(s, start)) return kErrOutsideSphere;
    const float* d = s.block.param_xyz;
    float v[3];
    for (int i = 0; i < 3; ++i) {
        // A tool displacement is turned into base axes by the start rotation, stored row by row.
        // With the hand turned 90 degrees about z, (10, 0, 0) becomes (0, 10, 0).
        v[i] = (code == kCmdToolPosition) ? start.rotation[3 * i] * d[0] + start.rotation[3 * i + 1] * d[1] +
                                                start.rotation[3 * i + 2] * d[2]
                                          : d[i];
        end.position[i] += v[i];
    }
    return cut_to_sphere(s, start, end);
}

int32_t set_orientation_target(CoreSlot& s, int32_t code) {
    const ArmPose& start = s.motion.segment.entry[kSegmentStart].pose;
    ArmPose& end = s.motion.segment.entry[kSegmentEnd].pose;
    end = start;
    if (beyond_outer(s, start)) return kErrOutsideSphere;
    const double a1 = s.block.param_ypr[0], a2 = s.block.param_ypr[1], a3 = s.block.param_ypr[2];
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    const double c3 = std::cos(a3), s3 = std::sin(a3);
    // Q is Rz(a3) Ry(a2) Rx(a1), so the turn about x acts first. The angles are in radians.
    const double Q[9] = {c3 * c2,
                         c3 * s2 * s1 - s3 * c1,
                         c3 * s2 * c1 + s3 * s1,
                         s3 * c2,
                         s3 * s2 * s1 + c3 * c1,
                         s3 * s2 * c1 - c3 * s1,
                         -s2,
                         c2 * s1,
                         c2 * c1};
    const float* R0 = start.rotation;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            // Multiplying Q on the right turns about the hand's own axes, on the left about the
            // base axes. R0 belongs to the start entry, so writing the end does not disturb the
            // factors.
            for (int k = 0; k < 3; ++k)
                sum += (code == kCmdToolOrientation) ? R0[3 * i + k] * Q[3 * k + j]
                                                     : Q[3 * i + k] * R0[3 * k + j];
            end.rotation[3 * i + j] = static_cast<float>(sum);
        }
    return beyond_outer(s, end) ? kErrOutsideSphere : 0;
}

// Any start entry set up earlier is overwritten here, even when the code is then rejected.
int32_t set_frame_target(CoreSlot& s, int32_t code) {
    ArmPose& start = s.motion.segment.entry[kSegmentStart].pose;
    ArmPose& end = s.motion.segment.entry[kSegmentEnd].pose;
    start = s.block.target_pose;
    end = start;
    if (beyond_outer(s, start)) return kErrOutsideSphere;
    const ArmPose& frame = s.block.frame_move;
    for (int i = 0; i < kAxisCount; ++i) end.joints[i] = frame.joints[i];
    switch (code) {
        case kCmdMatrixBase:
            for (int k = 0; k < 3; ++k) end.position[k] = frame.position[k];
            // Only this case keeps the start rotation and moves in a straight displacement, so it
            // can be shortened; the other two refuse an end beyond the sphere radius.
            return cut_to_sphere(s, start, end);
        case kCmdMatrixTip:
            for (int k = 0; k < 9; ++k) end.rotation[k] = frame.rotation[k];
            return beyond_inner(s, end) ? kErrOutsideSphere : 0;
        case kCmdMatrixAbsolute:
            for (int k = 0; k < 3; ++k) end.position[k] = frame.position[k];
            for (int k = 0; k < 9; ++k) end.rotation[k] = frame.rotation[k];
            return beyond_inner(s, end) ? kErrOutsideSphere : 0;
        default:
            return kErrCommandInvalid;
    }
}

// The two flag bits are independent, so 3 copies both parts. Joints come from the measured counts,
// not from current_pose.
void copy_current_to_target(CoreSlot& s, int flags) {
    if (flags & 1) {
        for (int i = 0; i < 7; ++i)
            s.block.target_pose.word[i] =
                static_cast<float>(static_cast<double>(s.block.servo_status[i]) * kRadPerCount);
    }
    if (flags & 2) {
        for (int i = 7; i < 19; ++i) s.block.target_pose.word[i] = s.block.current_pose.word[i];
    }
}

void copy_current_joints_to_target(CoreSlot& s) {
    copy_current_to_target(s, 1);
}

}  // namespace zr70
