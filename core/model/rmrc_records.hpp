// Records shared by the seven- and six-axis resolved-rate steps: the fixed
// inputs of a slot, the state words the steps leave for other tasks, and what a
// step asks its caller to do (errors, stop and finish messages).
#pragma once

#include <cstdint>

#include "core/model/error_codes.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/records.hpp"

namespace zr70 {

// What does not change within a cycle: the slot's geometry and parameters.
struct RmrcModel {
    const ArmGeometry* geometry;
    const Prm* prm;        // the control step's parameter copy
    const Prm* ratio_prm;  // the reply area's parameter copy, read by the speed ratios
};

// State words of the slot that other tasks read (the reply task publishes
// singular_flag and overspeed_mask; the motion task reads limit_stop).
struct RmrcArmWords {
    int32_t limit_stop = 0;      // 1 while a joint beyond its limit is driven further out
    int32_t overspeed_mask = 0;  // bit i: joint i over its rate limit in the last rate step
    int32_t w2_limited_run = 0;  // consecutive steps with W2 rate-limited
    int32_t singular_flag = 0;   // 1: the six-axis normalised Jacobian had a zero determinant
};

// What one cycle asks of the slot. Errors are set in the order the step meets
// them and a later one replaces an earlier one, so the last is all that remains.
struct RmrcEvents {
    int32_t error = 0;               // the arm's error word for this cycle, 0 when none
    int32_t stop_posts = 0;          // stop commands (code 3) for task 2, sender 6
    int32_t finish_post = 0;         // 1: code 4 (motion finished) for task 2, sender 7
    int32_t stop_request = 0;        // 2: the stop-request answer word is to be set to 2
    double internal_override = 1.0;  // the achieved fraction of the commanded speed

    void set_error(int32_t code) { error = code; }
    void post_stop() { ++stop_posts; }
    void set_override(double s) { internal_override = s; }
};

// Command words are rad/s x 5000.
constexpr double kVelocityCommandScale = 5000.0;

}  // namespace zr70
