// Test support: an arm object of the test's own on the test clock, with a
// block of its own, for tests of the procedures on explicit slots; and the
// set-up of slot 0 as an arm that simulates with the default parameters.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

// A fresh arm for every test: nothing runs in it unless the test makes tasks
// and steps its kernel.
class ArmFixture : public ::testing::Test {
  protected:
    ArmFixture()
        : arm_(std::make_unique<ArmCore>(KernelClock::test)), block_(std::make_unique<ArmSharedBlock>()) {
        arm_->shm = block_.get();
    }

    ArmCore& arm() { return *arm_; }
    CoreSlot& slot_of(int n) { return arm_->slot(n); }
    ArmSharedBlock& block() { return *block_; }

    // Slot 0 as a simulating arm of the given axes: its records cleared, the
    // default parameters in all three prm copies, the 2 ms cycle, both speed
    // overrides 1.0 and the watchdog's 100 ms.
    CoreSlot& running_slot(int axes) {
        CoreSlot& s = slot_of(0);
        reset_slot(s);
        default_params(s.block.prm, axes);
        s.control.prm = s.client_prm = s.block.prm;
        s.state.axes = axes;
        s.state.dt = 0.002;
        s.state.run_state = 2;
        s.state.user_override = s.state.internal_override = 1.0;
        s.checking_time_ms = 100;
        return s;
    }

  private:
    std::unique_ptr<ArmCore> arm_;
    std::unique_ptr<ArmSharedBlock> block_;
};

}  // namespace zr70::testing
