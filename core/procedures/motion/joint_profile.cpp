// The joint-space planners on a slot: their inputs from the slot's segment
// buffer and settings, their plans in its motion record.
#include "core/procedures/motion/joint_profile.hpp"

#include <cmath>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Gathers the inputs of two joint-space planners from the slot and samples their plans. Each
// planner keeps its own plan in the motion record, so plan_joint_motion must run before
// joint_profile_eval, and plan_joint_profile before sample_joint_profile. Both samplers copy the
// target pose first and then overwrite its joints.
int32_t plan_joint_motion(CoreSlot& s, int playback, int code) {
    const Prm& prm = s.block.prm;
    const SegmentBuffer& seg = s.motion.segment;
    const PointData& start_point = seg.entry[kSegmentStart].point;
    JointMotionInputs in{};
    for (int i = 0; i < kAxisCount; ++i) {
        in.start[i] = seg.entry[kSegmentStart].pose.joints[i];
        in.end[i] = seg.entry[kSegmentEnd].pose.joints[i];
        // For kInterpEach one speed from the start point serves all seven axes; other codes use
        // the per-axis settings.
        in.speed[i] = (code == kInterpEach) ? start_point.second_speed : prm.f[kPrmJointSpeed + i];
        in.max_speed[i] = prm.f[kPrmMaxJointSpeed + i];
    }
    in.profile = (code == kInterpEach) ? start_point.profile : kProfileTrap;
    in.playback = playback;
    // Point times are in hundredths of a second: 50 becomes 0.5 s.
    in.startup_s = start_point.startup_time / 100.0;
    in.shutdown_s = start_point.shutdown_time / 100.0;
    in.accel_setting = prm.f[kPrmJointAccel];
    in.decel_setting = prm.f[kPrmJointDecel];
    in.ramp_mode = prm.i[kPrmRampMode];
    // Other codes plan with factor 1.0, so the move speed does not scale them.
    in.move_speed = (code == kInterpEach || code == kCmdMoveToPoint || code == kCmdAxisMoveToPoint)
                        ? get_move_speed(s)
                        : 1.0;
    in.dt = s.state.dt;
    int32_t clamped = -1;
    const int32_t n = plan_joint_motion(s.motion.joint_plan, in, &clamped);
    // clamped stays -1 when no axis was limited. The error does not discard the plan; n is
    // returned either way.
    if (clamped >= 0) set_arm_error(s, kErrJointSpeedFirst - clamped);
    return n;
}

void joint_profile_eval(ArmPose& pose_out, CoreSlot& s, double k) {
    const int slot = s.number;
    pose_out = s.block.target_pose;
    if (s.state.mode[2] != 0) {
        PointImage image;
        // If the point cannot be copied, the output word keeps its previous value.
        if (teach_store(s).copy_point_data(slot, PointRef::kCurrent, 0, image) == 0)
            s.state.output_word = image.data.output_word;
    }
    joint_profile_eval(s.motion.joint_plan, k, pose_out.joints);
}

int32_t plan_joint_profile(CoreSlot& s) {
    const SegmentBuffer& seg = s.motion.segment;
    double start[kAxisCount], end[kAxisCount], vmax[kAxisCount];
    for (int i = 0; i < kAxisCount; ++i) {
        start[i] = seg.entry[kSegmentStart].pose.joints[i];
        end[i] = seg.entry[kSegmentEnd].pose.joints[i];
        // This planner gets the maximum joint speeds, not the joint speed settings
        // plan_joint_motion reads.
        vmax[i] = s.block.prm.f[kPrmMaxJointSpeed + i];
    }
    return plan_joint_profile(s.motion.axis_plan, start, end, vmax, s.state.dt);
}

void sample_joint_profile(ArmPose& pose_out, CoreSlot& s, double k) {
    pose_out = s.block.target_pose;
    sample_joint_profile(s.motion.axis_plan, k, pose_out.joints);
}

}  // namespace zr70
