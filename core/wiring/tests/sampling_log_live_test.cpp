// The sampling log through a running core: class 5 codes 668 and 669 travel through tasks 3, 2
// and 18, task 1 samples on the timer's ticks, and the log file appears in the core's folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/procedures/reply/sampling_log.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/core_lifecycle.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

constexpr int kArm = 6;

using testing::reply;

using testing::wait_for;

// A request as the library writes it; returns the result word after its completion.
int32_t run(int32_t cls, int32_t code, int32_t arg0 = 0, int32_t arg1 = 0) {
    const int32_t done = load_acquire(reply().done_count);
    RequestBlock& q = testing::arm().shm->host[0].request;
    q.cmd_class = cls;
    q.cmd_code = code;
    q.cmd_arg0 = arg0;
    q.cmd_arg1 = arg1;
    testing::signal_request();
    EXPECT_TRUE(wait_for([&] { return load_acquire(reply().done_count) != done; }));
    return load_acquire(reply().result_code);
}

TEST(SamplingLogLive, StartFillEndThroughTheCore) {
    EXPECT_EQ(run(5, kLogEndCode), kErrLogEmpty);
    ASSERT_EQ(run(0, 100), 0);  // clear the error

    ASSERT_EQ(run(5, kLogStartCode, 50, 1), 0);
    EXPECT_EQ(sampling_log_state(testing::arm()).period_ms, 50);
    EXPECT_EQ(sampling_log_state(testing::arm()).capacity, 20);
    // The log ends by itself after 20 samples, one every 25 ticks.
    ASSERT_TRUE(wait_for([] { return sampling_log_state(testing::arm()).logging == 0; }));
    EXPECT_EQ(sampling_log_state(testing::arm()).sample_count, 20);

    EXPECT_EQ(run(5, kLogEndCode), 0);
    std::ifstream in(log_file_name(kArm));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front().substr(0, 6), "    0,");
    EXPECT_EQ(lines.back().substr(0, 6), "  950,");
    EXPECT_EQ(sampling_log_state(testing::arm()).sample_count, 0);
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(zr70::kArm, "lg"));
    return RUN_ALL_TESTS();
}
