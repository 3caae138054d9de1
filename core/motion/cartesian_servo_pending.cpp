// Stand-in for the Cartesian servo step and the direct-teaching law until the
// resolved-rate and direct-teaching modules replace this file: the arm stands
// still in modes 4 and 5 (zero velocity on every axis).
#include "core/motion/control_step.hpp"
#include "core/runtime/core_state.hpp"

namespace zr70 {

namespace {
void stand_still(int slot) {
    ServoRecord& r = slot_of(slot).servo;
    for (int i = 0; i < kAxisCount; ++i) {
        r.image[kServoCmdVelocity + i] = 0;
        r.joint_velocity[i] = 0.0;
    }
}
}  // namespace

void cartesian_servo_step(int slot) {
    stand_still(slot);
}
void reset_cartesian_servo_state(int) {}
void direct_teach_step(int slot) {
    stand_still(slot);
}

}  // namespace zr70
