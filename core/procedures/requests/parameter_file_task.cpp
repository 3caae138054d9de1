// Task 15: the parameter file's load and save, run on the kernel's worker.
#include "core/procedures/requests/parameter_file_task.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "core/model/command_codes.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_parameters.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// The parameter task's own timer message: the apply's wait is over.
constexpr int kResumeParameterApply = 1;

// The parameters task's file work runs on the kernel's worker: the file is
// read into (or written from) a copy, and the copy is taken into the slot on
// the task's own turn, after which the request completes.
struct ParamFileJob {
    std::string path;
    int arm = 0;
    Prm prm{};
    ControlParams control_params{};
    int32_t result = 0;
};

void finish_param_request(CoreSlot& s) {
    bump_done(s);
    reply_post(s, 0);
}

}  // namespace

int param_file_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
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
            if (slot != 0) return finish_param_request(s);
            auto job = std::make_shared<ParamFileJob>();
            job->arm = core_of(s).global_arm_number;
            job->path = parameter_file_name(job->arm);
            arm.kernel.run_blocking(
                [job] {
                    load_parameter_file(job->path.c_str(), job->prm, job->control_params, job->arm, stdout);
                    std::fflush(stdout);
                },
                [&arm, job, slot] {
                    // The job completes on the task's own turn: resolve the slot there, once.
                    CoreSlot& s = arm.slot(slot);
                    s.control.prm = job->prm;
                    s.control_params = job->control_params;
                    apply_parameters(s);
                    arm.kernel.post_after(kParameterApplyWaitMs, kTaskParamFile, slot, kResumeParameterApply);
                });
        } else if (m.code == kCmdCoreSavesFile) {
            if (slot != 0) return finish_param_request(s);
            auto job = std::make_shared<ParamFileJob>();
            job->path = parameter_file_name(core_of(s).global_arm_number);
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
            finish_param_request(s);
        }
    });
}

}  // namespace zr70
