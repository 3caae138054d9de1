// A core's whole life in a fresh process: start, answer, stop; the next core
// on the same block finds a clean state and a stopped core never claims to run;
// arm objects started again and side by side on the test clock.
#include "core/wiring/core_lifecycle.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/model/block_layout.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/tests/live_core.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"
#include "zrlib/tests/host_process.hpp"

namespace zr70 {
namespace {

constexpr int kArm = 7;

class CoreLifecycle : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(platform::block_name(kArm, &name_), 0); }
    void TearDown() override { platform::SharedMemory::remove(name_.c_str()); }
    testing::PrivateFolderAndScope place_{"lc"};
    std::string name_;
};

TEST_F(CoreLifecycle, StopJoinsEveryTaskAndLeavesNoLiveVersion) {
    // The first core takes a request, then stops.
    EXPECT_EQ(zr70::testing::run_in_child([] {
                  std::unique_ptr<ArmCore> arm = start_core(kArm, KernelClock::timer);
                  if (arm == nullptr) return 1;
                  ReplyArea& reply = arm->shm->host[0].reply;
                  arm->shm->host[0].request.cmd_class = 0;
                  arm->shm->host[0].request.cmd_code = 100;
                  fetch_add_release(reply.req_count, 1);
                  request_signal(*arm, 0);
                  for (int i = 0; i < 5000 && load_acquire(reply.done_count) == 0; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  if (load_acquire(reply.done_count) != 1) return 2;
                  stop_core(*arm);
                  if (arm->shm != nullptr || arm->mapping.is_open()) return 4;
                  return 0;
              }),
              0);

    // The block outlives the core; its version no longer claims a live core.
    platform::SharedMemory view;
    ASSERT_EQ(view.open(name_.c_str(), sizeof(ArmSharedBlock)), 0);
    auto* block = reinterpret_cast<ArmSharedBlock*>(view.data());
    EXPECT_FLOAT_EQ(load_acquire(block->host[0].reply.core_version), 0.0f);
    EXPECT_EQ(load_acquire(block->host[0].reply.done_count), 1);

    // A new core in a fresh process starts from a clean state.
    EXPECT_EQ(zr70::testing::run_in_child([] {
                  std::unique_ptr<ArmCore> arm = start_core(kArm, KernelClock::timer);
                  if (arm == nullptr) return 1;
                  const ReplyArea& reply = arm->shm->host[0].reply;
                  const bool clean =
                      load_acquire(reply.ack_count) == 0 && load_acquire(reply.done_count) == 0 &&
                      load_acquire(reply.result_code) == 0 && load_acquire(reply.core_version) == 3.0f;
                  stop_core(*arm);
                  return clean ? 0 : 2;
              }),
              0);
}

// The arm object's life on the test clock: started, stopped and started again
// in one process, each start from nothing the earlier one left; and two arm
// objects side by side, each with its own block and kernel, one stepped and
// the other still.
TEST_F(CoreLifecycle, ArmObjectsStartAgainAndRunSideBySide) {
    constexpr int kOther = kArm + 1;
    std::string other_name;
    ASSERT_EQ(platform::block_name(kOther, &other_name), 0);
    platform::SharedMemory view;  // the block as a client sees it, between the cores too
    ASSERT_EQ(view.open(name_.c_str(), sizeof(ArmSharedBlock)), 0);
    const ReplyArea& reply = reinterpret_cast<ArmSharedBlock*>(view.data())->host[0].reply;
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<ArmCore> arm = start_core(kArm, KernelClock::test);
        ASSERT_NE(arm, nullptr);
        arm->kernel.step_cycles(0);
        EXPECT_FLOAT_EQ(load_acquire(reply.core_version), 3.0f) << round;
        EXPECT_EQ(arm->slot(0).state.tick_count, 0) << round;
        arm->slot(0).state.teach_lock = 1;  // left behind on purpose
        arm->kernel.step_cycles(5);
        EXPECT_EQ(arm->slot(0).state.tick_count, 5) << round;
        stop_core(*arm);
        EXPECT_FLOAT_EQ(load_acquire(reply.core_version), 0.0f) << round;
    }

    std::unique_ptr<ArmCore> a = start_core(kArm, KernelClock::test);
    std::unique_ptr<ArmCore> b = start_core(kOther, KernelClock::test);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->slot(0).state.teach_lock, 0);
    EXPECT_NE(a->shm, b->shm);
    EXPECT_EQ(&core_of(a->slot(0)), a.get());
    EXPECT_EQ(&core_of(b->slot(1)), b.get());
    a->kernel.step_cycles(0);
    b->kernel.step_cycles(0);
    // A request to arm a only: b neither acknowledges nor ticks.
    a->shm->host[0].request.cmd_class = 0;
    a->shm->host[0].request.cmd_code = 100;
    fetch_add_release(a->shm->host[0].reply.req_count, 1);
    request_signal(*a, 0);
    a->kernel.step_cycles(3);
    EXPECT_EQ(load_acquire(a->shm->host[0].reply.ack_count), 1);
    EXPECT_EQ(load_acquire(b->shm->host[0].reply.ack_count), 0);
    EXPECT_EQ(a->slot(0).state.tick_count, 3);
    EXPECT_EQ(b->slot(0).state.tick_count, 0);
    b->kernel.step_cycles(2);
    EXPECT_EQ(b->slot(0).state.tick_count, 2);
    EXPECT_EQ(a->slot(0).state.tick_count, 3);
    stop_core(*a);
    stop_core(*b);
    platform::SharedMemory::remove(other_name.c_str());
}

TEST(CoreExports, OnlySlotZeroIsServed) {
    testing::PrivateFolderAndScope place("ex");
    std::unique_ptr<ArmCore> arm = start_core(3, KernelClock::test);
    ASSERT_NE(arm, nullptr);
    EXPECT_NE(request_signal(*arm, 1), 0);
    EXPECT_EQ(request_signal(*arm, 0), 0);
    int zeros1[10], zeros2[10];
    EXPECT_EQ(read_diagnostics(*arm, zeros1, zeros2), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(zeros1[i] + zeros2[i], 0);
    stop_core(*arm);
    std::string name;
    ASSERT_EQ(platform::block_name(3, &name), 0);
    platform::SharedMemory::remove(name.c_str());
}

}  // namespace
}  // namespace zr70
