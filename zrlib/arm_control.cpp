// Arm control routines: start and end control in simulation and on the actual machine, clear
// the arm's error, the completion check, and stop, pause and resume of the running motion.
// Each is one request of the skeleton in link.hpp.
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

using zrlib::WaitKind;

WaitKind wait_flag(int32_t nowait) {
    return nowait == 0 ? WaitKind::kCompletion : WaitKind::kAcknowledge;
}

}  // namespace

extern "C" {

int32_t zr_sta_arm(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassControl, zr70::kCmdStartMachine, WaitKind::kCompletion);
}

int32_t zr_ext_arm(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassControl, zr70::kCmdEndMachine, WaitKind::kCompletion);
}

int32_t zr_sta_sim(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassControl, zr70::kCmdStartSimulation, WaitKind::kCompletion);
}

int32_t zr_ext_sim(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassControl, zr70::kCmdEndSimulation, WaitKind::kCompletion);
}

int32_t zr_rst_ctl(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassSystem, zr70::kCmdClearError, WaitKind::kCompletion);
}

// The core counts code 102 as done whatever the class, so the class word of the previous
// request stays where it is.
int32_t zr_chk_cnt(int32_t arm) {
    return zrlib::run_request(arm, WaitKind::kCompletion, [](zrlib::RequestFrame& frame) -> int32_t {
        zr70::store_release(frame.request.cmd_code, zr70::kCmdCompletionCheck);
        return zrlib::kOk;
    });
}

int32_t zr_stp_arm(int32_t arm, int32_t nowait) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdStop, wait_flag(nowait));
}

int32_t zr_sus_arm(int32_t arm, int32_t nowait) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdSuspend, wait_flag(nowait));
}

int32_t zr_rsm_arm(int32_t arm, int32_t nowait) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdResume, wait_flag(nowait));
}

}  // extern "C"
