// The slot side of the kinematics.
#include "core/procedures/services/arm_kinematics.hpp"

#include "core/model/kinematics.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

void apply_geometry(CoreSlot& s, const ArmConfig& config) {
    const Prm& prm = s.control.prm;
    s.geometry = zr70::make_arm_geometry(&prm.f[kPrmLinkLength], &prm.f[kPrmToolOffset],
                                         prm.f[kPrmHandZOffset], config.axes);
}

double work_sphere_distance_of(CoreSlot& s, const ArmPose& pose) {
    return zr70::work_sphere_distance(s.geometry, pose.word);
}

void update_joint_pose(CoreSlot& s) {
    // The tool words change on their own (the teaching-data task's tool command writes only
    // them), so the pose takes them from the working parameters every cycle.
    const Prm& prm = s.block.prm;
    zr70::set_tool_offset(s.geometry, &prm.f[kPrmToolOffset], prm.f[kPrmHandZOffset]);
    zr70::joint_pose_from_counts(s.geometry, &s.block.servo_status[kServoJointCounts],
                                 s.block.current_pose.word);
}

}  // namespace zr70
