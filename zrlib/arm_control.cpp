// Arm control routines: start and end control in simulation and on the actual machine, clear
// the arm's error, the completion check, and stop, pause and resume of the running motion.
// Each is one request of the skeleton in link.hpp.
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

using zrlib::WaitKind;

constexpr int32_t kClassSystem = 0;
constexpr int32_t kClassMotion = 1;
constexpr int32_t kClassControl = 4;
constexpr int32_t kCodeStop = 3;
constexpr int32_t kCodeSuspend = 25;
constexpr int32_t kCodeResume = 26;
constexpr int32_t kCodeClearError = 100;
constexpr int32_t kCodeCompletionCheck = 102;
constexpr int32_t kCodeStartMachine = 1;
constexpr int32_t kCodeEndMachine = 2;
constexpr int32_t kCodeStartSimulation = 301;
constexpr int32_t kCodeEndSimulation = 302;

WaitKind wait_flag(int32_t nowait) {
    return nowait == 0 ? WaitKind::kCompletion : WaitKind::kAcknowledge;
}

}  // namespace

extern "C" {

int32_t zr_sta_arm(int32_t arm) {
    return zrlib::run_command(arm, kClassControl, kCodeStartMachine, WaitKind::kCompletion);
}

int32_t zr_ext_arm(int32_t arm) {
    return zrlib::run_command(arm, kClassControl, kCodeEndMachine, WaitKind::kCompletion);
}

int32_t zr_sta_sim(int32_t arm) {
    return zrlib::run_command(arm, kClassControl, kCodeStartSimulation, WaitKind::kCompletion);
}

int32_t zr_ext_sim(int32_t arm) {
    return zrlib::run_command(arm, kClassControl, kCodeEndSimulation, WaitKind::kCompletion);
}

int32_t zr_rst_ctl(int32_t arm) {
    return zrlib::run_command(arm, kClassSystem, kCodeClearError, WaitKind::kCompletion);
}

// The core counts code 102 as done whatever the class, so the class word of the previous
// request stays where it is.
int32_t zr_chk_cnt(int32_t arm) {
    return zrlib::run_request(arm, WaitKind::kCompletion, [](zrlib::RequestFrame& frame) -> int32_t {
        zr70::store_release(frame.request.cmd_code, kCodeCompletionCheck);
        return zrlib::kOk;
    });
}

int32_t zr_stp_arm(int32_t arm, int32_t nowait) {
    return zrlib::run_command(arm, kClassMotion, kCodeStop, wait_flag(nowait));
}

int32_t zr_sus_arm(int32_t arm, int32_t nowait) {
    return zrlib::run_command(arm, kClassMotion, kCodeSuspend, wait_flag(nowait));
}

int32_t zr_rsm_arm(int32_t arm, int32_t nowait) {
    return zrlib::run_command(arm, kClassMotion, kCodeResume, wait_flag(nowait));
}

}  // extern "C"
