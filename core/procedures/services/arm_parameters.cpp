// Parameters of the running core (task 15 and the class handlers' side).
#include "core/procedures/services/arm_parameters.hpp"

#include <cstdio>
#include <cstring>
#include <functional>

#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/matrix.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_kinematics.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// The configuration lines come before the apply's wait, the configuration
// words after it (end_parameter_apply).
void print_configuration(CoreSlot& s) {
    print_config_lines(config_from_params(s.control.prm), stdout);
    std::fflush(stdout);
}

// Both callers reach the configuration lines through here, so those lines describe the prm just
// accepted.
void derive_limits(CoreSlot& s) {
    const JointLimits limits = derive_joint_limits(s.control.prm);
    std::memcpy(s.control.max_speed, limits.max_speed, sizeof limits.max_speed);
    std::memcpy(s.control.upper_limit, limits.upper, sizeof limits.upper);
    std::memcpy(s.control.lower_limit, limits.lower, sizeof limits.lower);
    std::memcpy(s.control.soft_upper_limit, limits.soft_upper, sizeof limits.soft_upper);
    std::memcpy(s.control.soft_lower_limit, limits.soft_lower, sizeof limits.soft_lower);
    print_configuration(s);
}

}  // namespace

// Spreads control.prm, which the caller must have filled, to the working record, the client copy
// and, through that copy, the reply, so client_prm has to be set before rep_prm.
void apply_parameters(CoreSlot& s) {
    HostArea& host = host_area(s);
    s.block.prm = s.control.prm;
    s.client_prm = s.control.prm;
    host.reply.rep_prm = s.client_prm;
    host.mirror.control_params = s.control_params;
    derive_limits(s);
}

void end_parameter_apply(CoreSlot& s) {
    const ArmConfig config = config_from_params(s.control.prm);
    core_of(s).active_slot_count = config.active_slot_count;
    s.state.driver_kind = config.driver_kind;
    s.state.axes = config.axes;
    s.state.traxel_mode = config.traxel_mode;
    apply_geometry(s, config);
    publish_config(config, reply_of(s));
    // Keeps the applied gains as table A, so load_gain_table with kind 1 can bring them back after
    // kind 2 has overwritten them in prm.
    std::memcpy(s.control.gain_table_a, &s.control.prm.f[kPrmGainBase], sizeof s.control.gain_table_a);
    update_control_block_inverse(s.control_params);
}

void load_param_file(CoreSlot& s, const std::function<void(int ms)>& wait) {
    const int slot = s.number;
    if (slot != 0) return;
    const std::string path = parameter_file_name(core_of(s).global_arm_number);
    load_parameter_file(path.c_str(), s.control.prm, s.control_params, core_of(s).global_arm_number, stdout);
    std::fflush(stdout);
    apply_parameters(s);
    // An empty wait is allowed: both halves of the apply then run back to back.
    if (wait) wait(kParameterApplyWaitMs);
    end_parameter_apply(s);
}

int32_t load_client_parameters(CoreSlot& s) {
    Prm image;
    // A local snapshot is checked and then stored, so all four copies hold exactly the image that
    // passed.
    std::memcpy(&image, &command_of(s).cmd_prm, sizeof image);
    const int r = check_param_image(image, s.state.run_state != 0);
    if (r != 0) return r;
    s.control.prm = image;
    s.block.prm = image;
    s.client_prm = image;
    reply_of(s).rep_prm = image;
    derive_limits(s);
    return 0;
}

void load_gain_table(CoreSlot& s, int kind) {
    const float* table =
        (kind == 1) ? s.control.gain_table_a : (kind == 2 ? s.control.gain_table_b : nullptr);
    // Table A's size serves for both tables; a kind other than 1 or 2 loads nothing and the gains
    // in prm stay.
    if (table != nullptr) std::memcpy(&s.control.prm.f[kPrmGainBase], table, sizeof s.control.gain_table_a);
    // Replaces the whole working prm, not just its gains, so words changed there alone take the
    // control copy's values again.
    s.block.prm = s.control.prm;
}

// Table B holds what set_time_scale last derived, so the scale has to be set first.
void reload_simulation_gains(CoreSlot& s) {
    load_gain_table(s, 2);
}

void update_control_block_inverse(ControlParams& control) {
    zr70::control_block_inverse(control.word);
}

}  // namespace zr70
