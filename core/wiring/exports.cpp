// The seven exports of libmotcore.so, with C linkage, and their ordinal table.
// They keep the one arm object the host made: set_arm names its arm, ini_sys
// builds it, ter_sys destroys it. Nothing else reaches it.
#include <memory>

#include "core/wiring/core_lifecycle.hpp"

namespace {
int g_arm_number = 0;
std::unique_ptr<zr70::ArmCore> g_arm;  // between ini_sys and ter_sys
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ini_sys() {
    if (g_arm != nullptr) return -1;
    g_arm = zr70::start_core(g_arm_number, zr70::KernelClock::timer);
    return g_arm != nullptr ? 0 : -1;
}
__attribute__((visibility("default"))) int ter_sys() {
    if (g_arm == nullptr) return 0;
    zr70::stop_core(*g_arm);
    g_arm.reset();
    return 0;
}
__attribute__((visibility("default"))) int req_int(int slot) {
    return g_arm != nullptr ? zr70::request_signal(*g_arm, slot) : -1;
}
__attribute__((visibility("default"))) int set_arm(int arm) {
    if (arm < 0 || arm > 15 || g_arm != nullptr) return -1;
    g_arm_number = arm;
    return 0;
}
__attribute__((visibility("default"))) int db_get_cnt(int* out) {
    if (out == nullptr) return -1;
    if (g_arm != nullptr) return zr70::read_loop_counts(*g_arm, out);
    for (int i = 0; i < zr70::kTaskCount; ++i) out[i] = 0;
    return 0;
}
__attribute__((visibility("default"))) int db_set_sim(int) {
    return g_arm != nullptr ? zr70::set_simulation_running(*g_arm) : 0;
}
__attribute__((visibility("default"))) int db_get_dbv(int* out1, int* out2) {
    if (g_arm != nullptr) return zr70::read_diagnostics(*g_arm, out1, out2);
    for (int i = 0; i < 10; ++i) {
        if (out1 != nullptr) out1[i] = 0;
        if (out2 != nullptr) out2[i] = 0;
    }
    return 0;
}

}  // extern "C"
