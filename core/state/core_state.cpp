// The core that the tasks, handlers and exports work on.
#include "core/state/core_state.hpp"

#include <atomic>

namespace zr70 {

namespace {
std::atomic<CoreGlobals*> g_core{nullptr};
}  // namespace

CoreGlobals& core() {
    CoreGlobals* c = g_core.load(std::memory_order_acquire);
    if (c != nullptr) return *c;
    static CoreGlobals default_core;
    return default_core;
}

CoreGlobals* install_core(CoreGlobals* arm) {
    return g_core.exchange(arm, std::memory_order_acq_rel);
}

}  // namespace zr70
