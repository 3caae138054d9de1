// The teaching-data task in a running core: downloads and uploads as requests through the block
// (tasks 3, 2, 11 and 14), and the motion task's teaching codes posted to task 11 directly.
#include <gtest/gtest.h>

#include <cstring>

#include "core/model/key_store.hpp"
#include "core/procedures/requests/command_task.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

using testing::counts;
using testing::host;
using testing::reply;
using testing::signal_request;
using testing::wait_for;

// One request as the library writes it; the result word after its completion.
int32_t request(int32_t cls, int32_t code, int32_t arg0 = 0, int32_t arg1 = 0,
                const PointData* point = nullptr) {
    const int32_t done = counts().done;
    RequestBlock& q = host().request;
    q.cmd_class = cls;
    q.cmd_code = code;
    q.cmd_arg0 = arg0;
    q.cmd_arg1 = arg1;
    q.cmd_arg2 = 1;
    if (point != nullptr) {
        q.cmd_point = *point;
        std::memset(q.cmd_comment, 0, sizeof q.cmd_comment);
        std::memcpy(q.cmd_comment, "live", 4);
    }
    signal_request();
    EXPECT_TRUE(wait_for([&] { return counts().done != done; }));
    return counts().result;
}

// A teaching code as the motion task forwards it; the result word after its completion.
int32_t forward_from_motion_task(int code, int sender = 8) {
    const int32_t done = counts().done;
    post_task(11, testing::slot0(), code, sender);
    EXPECT_TRUE(wait_for([&] { return counts().done != done; }));
    return counts().result;
}

PointData each_point(int32_t id) {
    PointData d{};
    for (int j = 0; j < kAxisCount; ++j) d.joints[j] = 0.1f * static_cast<float>(id + j);
    d.speed = 50.0f;
    d.second_speed = 0.2f;
    d.kind = kPointKindPtp;
    d.interpolation = kInterpEach;
    d.profile = kProfileTrap;
    d.id = id;
    d.number = id;
    return d;
}

TEST(CommandTaskLive, DownloadAndUploadThroughTheBlock) {
    const PointData first = each_point(1), second = each_point(2);
    ASSERT_EQ(request(3, 40, kPhaseStart, 3, &first), 0);
    ASSERT_EQ(request(3, 40, kPhaseEnd, 3, &second), 0);
    EXPECT_TRUE(wait_for([] { return load_acquire(reply().rep_teach.rep_num) == 2; }));
    EXPECT_EQ(reply().rep_teach.rep_key, 3);

    const PointData* expected[] = {&first, &second};
    const int32_t phases[] = {kPhaseStart, kPhaseEnd};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(request(3, 41), 0);
        EXPECT_EQ(reply().rep_class, 4);
        EXPECT_EQ(reply().rep_code, 41);
        EXPECT_EQ(reply().rep_transfer_phase, phases[i]);
        EXPECT_EQ(reply().rep_transfer_index, i + 1);
        EXPECT_EQ(reply().rep_transfer_total, 2);
        EXPECT_EQ(std::memcmp(&reply().rep_point.data, expected[i], sizeof(PointData)), 0) << i;
        EXPECT_STREQ(reply().rep_point.comment, "live");
    }
}

TEST(CommandTaskLive, CodesOfTheMotionTaskAndOtherSenders) {
    testing::slot0().block.param_value = 0;
    EXPECT_EQ(forward_from_motion_task(210), 0);  // no key selected: the slot has no points
    EXPECT_EQ(forward_from_motion_task(20), kErrNoPlaybackData);
    EXPECT_EQ(forward_from_motion_task(999), kErrNoPlaybackData);  // no action: the error stays
    EXPECT_EQ(forward_from_motion_task(20, 5), kErrUnexpectedSender);
    // An upload of an empty slot through the block.
    EXPECT_EQ(request(3, 41), kErrNoPlaybackData);
}

}  // namespace
}  // namespace zr70

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // ini_sys() runs in the environment, in a private folder and scope.
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(9, "cmdtask"));
    return RUN_ALL_TESTS();
}
