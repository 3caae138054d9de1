// Per-slot services of the core: error word, counters, settings.
#include "core/procedures/arm_services.hpp"

#include <cmath>

#include "core/model/error_codes.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

// Any code other than kErrUnavailableInMode overwrites what is there, so the latest error wins:
// after a first error A, a second error B leaves B. A refused call in the wrong mode is recorded
// just when the word is 0, so it can't hide the cause of a stop.
void set_arm_error(CoreSlot& s, int32_t code) {
    int32_t& word = s.block.event_counters[kEventResult];
    if (code == kErrUnavailableInMode) {
        if (word == 0) word = code;
        return;
    }
    word = code;
}

int32_t get_arm_error(CoreSlot& s) {
    return s.block.event_counters[kEventResult];
}

void clear_arm_error(CoreSlot& s) {
    s.block.event_counters[kEventResult] = 0;
}

void bump_event_counter(CoreSlot& s, int k) {
    // The bound keeps a bad k out of the array; such a call does nothing. The error word sits in
    // the same array, so a bump of kEventResult would alter the pending error.
    if (k < 0 || k >= 24) return;
    ++s.block.event_counters[k];
}

int32_t event_counter(CoreSlot& s, int k) {
    if (k < 0 || k >= 24) return 0;
    return s.block.event_counters[k];
}

void bump_command_count(CoreSlot& s) {
    ++s.state.command_count;
}
void clear_command_count(CoreSlot& s) {
    s.state.command_count = 0;
}
int32_t get_command_count(CoreSlot& s) {
    return s.state.command_count;
}

// Written as a negated comparison so that NaN is refused as well. There is no upper bound.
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
    // The limit follows the cycle time in force: with prm.f[21] at 200 and dt at 0.01 it is 2.0. A
    // later set_time_scale moves the limit but does not check the stored speed again.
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
    // Whole-number gain, cut toward zero: dt 0.01 gives 50, dt 0.03 gives 16. It depends on dt, so
    // both must change together here.
    const float gain = static_cast<float>(static_cast<int32_t>(0.5 / st.dt));
    for (float& g : s.control.gain_table_b) g = gain;
    return 0;
}

int32_t set_checking_time(CoreSlot& s, int32_t n) {
    if (n > 100) return kErrOutOfRange;
    // Kept in milliseconds: 25 is stored as 250, and get_checking_time divides back to 25.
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
    // The smaller override wins: user 0.8 and internal 0.5 give 0.5.
    return st.user_override < st.internal_override ? st.user_override : st.internal_override;
}

int32_t check_noa(const float r[9]) {
    double c[3][3];
    for (int j = 0; j < 3; ++j) {
        // c[j] is column j of the row-major input, so column 1 is r[1], r[4], r[7].
        for (int i = 0; i < 3; ++i) c[j][i] = r[j + 3 * i];
        const double len = std::sqrt(c[j][0] * c[j][0] + c[j][1] * c[j][1] + c[j][2] * c[j][2]);
        if (!(len >= 0.99 && len <= 1.01)) return -1;
    }
    const double n[3] = {c[0][1] * c[1][2] - c[0][2] * c[1][1], c[0][2] * c[1][0] - c[0][0] * c[1][2],
                         c[0][0] * c[1][1] - c[0][1] * c[1][0]};
    const double len_n = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double len_a = std::sqrt(c[2][0] * c[2][0] + c[2][1] * c[2][1] + c[2][2] * c[2][2]);
    const double d = len_n * std::sqrt(len_a);
    // Columns 0 and 1 that are nearly parallel give a cross product near zero; this stops before
    // the division.
    if (!(d >= 0.01)) return -1;
    const double t = (n[0] * c[2][0] + n[1] * c[2][1] + n[2] * c[2][2]) / d;
    // The cross product of columns 0 and 1 must point along column 2. A left-handed frame gives
    // about -1 and is refused.
    return (t >= 0.99 && t <= 1.01) ? 0 : -1;
}

int32_t set_io_flag(CoreSlot& s, int32_t kind, int32_t value) {
    if (kind == 4) {
        if (value != 0 && value != 1) return kErrOutOfRange;
        s.io_flag4 = value;
        return 0;
    }
    if (kind == 5) {
        // Any value but 530 switches the mode to 0; none is refused.
        s.force.mode = (value == 530) ? 1 : 0;
        return 0;
    }
    return kErrOutOfRange;
}

}  // namespace zr70
