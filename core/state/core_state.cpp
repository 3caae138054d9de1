// The arm object: its slots know their number and their arm.
#include "core/state/core_state.hpp"

namespace zr70 {

ArmCore::ArmCore(KernelClock clock) : kernel(clock) {
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].number = static_cast<int32_t>(i);
        slots[i].owner = this;
    }
}

ArmCore::~ArmCore() = default;

}  // namespace zr70
