// A slot of the core without its tasks: a block of our own in place of the shared one, a fresh
// slot record and an empty teaching-data store, so that the teaching-data task's handling and
// the playback questions run on explicit requests in the test's own thread.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/model/block_layout.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70::testing {

class TeachTaskFixture : public testing::ArmFixture {
  protected:
    void SetUp() override {
        arm().download = DownloadState{};
        reset_slot(slot_of(0));
        Prm& prm = slot_of(0).block.prm;
        prm.entry(kPrmTipSpeedLimit) = 1000.0f;
        prm.entry(kPrmJointSpeed) = 0.5f;
        prm.entry(kPrmTipSpeed) = 100.0f;
        prm.entry(kPrmOrientSpeed) = 0.3f;
        slot_of(0).geometry.sphere_radius = 1.0e6;  // every tip inside the work sphere
        clear_store();
    }
    void TearDown() override {
        arm().teach.fail_allocations_after(-1);
        clear_store();
    }
    void clear_store() {
        TeachStore& store = arm().teach;
        while (store.key_count() > 0) store.delete_key(0, store.key_at_index(0, 0));
        store.select_key(0, 0);
    }

    CommandBlock& cmd() { return arm().shm->internal[0].command; }
    ReplyArea& rep() { return arm().shm->host[0].reply; }
    ArmState& state() { return slot_of(0).state; }
    void set_joint_counts(const int32_t counts[kAxisCount]) {
        for (int j = 0; j < kAxisCount; ++j) slot_of(0).block.servo_status[kServoJointCounts + j] = counts[j];
    }
};

}  // namespace zr70::testing
