// Parameters of the running core (task 15 and the class handlers' side).
#include "core/procedures/param_task.hpp"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/matrix.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/arm_services.hpp"
#include "core/procedures/core_tasks.hpp"
#include "core/procedures/kinematics_glue.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// The configuration lines come before the apply's wait, the configuration
// words after it (end_parameter_apply).
void print_configuration(CoreSlot& s) {
    print_config_lines(config_from_params(s.control.prm), stdout);
    std::fflush(stdout);
}

// Works from control.prm alone, so the new parameters must be stored there before the call.
void derive_limits(CoreSlot& s) {
    const JointLimits limits = derive_joint_limits(s.control.prm);
    std::memcpy(s.control.max_speed, limits.max_speed, sizeof limits.max_speed);
    std::memcpy(s.control.upper_limit, limits.upper, sizeof limits.upper);
    std::memcpy(s.control.lower_limit, limits.lower, sizeof limits.lower);
    std::memcpy(s.control.soft_upper_limit, limits.soft_upper, sizeof limits.soft_upper);
    std::memcpy(s.control.soft_lower_limit, limits.soft_lower, sizeof limits.soft_lower);
    print_configuration(s);
}

// The parameter task's own timer message: the apply's wait is over.
constexpr int kResumeParameterApply = 1;

}  // namespace

// First half of an apply. control.prm and control_params must already hold the new values; they
// are spread from there to the block, the client copy, the reply area and the mirror. Slot count,
// axes and geometry keep their old values until end_parameter_apply.
void apply_parameters(CoreSlot& s) {
    HostArea& host = host_area(s);
    s.block.prm = s.control.prm;
    s.client_prm = s.control.prm;
    host.reply.rep_prm = s.client_prm;
    host.mirror.control_params = s.control_params;
    derive_limits(s);
}

// Second half, run after the wait. The configuration is worked out again from control.prm, so
// nothing has to be carried across the wait.
void end_parameter_apply(CoreSlot& s) {
    const ArmConfig config = config_from_params(s.control.prm);
    // cycle_task_proc wraps its slot counter at this number, so the next tick already follows it.
    core_of(s).active_slot_count = config.active_slot_count;
    s.state.driver_kind = config.driver_kind;
    s.state.axes = config.axes;
    s.state.traxel_mode = config.traxel_mode;
    apply_geometry(s, config);
    publish_config(config, reply_of(s));
    // Keeps the gains that came with the parameters, so load_gain_table can bring them back with
    // kind 1 after kind 2 has overwritten them.
    std::memcpy(s.control.gain_table_a, &s.control.prm.f[kPrmGainBase], sizeof s.control.gain_table_a);
    update_control_block_inverse(s.control_params);
}

// Runs both halves in one call, for slot 0 only; other slots return untouched. An empty wait
// function drops the pause but not the second half.
void load_param_file(CoreSlot& s, const std::function<void(int ms)>& wait) {
    const int slot = s.number;
    if (slot != 0) return;
    const std::string path = parameter_file_name(core_of(s).global_arm_number);
    load_parameter_file(path.c_str(), s.control.prm, s.control_params, core_of(s).global_arm_number, stdout);
    std::fflush(stdout);
    apply_parameters(s);
    if (wait) wait(kParameterApplyWaitMs);
    end_parameter_apply(s);
}

int32_t load_client_parameters(CoreSlot& s) {
    Prm image;
    // The check and the stores below use this one local copy, so the accepted image is exactly the
    // one stored.
    std::memcpy(&image, &command_of(s).cmd_prm, sizeof image);
    const int r = check_param_image(image, s.state.run_state != 0);
    // Returned before anything is stored, so a refused image leaves the old parameters and limits
    // in force.
    if (r != 0) return r;
    s.control.prm = image;
    s.block.prm = image;
    s.client_prm = image;
    reply_of(s).rep_prm = image;
    derive_limits(s);
    return 0;
}

// Kind 1 takes table a and kind 2 table b. With another kind the gains stay as they are, but the
// block still receives the slot's parameters.
void load_gain_table(CoreSlot& s, int kind) {
    const float* table =
        (kind == 1) ? s.control.gain_table_a : (kind == 2 ? s.control.gain_table_b : nullptr);
    if (table != nullptr) std::memcpy(&s.control.prm.f[kPrmGainBase], table, sizeof s.control.gain_table_a);
    s.block.prm = s.control.prm;
}

void reload_simulation_gains(CoreSlot& s) {
    load_gain_table(s, 2);
}

namespace {

// The parameters task's file work runs on the kernel's worker: the file is
// read into (or written from) a copy, and the copy is taken into the slot on
// the task's own turn, after which the request completes.
struct ParamFileJob {
    std::string path;
    int arm = 0;
    // Filled by a load and read by a save.
    Prm prm{};
    ControlParams control_params{};
    int32_t result = 0;
};

// The counter moves before the reply is posted, so a reply built afterwards already shows the
// request as done.
void finish_param_request(CoreSlot& s) {
    bump_done(s);
    reply_post(s, 0);
}

}  // namespace

// A load takes two turns: the dispatched message starts the file read, whose completion applies
// the parameters and sets a timer, and the timer message finishes the apply. The request counts as
// done only then.
int param_file_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        // Must come before the sender test below, which would drop the task's own timer message.
        if (m.sender == kTaskParamFile && m.code == kResumeParameterApply) {
            CoreSlot& s = arm.slot(m.slot);
            end_parameter_apply(s);
            finish_param_request(s);
            return;
        }
        if (m.sender != kTaskDispatch) return;
        CoreSlot& s = arm.slot(m.slot);
        const int slot = m.slot;
        if (m.code == kCmdCoreLoadsFile) {
            // Slots other than 0 have no file work but still complete, so the request does not
            // stay open.
            if (slot != 0) return finish_param_request(s);
            // Both lambdas share ownership, so the job outlives this handler, which returns while
            // the file work may still be pending.
            auto job = std::make_shared<ParamFileJob>();
            job->arm = core_of(s).global_arm_number;
            job->path = parameter_file_name(job->arm);
            arm.kernel.run_blocking(
                [job] {
                    // The worker fills only the job; the slot's parameters change later, in the
                    // completion.
                    load_parameter_file(job->path.c_str(), job->prm, job->control_params, job->arm, stdout);
                    std::fflush(stdout);
                },
                [&arm, job, slot] {
                    // The job completes on the task's own turn: resolve the slot there, once.
                    CoreSlot& s = arm.slot(slot);
                    s.control.prm = job->prm;
                    s.control_params = job->control_params;
                    apply_parameters(s);
                    // A timed message instead of a sleep leaves the task free to take other
                    // messages during the wait.
                    arm.kernel.post_after(kParameterApplyWaitMs, kTaskParamFile, slot, kResumeParameterApply);
                });
        } else if (m.code == kCmdCoreSavesFile) {
            if (slot != 0) return finish_param_request(s);
            auto job = std::make_shared<ParamFileJob>();
            job->path = parameter_file_name(core_of(s).global_arm_number);
            // Copied before the worker starts, so later changes to the slot's parameters do not
            // reach the file being written.
            job->prm = s.control.prm;
            arm.kernel.run_blocking([job] { job->result = save_parameter_file(job->path.c_str(), job->prm); },
                                    [&arm, job, slot] {
                                        CoreSlot& s = arm.slot(slot);
                                        // A failed save is reported in the error word, never passed as
                                        // success.
                                        if (job->result != 0) set_arm_error(s, job->result);
                                        finish_param_request(s);
                                    });
        } else {
            // Unrecognised codes from the dispatcher are completed too, without doing anything
            // else.
            finish_param_request(s);
        }
    });
}

// Nothing is returned, so the result stays in the control words; loading new words calls for
// another run, as end_parameter_apply does.
void update_control_block_inverse(ControlParams& control) {
    zr70::control_block_inverse(control.word);
}

}  // namespace zr70
