// The slot's settings.
#include "core/procedures/services/arm_settings.hpp"

#include <cmath>

#include "core/model/error_codes.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Holds the slot's adjustable settings; a setter that refuses a value returns an error and leaves
// the old one in place. The floating-point range tests are negated so that a NaN fails them too. A
// new time scale changes dt, which bounds later offset speeds, and refills gain table B, which
// reaches prm through load_gain_table.
int32_t set_move_speed(CoreSlot& s, float v) {
    // Compared in float: 0.0099 itself is accepted.
    if (!(v >= 0.0099f)) return kErrOutOfRange;
    s.move_speed = v;
    return 0;
}
double get_move_speed(CoreSlot& s) {
    return s.move_speed;
}

int32_t set_offset_speed(CoreSlot& s, double v) {
    // dt turns the parameter into a per-cycle limit: 1000 with a dt of 0.002 allows up to 2.
    const double limit = static_cast<double>(s.block.prm.f[21]) * s.state.dt;
    if (!(v > 0.0) || !(v <= limit)) return kErrOutOfRange;
    s.offset_speed = v;
    return 0;
}
double get_offset_speed(CoreSlot& s) {
    return s.offset_speed;
}

int32_t set_time_scale(CoreSlot& s, double scale) {
    const double upper = 100.0 / kCycleMs + 0.01;
    if (!(scale >= 1.0) || !(scale <= upper)) return kErrValueTooLargeOrSmall;
    ArmState& st = s.state;
    st.time_scale = scale;
    st.dt = scale * kCycleSeconds;
    // Truncates to a whole number: a dt of 0.003 gives 166.67, stored as 166.
    const float gain = static_cast<float>(static_cast<int32_t>(0.5 / st.dt));
    for (float& g : s.control.gain_table_b) g = gain;
    return 0;
}

int32_t set_checking_time(CoreSlot& s, int32_t n) {
    if (n > 100) return kErrOutOfRange;
    // Stored in milliseconds, so 25 becomes 250 and get_checking_time returns 25.
    s.checking_time_ms = n * 10;
    return 0;
}
int32_t get_checking_time(CoreSlot& s) {
    return s.checking_time_ms / 10;
}

int32_t set_speed_override(CoreSlot& s, double value) {
    // The override arrives as a float word: its least value is the float nearest 0.01, which
    // lies just below the double 0.01 and must still be accepted.
    constexpr double kLeastOverride = static_cast<double>(0.01f);
    if (!(value >= kLeastOverride) || !(value <= 1.0)) return kErrValueTooLargeOrSmall;
    s.state.user_override = value;
    return 0;
}
void set_internal_override(CoreSlot& s, double value) {
    s.state.internal_override = value;
}
double get_effective_override(CoreSlot& s) {
    const ArmState& st = s.state;
    // The lower one wins: user 0.8 with internal 0.5 gives 0.5.
    return st.user_override < st.internal_override ? st.user_override : st.internal_override;
}

int32_t set_io_flag(CoreSlot& s, int32_t kind, int32_t value) {
    if (kind == 4) {
        if (value != 0 && value != 1) return kErrOutOfRange;
        s.io_flag4 = value;
        return 0;
    }
    if (kind == 5) {
        // Any value but 530 selects mode 0 and still returns success.
        s.force.mode = (value == 530) ? 1 : 0;
        return 0;
    }
    return kErrOutOfRange;
}

int32_t get_dlc_mode(CoreSlot& s) {
    return s.output_hold;
}

int32_t set_dlc_mode(CoreSlot& s, int32_t value) {
    s.output_hold = value;
    apply_dlc_mode(s);
    return 0;
}

int32_t apply_dlc_mode(CoreSlot& s) {
    // A nonzero hold leaves the output word as it stands.
    if (s.output_hold == 0) s.state.output_word = 0;
    return s.output_hold;
}

}  // namespace zr70
