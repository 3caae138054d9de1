// Stand-in for the direct-teaching law until the direct-teaching module
// replaces this file: the arm stands still in mode 5 (zero velocity on every axis).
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

void direct_teach_step(int slot) {
    stand_still(slot);
}

}  // namespace zr70
