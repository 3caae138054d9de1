// Arm control routines: start and end control in simulation, and clear the
// arm's error. Each is one waiting request of the skeleton in link.hpp.
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

constexpr int32_t kClassSystem = 0;
constexpr int32_t kClassControl = 4;
constexpr int32_t kCodeClearError = 100;
constexpr int32_t kCodeStartSimulation = 301;
constexpr int32_t kCodeEndSimulation = 302;

}  // namespace

extern "C" {

int32_t zr_sta_sim(int32_t arm) {
    return zrlib::run_command(arm, kClassControl, kCodeStartSimulation, zrlib::WaitKind::kCompletion);
}

int32_t zr_ext_sim(int32_t arm) {
    return zrlib::run_command(arm, kClassControl, kCodeEndSimulation, zrlib::WaitKind::kCompletion);
}

int32_t zr_rst_ctl(int32_t arm) {
    return zrlib::run_command(arm, kClassSystem, kCodeClearError, zrlib::WaitKind::kCompletion);
}

}  // extern "C"
