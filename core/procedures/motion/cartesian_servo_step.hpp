// The Cartesian servo law of the control step (mode 4, resolved motion rate
// control).
#pragma once

namespace zr70 {

struct CoreSlot;

// Fills the step's record's velocity commands in mode 4.
void cartesian_servo_step(CoreSlot& s);
// Clears the admittance velocities and the W2 run counter when mode 4 is entered.
void reset_cartesian_servo_state(CoreSlot& s);

}  // namespace zr70
