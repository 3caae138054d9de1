// The running core answers requests written into its block: intake,
// dispatch by class, the error word and the completion counters, the
// reply area, and the parameter file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/core_lifecycle.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

// These tests drive a live core the way a client does: they fill words of the request block,
// signal, and compare the counters, error word and reply area with fixed expectations. Most go
// through run(), which turns the counters into increments around one request. The listener in the
// test environment starts a new core for each test, so state carries over between requests of one
// test but not between tests. The core advances only when the test thread steps its clock, which
// makes the waits exact numbers of cycles.
constexpr int kArm = 5;

using testing::counts;
using testing::Counts;
using testing::host;
using testing::reply;
using testing::signal_request;
using testing::wait_for;

// Member order matters, because the tables initialise it by position: {1, 103, 0, 0.0f, 50} is
// class 1, code 103, arg0 0, real 0.0, value 50. Words that are left out go into the block as
// zero.
struct Request {
    int32_t cls;
    int32_t code;
    int32_t arg0 = 0;
    float real = 0.0f;
    int32_t value = 0;
};

// Writes the request as the library does, signals it and waits until the
// core has acknowledged it and the given counters have moved.
Counts run(const Request& r, int expect_done, int expect_sub) {
    // Must be read before the signal, since signal_request() already lets the core take the
    // request up. Other request words, such as cmd_link or cmd_matrix, are not touched here and
    // keep what the test put there.
    const Counts before = counts();
    RequestBlock& q = host().request;
    q.cmd_class = r.cls;
    q.cmd_code = r.code;
    q.cmd_arg0 = r.arg0;
    q.cmd_real = r.real;
    q.cmd_value = r.value;
    signal_request();
    EXPECT_TRUE(wait_for([&] { return counts().ack != before.ack; }));
    EXPECT_TRUE(wait_for([&] {
        const Counts c = counts();
        // The expected counts are only lower bounds here, and an expected 0 holds at once. Callers
        // that care about an exact count compare the returned increments.
        return c.done - before.done >= expect_done && c.sub - before.sub >= expect_sub;
    }));
    // Give a wrong extra completion the chance to show.
    testing::wait_ticks(10);
    const Counts after = counts();
    // The first three members are increments, but result is the error word as it stands now,
    // possibly left by an earlier request.
    return {after.ack - before.ack, after.done - before.done, after.sub - before.sub, after.result};
}

TEST(CoreStart, PublishesTheStartState) {
    EXPECT_FLOAT_EQ(load_acquire(reply().core_version), 3.0f);
    EXPECT_EQ(reply().rep_max, 1);
    EXPECT_EQ(reply().rep_spt, 0);
    EXPECT_EQ(reply().axis_count, 6);
    EXPECT_EQ(reply().rep_status.ctl_running, 0);
    EXPECT_EQ(reply().rep_status.rep_pdo, 1);
    EXPECT_EQ(reply().rep_status.rep_drt, 1);
    EXPECT_FLOAT_EQ(reply().rep_status.rep_version2, 19.0f);
    // Six-axis defaults without a parameter file.
    EXPECT_FLOAT_EQ(reply().rep_link_lengths[0], 317.0f);
    EXPECT_FLOAT_EQ(reply().rep_link_lengths[3], 480.0f);
    // The expected radius is 450 + 480 - 7 = 923.
    EXPECT_FLOAT_EQ(reply().rep_sphere_radius, 450.0f + 480.0f - 7.0f);
    EXPECT_EQ(reply().rep_prm.spa(2), 6);
    // The rotation starts at word 10 and has its diagonal at words 10, 14 and 18, so both frames
    // are probed for an identity at one diagonal element each.
    EXPECT_FLOAT_EQ(reply().rep_frames[0].word[10], 1.0f);
    EXPECT_FLOAT_EQ(reply().rep_frames[1].word[18], 1.0f);
    EXPECT_EQ(reply().rep_debug[0], 0);
}

// ack, done and sub are the increments this one request causes, while result is the absolute error
// word after it.
struct Case {
    const char* what;
    Request request;
    int ack, done, sub;
    int32_t result;  // the error word after the request
};

// Control is not running in these cases.
TEST(CoreRequests, ClassHandlersAnswerAsSpecified) {
    // The rows run in order on one core, so moving or removing one can change the results after
    // it. For example, mode 4 leaves -1080, which {6, 141} does not replace; after the clear the
    // same request shows its own -1002. Some requests do overwrite the word without a clear: the
    // teach lock leaves -1100, the refused speed 0.0098 makes it -1051, and the accepted 0.0099
    // brings it to 0.
    const Case cases[] = {
        {"clear error", {0, 100}, 1, 1, 0, 0},
        {"class 11 is no class", {11, 100}, 1, 1, 0, -3000},
        {"clear again", {0, 100}, 1, 1, 0, 0},
        {"class 0 takes no code 7", {0, 7}, 1, 1, 0, -1001},
        {"motion needs control", {1, 60}, 1, 1, 0, -3000},
        {"control end needs control", {4, 302}, 1, 1, 0, -3000},
        {"class 10 needs control", {10, 100}, 1, 1, 0, -3000},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"class 2 completes with -1001", {2, 100}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"masks of code 91 complete", {1, 91}, 1, 1, 0, 0},
        {"playback mode 4 is out of range", {5, 244, 4}, 1, 1, 0, -1080},
        {"a refusal never replaces a pending error", {6, 141}, 1, 1, 0, -1080},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"refused in brake stop", {6, 141}, 1, 1, 0, -1002},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"teaching mode from state 3", {5, 244, 1}, 1, 1, 0, 0},
        {"teach lock in teaching mode", {5, 245, 1}, 1, 1, 0, 0},
        {"play mode again", {5, 244, 0}, 1, 1, 0, 0},
        {"teach lock in play mode", {5, 245, 1}, 1, 1, 0, -1100},
        {"move speed 0.0098 refused", {1, 72, 0, 0.0098f}, 1, 1, 0, -1051},
        {"move speed 0.0099 accepted", {1, 72, 0, 0.0099f}, 1, 1, 0, 0},
        {"checking time above 100", {1, 103, 0, 0.0f, 101}, 1, 1, 0, -1051},
        {"checking time 50", {1, 103, 0, 0.0f, 50}, 1, 1, 0, 0},
        {"offset speed 2.01 refused", {5, 516, 0, 2.01f}, 1, 1, 0, -1051},
        {"offset speed 2.0 accepted", {5, 516, 0, 2.0f}, 1, 1, 0, 0},
        {"override 0.01 accepted", {1, 106, 0, 0.01f}, 1, 0, 1, 0},
        {"override 0.0099 refused", {1, 106, 0, 0.0099f}, 1, 0, 1, -1080},
        {"override 1.0 accepted", {1, 106, 0, 1.0f}, 1, 0, 1, 0},
        {"override 1.5 refused on the sub channel", {1, 106, 0, 1.5f}, 1, 0, 1, -1080},
        {"override 0.5 on the sub channel", {1, 106, 0, 0.5f}, 1, 0, 1, 0},
        {"digital-output switch off", {8, 501}, 1, 0, 1, 0},
        {"force control impossible", {8, 530}, 1, 0, 1, -3010},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"class 8 takes no code 999", {8, 999}, 1, 0, 1, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"control block", {9, 502}, 1, 1, 0, 0},
        {"ddm word", {5, 202, 7}, 1, 1, 0, 0},
        {"jump conditions off", {5, 242, 0}, 1, 1, 0, 0},
        {"no key at index 0", {5, 240, 0}, 1, 1, 0, -1249},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"completion check", {1, 102}, 1, 1, 0, 0},
        {"unknown code completes with -1001", {1, 7}, 1, 1, 0, -1001},
        {"code 521 is unknown", {8, 521}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        // Known codes that a class does not take: its own refusal, not the intake's.
        {"class 0 takes no code 1003", {0, 1003}, 1, 1, 0, -3000},
        {"class 0 takes no code 1006", {0, 1006}, 1, 1, 0, -3000},
        {"class 3 takes no code 100", {3, 100}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"class 4 takes no code 100", {4, 100}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"class 5 takes no code 1004", {5, 1004}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"class 6 takes no code 100", {6, 100}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"class 9 takes no code 100", {9, 100}, 1, 1, 0, -1001},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"I/O flag 4 takes no 2", {8, 505, 0, 0.0f, 2}, 1, 0, 1, -1051},
        {"clear", {0, 100}, 1, 1, 0, 0},
        {"I/O flag 4 takes 1", {8, 505, 0, 0.0f, 1}, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's counts serve twice: as the bounds run() waits for, and below as exact values,
        // so an extra completion or one on the wrong channel fails the row.
        const Counts d = run(c.request, c.done, c.sub);
        EXPECT_EQ(d.ack, c.ack);
        EXPECT_EQ(d.done, c.done);
        EXPECT_EQ(d.sub, c.sub);
        EXPECT_EQ(d.result, c.result);
    }
    // The accepted rows must have left their values and the refused ones nothing: the time is 50
    // and not 101, and the override is the last accepted 0.5 and not 1.5. rep_pdo was 1 at the
    // start and code 501 turned it to 0.
    EXPECT_EQ(reply().rep_status.rep_pdo, 0);
    EXPECT_EQ(reply().rep_status.rep_ddm, 7);
    EXPECT_EQ(reply().rep_status.rep_tim, 50);
    EXPECT_FLOAT_EQ(reply().rep_status.rep_pvl, 0.0099f);
    EXPECT_FLOAT_EQ(reply().rep_status.rep_user_override, 0.5f);
    EXPECT_EQ(reply().rep_teach.rep_jump_enable, 0);
}

TEST(CoreRequests, DigitalIoIsFinishedByTheIntake) {
    host().request.cmd_dio_out[0] = 0x5;
    host().request.cmd_dio_out[1] = 0x9;
    // The wait is for the sub channel only; done is then checked to have stayed at 0 through the
    // extra cycles in run().
    const Counts d = run({3, 94}, 0, 1);
    EXPECT_EQ(d.ack, 1);
    EXPECT_EQ(d.done, 0);
    EXPECT_EQ(d.sub, 1);
    EXPECT_EQ(reply().rep_dio_out[0], 0x5);
    EXPECT_EQ(reply().rep_dio_out[1], 0x9);
    // Codes 95 and 96 copy both boards' words.
    host().request.cmd_dio_mask[0] = 0x11;
    host().request.cmd_dio_mask[1] = 0x22;
    run({3, 96}, 0, 1);
    EXPECT_EQ(reply().rep_dio_mask[0], 0x11);
    EXPECT_EQ(reply().rep_dio_mask[1], 0x22);
}

TEST(CoreRequests, ARepostedRequestRunsOnce) {
    const Counts before = counts();
    host().request.cmd_class = 3;
    host().request.cmd_code = 94;
    host().request.cmd_dio_out[0] = 1;
    // Signalled by hand, because signal_request() also steps the core, which would then take up
    // the request before the repost is counted. With no step in between, the core first looks when
    // req_count is up by 2 and repost_count by 1, which leaves one request to run.
    fetch_add_release(reply().req_count, 1);
    request_signal(testing::arm(), 0);
    // The library re-signals: both counters move, the request stays the same.
    fetch_add_release(reply().req_count, 1);
    fetch_add_release(reply().repost_count, 1);
    request_signal(testing::arm(), 0);
    ASSERT_TRUE(wait_for([&] { return counts().sub != before.sub; }));
    // Leaves 25 cycles for a second run of the same request to show in the counters.
    testing::wait_ticks(25);
    EXPECT_EQ(counts().sub - before.sub, 1);
    EXPECT_EQ(counts().ack - before.ack, 1);
}

TEST(CoreRequests, TheServoLinkSectionTravelsWithItsCodes) {
    for (int i = 0; i < 29; ++i) host().request.cmd_link[i] = 1000 + i;
    // The request ends with -3000, yet its link section must have been copied all the same.
    EXPECT_EQ(run({0, 1005}, 1, 0).result, -3000);
    // A reference into the arm's own command copy, not a snapshot, so the second check below sees
    // whatever the later request did to it.
    const CommandBlock& copied = internal_area(testing::slot0()).command;
    for (int i = 0; i < 29; ++i) EXPECT_EQ(copied.cmd_link[i], 1000 + i) << i;
    // A code without the section leaves the copy as it was.
    for (int i = 0; i < 29; ++i) host().request.cmd_link[i] = -1;
    run({0, 100}, 1, 0);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(copied.cmd_link[i], 1000 + i) << i;
}

TEST(CoreRequests, UserBlockRoundTrip) {
    for (int i = 0; i < 256; ++i) host().request.cmd_data[i] = static_cast<char>(i);
    run({3, 214}, 1, 0);
    // With the request bytes wiped, code 215 can only return bytes 1 to 255 from what the core
    // kept from code 214.
    std::memset(host().request.cmd_data, 0, 256);
    run({3, 215}, 1, 0);
    // The cast undoes a signed char: 200 may be stored as -56 and reads back as 200.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(static_cast<uint8_t>(reply().rep_data[i]), i);
}

TEST(CoreRequests, FrameRecordsAreCheckedBeforeTheyAreTaken) {
    ArmPose f[2] = {};
    for (ArmPose& p : f) p.word[10] = p.word[14] = p.word[18] = 1.0f;
    f[0].word[7] = 10.0f;
    std::memcpy(host().request.cmd_matrix, f, sizeof f);
    EXPECT_EQ(run({6, 80}, 1, 0).result, 0);
    EXPECT_FLOAT_EQ(reply().rep_frames[0].word[7], 10.0f);
    // Only the second record is bad, while the first carries a new, valid 20.0. That the reply
    // still shows 10.0 proves that one bad record keeps both from being taken.
    f[1].word[18] = -1.0f;  // left-handed
    f[0].word[7] = 20.0f;
    std::memcpy(host().request.cmd_matrix, f, sizeof f);
    EXPECT_EQ(run({6, 80}, 1, 0).result, -1060);
    EXPECT_FLOAT_EQ(reply().rep_frames[0].word[7], 10.0f);
    run({0, 100}, 1, 0);
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// it.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// db_set_sim, called on the host's thread, reaches the arm through task 5: control runs
// in simulation from the next cycle on (ticks reach the servo link), the error word stays
// and the alarm check is not armed.
TEST(CoreExports, SetSimulationStartsTheChainWithoutTheStartSequence) {
    EXPECT_EQ(run({1, 60}, 1, 0).result, -3000);  // an error to keep
    // Reads the loop count at index 3, which is task 4.
    const auto link_loops = [] {
        int counts[18] = {};
        read_loop_counts(testing::arm(), counts);
        return counts[3];
    };
    testing::wait_ticks(3);
    const int before = link_loops();  // task 4 takes nothing while control does not run
    EXPECT_EQ(set_simulation_running(testing::arm()), 0);
    // Zero cycles let the pending work run without a tick, so the run state must change before the
    // next cycle.
    testing::wait_ticks(0);
    EXPECT_EQ(testing::slot0().state.run_state, 2);
    testing::wait_ticks(3);
    EXPECT_EQ(link_loops() - before, 3 * 3);  // three ticks, counted three times each
    EXPECT_EQ(get_arm_error(testing::slot0()), -3000);
    EXPECT_EQ(testing::slot0().state.alarm_armed, 0);
}

TEST(CoreParameters, SaveThenLoadGivesTheSameImage) {
    // A relative name works because the environment has made a private folder the working folder.
    const std::string path = "kinema" + std::to_string(kArm) + ".dat";
    const Prm before = reply().rep_prm;
    EXPECT_EQ(run({0, 994}, 1, 0).result, 0);
    const std::vector<uint8_t> bytes = read_file(path);
    // 774 bytes are 54 ahead of the image plus its 720; the comparison below starts at offset 54.
    ASSERT_EQ(bytes.size(), 774u);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x05);
    EXPECT_EQ(std::memcmp(bytes.data() + 54, &before, 720), 0);
    EXPECT_EQ(run({0, 993}, 1, 0).result, 0);
    EXPECT_EQ(std::memcmp(&reply().rep_prm, &before, 720), 0);
    // A truncated file gives the defaults and leaves the file as it was.
    {
        // The inner block closes the stream, so the 100 bytes (54 plus only 46 of the image) are
        // in the file before the core loads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), 100);
    }
    run({0, 993}, 1, 0);
    EXPECT_EQ(read_file(path).size(), 100u);
    EXPECT_FLOAT_EQ(reply().rep_prm.f[110], 317.0f);
    std::remove(path.c_str());
}

TEST(CoreParameters, ClientImageIsCheckedWhereItArrives) {
    Prm image = reply().rep_prm;
    image.f[20] = 0.0f;  // a maximum speed of zero would later divide
    std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    EXPECT_EQ(run({5, 8}, 1, 0).result, -1051);
    EXPECT_FLOAT_EQ(reply().rep_prm.f[20], 6.2831855f);
    // Starts again from the image in force, so that the zero refused above does not decide the
    // next result too.
    image = reply().rep_prm;
    image.f[23] = image.f[14] + 1.0f;  // speed above its limit
    std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    EXPECT_EQ(run({5, 8}, 1, 0).result, -1350);
    image = reply().rep_prm;
    image.f[116] = 5.0f;
    std::memcpy(&host().request.cmd_prm, &image, sizeof image);
    EXPECT_EQ(run({5, 8}, 1, 0).result, 0);
    EXPECT_FLOAT_EQ(reply().rep_prm.f[116], 5.0f);
}

}  // namespace
}  // namespace zr70

// The environment has to be registered before RUN_ALL_TESTS, and googletest takes ownership of it.
// Its arm number is the one that the parameter file name above is built from.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zr70::testing::LiveCoreEnvironment(zr70::kArm, "ct"));
    return RUN_ALL_TESTS();
}
