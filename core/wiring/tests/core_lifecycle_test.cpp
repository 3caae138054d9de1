// A core's whole life in a fresh process: start, answer, stop; the next core
// on the same block finds a clean state and a stopped core never claims to run.
#include "core/wiring/core_lifecycle.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/model/block_layout.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/tests/live_core.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"

namespace zr70 {
namespace {

constexpr int kArm = 7;

// Runs body in a child process and returns its exit status.
template <class Body>
int in_child(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class CoreLifecycle : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(platform::block_name(kArm, &name_), 0); }
    void TearDown() override { platform::SharedMemory::remove(name_.c_str()); }
    testing::PrivateFolderAndScope place_{"lc"};
    std::string name_;
};

TEST_F(CoreLifecycle, StopJoinsEveryTaskAndLeavesNoLiveVersion) {
    // The first core takes a request, then stops.
    EXPECT_EQ(in_child([] {
                  if (set_arm(kArm) != 0 || ini_sys() != 0) return 1;
                  ReplyArea& reply = core().shm->host[0].reply;
                  core().shm->host[0].request.cmd_class = 0;
                  core().shm->host[0].request.cmd_code = 100;
                  fetch_add_release(reply.req_count, 1);
                  req_int(0);
                  for (int i = 0; i < 5000 && load_acquire(reply.done_count) == 0; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  if (load_acquire(reply.done_count) != 1) return 2;
                  if (ter_sys() != 0) return 3;
                  if (core().shm != nullptr || core_started()) return 4;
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
    EXPECT_EQ(in_child([] {
                  if (set_arm(kArm) != 0 || ini_sys() != 0) return 1;
                  const ReplyArea& reply = core().shm->host[0].reply;
                  const bool clean =
                      load_acquire(reply.ack_count) == 0 && load_acquire(reply.done_count) == 0 &&
                      load_acquire(reply.result_code) == 0 && load_acquire(reply.core_version) == 3.0f;
                  ter_sys();
                  return clean ? 0 : 2;
              }),
              0);
}

TEST(CoreExports, ArmAndSlotOutsideTheirRangesAreRefused) {
    EXPECT_NE(set_arm(16), 0);
    EXPECT_NE(set_arm(-1), 0);
    EXPECT_EQ(set_arm(3), 0);
    EXPECT_NE(req_int(1), 0);  // only slot 0 is served, and no core runs here
    int zeros1[10], zeros2[10];
    EXPECT_EQ(db_get_dbv(zeros1, zeros2), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(zeros1[i] + zeros2[i], 0);
}

}  // namespace
}  // namespace zr70
