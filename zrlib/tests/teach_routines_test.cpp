// The teaching-point routines against a real host: the request each routine writes, the kind
// and mode arguments refused in the library, the readers, and the teaching round trips through
// the core's teaching-data task.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/teach_support.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zrlib::testing::bounded_request;
using zrlib::testing::get_num_routine;
using zrlib::testing::get_pnt_routine;
using zrlib::testing::put_request_words;
using zrlib::testing::reply_words;
using zrlib::testing::request_count;
using zrlib::testing::request_words;

constexpr int32_t kArm = 5;

// The request area filled with a pattern, so that a row sees which words its routine wrote.
zr70::RequestBlock patterned() {
    zr70::RequestBlock block;
    std::memset(&block, 0x55, sizeof block);
    return block;
}
constexpr int32_t kPatternWord = 0x55555555;

struct RequestRow {
    const char* what;
    std::function<int32_t()> call;
    int32_t cmd_class;
    int32_t code;
    std::function<void(const zr70::RequestBlock&)> check;  // the argument words
};

void expect_arg0(const zr70::RequestBlock& r, int32_t v) {
    EXPECT_EQ(r.cmd_arg0, v);
}

TEST(TeachRequests, EachRoutineWritesItsClassCodeAndArguments) {
    HostScope scope("ztr");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const int32_t attr_dwell[3] = {150, 0, 0};
    const int32_t attr_profile[3] = {3, 20, 30};
    const int32_t attr_jump[3] = {4, 0, 0};
    int32_t key_out = 0;
    const auto arg0_is = [](int32_t v) { return [v](const zr70::RequestBlock& r) { expect_arg0(r, v); }; };
    std::vector<RequestRow> rows = {
        {"rpl_pnt", [] { return zr_rpl_pnt(kArm); }, 1, 63, arg0_is(2)},
        {"mov_pnt", [] { return zr_mov_pnt(kArm, 1); }, 1, 33,
         [](const zr70::RequestBlock& r) {
             EXPECT_EQ(r.cmd_arg0, 2);
             EXPECT_EQ(r.cmd_axis_mask, 127);
         }},
        {"axs_pnt", [] { return zr_axs_pnt(kArm, 1); }, 1, 75,
         [](const zr70::RequestBlock& r) { EXPECT_EQ(r.cmd_axis_mask, 127); }},
        {"ply_pnt 0", [] { return zr_ply_pnt(kArm, 0, 9, 0); }, 1, 22, arg0_is(2)},
        {"ply_pnt 1", [] { return zr_ply_pnt(kArm, 1, 9, 0); }, 1, 23, arg0_is(2)},
        {"ply_pnt 2 count 3", [] { return zr_ply_pnt(kArm, 2, 3, 0); }, 1, 14, arg0_is(3)},
        {"ply_pnt 2 without end", [] { return zr_ply_pnt(kArm, 2, -1, 0); }, 1, 14, arg0_is(-1)},
        {"vel_pnt", [] { return zr_vel_pnt(kArm, 0.5f); }, 1, 72,
         [](const zr70::RequestBlock& r) { EXPECT_FLOAT_EQ(r.cmd_real, 0.5f); }},
        {"act_pnt", [] { return zr_act_pnt(kArm, 4); }, 1, 210,
         [](const zr70::RequestBlock& r) { EXPECT_EQ(r.cmd_value, 4); }},
        {"chg_key", [] { return zr_chg_key(kArm, 9); }, 1, 211,
         [](const zr70::RequestBlock& r) { EXPECT_EQ(r.cmd_value, 9); }},
        {"ply_set", [&] { return zr_ply_set(kArm, 2, &key_out); }, 5, 240, arg0_is(2)},
        {"jmp_cmt", [] { return zr_jmp_cmt(kArm, 3, "weld"); }, 1, 212,
         [](const zr70::RequestBlock& r) {
             EXPECT_EQ(r.cmd_arg0, 3);
             EXPECT_STREQ(r.cmd_comment, "weld");
         }},
        {"chg_pnt by ID", [] { return zr_chg_pnt(kArm, 0x7104, 17); }, 1, 68,
         [](const zr70::RequestBlock& r) {
             EXPECT_EQ(r.cmd_arg0, 2);
             EXPECT_EQ(r.cmd_value, 17);
         }},
        {"set_pnt tip speed", [] { return zr_set_pnt(kArm, 0x7300, nullptr, 12.5f); }, 1, 24,
         [](const zr70::RequestBlock& r) { EXPECT_FLOAT_EQ(r.cmd_real, 12.5f); }},
        {"set_pnt dwell", [&] { return zr_set_pnt(kArm, 0x7301, attr_dwell, 0.0f); }, 1, 51,
         [](const zr70::RequestBlock& r) { EXPECT_EQ(r.cmd_value, 150); }},
        {"set_pnt profile", [&] { return zr_set_pnt(kArm, 0x7302, attr_profile, 0.0f); }, 1, 46,
         [](const zr70::RequestBlock& r) {
             EXPECT_EQ(r.cmd_value, 3);
             EXPECT_EQ(r.cmd_arg0, 20);
             EXPECT_EQ(r.cmd_arg1, 30);
         }},
        {"set_pnt second speed", [] { return zr_set_pnt(kArm, 0x7303, nullptr, 0.25f); }, 1, 47,
         [](const zr70::RequestBlock& r) { EXPECT_FLOAT_EQ(r.cmd_real, 0.25f); }},
        {"set_pnt joint accuracy", [] { return zr_set_pnt(kArm, 0x7304, nullptr, 0.5f); }, 1, 311,
         [](const zr70::RequestBlock& r) { EXPECT_FLOAT_EQ(r.cmd_real, 0.5f); }},
        {"set_pnt position accuracy", [] { return zr_set_pnt(kArm, 0x7305, nullptr, 1.5f); }, 1, 310,
         [](const zr70::RequestBlock& r) { EXPECT_FLOAT_EQ(r.cmd_real, 1.5f); }},
        {"set_pnt JUMP number", [&] { return zr_set_pnt(kArm, 0x7306, attr_jump, 0.0f); }, 1, 312,
         [](const zr70::RequestBlock& r) { EXPECT_EQ(r.cmd_value, 4); }},
        {"del_pnt current step", [] { return zr_del_pnt(kArm, 0x7500); }, 1, 69, arg0_is(0)},
        {"del_pnt next step", [] { return zr_del_pnt(kArm, 0x7501); }, 1, 36, arg0_is(0)},
        {"del_pnt active key", [] { return zr_del_pnt(kArm, 0x7502); }, 1, 37, arg0_is(0)},
    };
    // The change and add tables, every kind with its code.
    const std::pair<int32_t, int32_t> change[] = {{0x7100, 20}, {0x7101, 66}, {0x7102, 67}, {0x7103, 35},
                                                  {0x7104, 68}, {0x7105, 71}, {0x7106, 70}};
    for (const auto& [kind, code] : change)
        rows.push_back({"chg_pnt", [kind = kind] { return zr_chg_pnt(kArm, kind, 0); }, 1, code, arg0_is(2)});
    const std::pair<int32_t, int32_t> add[] = {{0x7100, 28},  {0x7101, 29},  {0x7102, 65},  {0x7103, 64},
                                               {0x7104, 701}, {0x7105, 702}, {0x7106, 703}, {0x7107, 711},
                                               {0x7108, 712}, {0x7109, 713}, {0x710A, 43},  {0x710B, 73},
                                               {0x710C, 78},  {0x710D, 79},  {0x710E, 704}, {0x710F, 705},
                                               {0x7110, 706}, {0x7111, 714}, {0x7112, 715}, {0x7113, 716}};
    for (const auto& [kind, code] : add)
        rows.push_back({"add_pnt", [kind = kind] { return zr_add_pnt(kArm, kind); }, 1, code, arg0_is(2)});

    for (const RequestRow& row : rows) {
        SCOPED_TRACE(row.what + std::string(" code ") + std::to_string(row.code));
        put_request_words(kArm, patterned());
        const int32_t before = request_count(kArm);
        const int32_t rc = row.call();
        // Control is not started: the motion class mostly refuses with -3000; what matters is
        // that the request went out and completed with the core's answer.
        EXPECT_TRUE(rc == 0 || rc < -40) << rc << " is a library code";
        EXPECT_GT(request_count(kArm), before);
        const zr70::RequestBlock r = request_words(kArm);
        EXPECT_EQ(r.cmd_class, row.cmd_class);
        EXPECT_EQ(r.cmd_code, row.code);
        row.check(r);
    }
}

TEST(TeachRequests, KindsOutsideTheirTablesAndNullArgumentsSendNothing) {
    HostScope scope("ztk");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const int32_t profile_low[3] = {-1, 0, 0};
    const int32_t profile_high[3] = {5, 0, 0};
    int32_t out = 0;
    struct Row {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
    };
    const Row rows[] = {
        {"chg_pnt 0x7107", [] { return zr_chg_pnt(kArm, 0x7107, 0); }, -28},
        {"chg_pnt 0x70FF", [] { return zr_chg_pnt(kArm, 0x70FF, 0); }, -28},
        {"add_pnt 0x7114", [] { return zr_add_pnt(kArm, 0x7114); }, -27},
        {"add_pnt 0", [] { return zr_add_pnt(kArm, 0); }, -27},
        {"set_pnt 0x7307", [] { return zr_set_pnt(kArm, 0x7307, nullptr, 1.0f); }, -25},
        {"set_pnt 0x72FF", [] { return zr_set_pnt(kArm, 0x72FF, nullptr, 1.0f); }, -25},
        {"set_pnt profile -1", [&] { return zr_set_pnt(kArm, 0x7302, profile_low, 0.0f); }, -26},
        {"set_pnt profile 5", [&] { return zr_set_pnt(kArm, 0x7302, profile_high, 0.0f); }, -26},
        {"del_pnt 0x7503", [] { return zr_del_pnt(kArm, 0x7503); }, -24},
        {"del_pnt 1", [] { return zr_del_pnt(kArm, 1); }, -24},
        {"ply_pnt mode 3", [] { return zr_ply_pnt(kArm, 3, 0, 0); }, -23},
        {"ply_pnt mode -1", [] { return zr_ply_pnt(kArm, -1, 0, 1); }, -23},
        {"del_pnt every key of an arm without keys", [] { return zr_del_pnt(kArm, 0); }, -40},
        {"set_pnt dwell without values", [] { return zr_set_pnt(kArm, 0x7301, nullptr, 0.0f); }, -20},
        {"set_pnt profile without values", [] { return zr_set_pnt(kArm, 0x7302, nullptr, 0.0f); }, -20},
        {"set_cmt without text", [] { return zr_set_cmt(kArm, nullptr); }, -20},
        {"jmp_cmt without text", [] { return zr_jmp_cmt(kArm, 1, nullptr); }, -20},
        {"ply_set without output", [] { return zr_ply_set(kArm, 0, nullptr); }, -20},
        {"get_key without output", [] { return zr_get_key(kArm, nullptr); }, -20},
        {"tct_tim without output", [] { return zr_tct_tim(kArm, nullptr); }, -20},
        {"arm 16 before its kind", [] { return zr_add_pnt(16, 0x7FFF); }, -20},
        {"arm -1", [] { return zr_del_pnt(-1, 0); }, -20},
        {"arm 16 reader", [&] { return zr_get_key(16, &out); }, -20},
        {"arm not opened", [] { return zr_chg_pnt(6, 0x7100, 0); }, -5},
    };
    const zr70::RequestBlock pattern = patterned();
    put_request_words(kArm, pattern);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t before = request_count(kArm);
        EXPECT_EQ(row.call(), row.expected);
        EXPECT_EQ(request_count(kArm), before);
        const zr70::RequestBlock after = request_words(kArm);
        EXPECT_EQ(std::memcmp(&after, &pattern, sizeof after), 0) << "the request area was written";
    }
}

TEST(TeachRequests, ProfileFourGoesToTheCore) {
    HostScope scope("ztp");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const int32_t values[3] = {4, 1, 2};
    const int32_t before = request_count(kArm);
    EXPECT_NE(zr_set_pnt(kArm, 0x7302, values, 0.0f), -26);
    EXPECT_GT(request_count(kArm), before);
    EXPECT_EQ(request_words(kArm).cmd_value, 4);
}

TEST(TeachRequests, CommentsKeepToTheirFieldAndLeaveTheCallersText) {
    HostScope scope("ztc");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    const std::string long_text = "0123456789abcdefghijklmnopqrstuvWXYZ0123";  // 40 bytes
    ASSERT_EQ(long_text.size(), 40u);
    std::string caller = long_text;
    put_request_words(kArm, patterned());
    zr_set_cmt(kArm, caller.c_str());
    zr70::RequestBlock r = request_words(kArm);
    EXPECT_EQ(r.cmd_class, 5);
    EXPECT_EQ(r.cmd_code, 74);
    EXPECT_EQ(std::string(r.cmd_comment, 32), long_text.substr(0, 32));
    EXPECT_EQ(caller, long_text);
    // The word behind the field (the pose) is not reached.
    int32_t behind = 0;
    std::memcpy(&behind, &r.cmd_point_pose, 4);
    EXPECT_EQ(behind, kPatternWord);

    // A short text goes with its terminator; the bytes behind it stay.
    put_request_words(kArm, patterned());
    zr_jmp_cmt(kArm, 2, "abc");
    r = request_words(kArm);
    EXPECT_EQ(std::memcmp(r.cmd_comment, "abc\0", 4), 0);
    EXPECT_EQ(static_cast<unsigned char>(r.cmd_comment[4]), 0x55);
}

TEST(TeachReaders, ActiveKeyAndTactTimeAreCopiedFromTheReply) {
    HostScope scope("ztw");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    // Words of the teaching group written in place while the host is stopped: the core copies
    // its own teaching group over them whenever it publishes.
    const zr70::testing::HostsStopped stopped(scope);
    ASSERT_TRUE(stopped.any());
    const int32_t group =
        zrlib::testing::kReplyOffset + static_cast<int32_t>(offsetof(zr70::ReplyArea, rep_teach));
    const int32_t key = 7, tact = 1234;
    ASSERT_EQ(
        zr_cpy_lng(kArm, group + offsetof(zr70::TeachingGroup, rep_key), reinterpret_cast<intptr_t>(&key), 2),
        0);
    ASSERT_EQ(zr_cpy_lng(kArm, group + offsetof(zr70::TeachingGroup, rep_tact_time),
                         reinterpret_cast<intptr_t>(&tact), 2),
              0);
    const int32_t before = request_count(kArm);
    int32_t got_key = 0, got_tact = 0;
    EXPECT_EQ(zr_get_key(kArm, &got_key), zr_ret_lng(kArm, zr70::kOffResultCode));
    EXPECT_EQ(zr_tct_tim(kArm, &got_tact), zr_ret_lng(kArm, zr70::kOffResultCode));
    EXPECT_EQ(got_key, 7);
    EXPECT_EQ(got_tact, 1234);
    EXPECT_EQ(request_count(kArm), before) << "readers send nothing";
}

TEST(TeachReaders, KeyByIndexOfAnEmptyStoreLeavesTheOutputAlone) {
    HostScope scope("zti");
    ASSERT_EQ(zr_opn_arm(kArm), 0);
    int32_t key = 99;
    const int32_t rc = zr_ply_set(kArm, 0, &key);
    EXPECT_LT(rc, 0) << "the core has no key at position 0";
    EXPECT_EQ(key, 99);
}

// ---- Round trips through the teaching-data task ------------------------------------------------

// An arm in simulation that has taught one EACH point through a bounded raw request (class 1
// code 43); skips while the core does not complete point generation.
class TeachingArm : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        ASSERT_EQ(zr_sta_sim(kArm), 0);
        int32_t result = 0;
        if (!bounded_request(kArm, 1, 43, 2, &result) || result != 0)
            GTEST_SKIP() << "the core does not yet generate taught points (class 1 code 43 "
                            "not completed with 0)";
    }
    void TearDown() override { zr_ext_sim(kArm); }

    // zr_get_num when the status group is built, else the published word it reads.
    static int32_t points() {
        int32_t n = -1;
        if (const auto get_num = get_num_routine()) {
            get_num(kArm, &n);
            return n;
        }
        return reply_words(kArm).rep_teach.rep_num;
    }

    HostScope scope_{"ztt"};
};

TEST_F(TeachingArm, ThreeTaughtPointsAreCounted) {
    for (int i = 1; i < 3; ++i) ASSERT_EQ(zr_add_pnt(kArm, 0x710A), 0) << "point " << i;
    EXPECT_EQ(points(), 3);
    int32_t key = 0;
    EXPECT_EQ(zr_get_key(kArm, &key), 0);
    EXPECT_GT(key, 0) << "the first point made a key";
}

TEST_F(TeachingArm, EveryAttributeKindRoundTrips) {
    const auto get_pnt = get_pnt_routine();
    if (get_pnt == nullptr) GTEST_SKIP() << "zr_get_pnt is not built yet";
    const int32_t dwell[3] = {150, 0, 0};
    const int32_t profile[3] = {3, 20, 30};
    const int32_t jump[3] = {4, 0, 0};
    ASSERT_EQ(zr_set_pnt(kArm, 0x7300, nullptr, 12.5f), 0);
    ASSERT_EQ(zr_set_pnt(kArm, 0x7301, dwell, 0.0f), 0);
    ASSERT_EQ(zr_set_pnt(kArm, 0x7302, profile, 0.0f), 0);
    ASSERT_EQ(zr_set_pnt(kArm, 0x7303, nullptr, 0.25f), 0);
    ASSERT_EQ(zr_set_pnt(kArm, 0x7304, nullptr, 0.5f), 0);
    ASSERT_EQ(zr_set_pnt(kArm, 0x7305, nullptr, 1.5f), 0);
    ASSERT_EQ(zr_set_pnt(kArm, 0x7306, jump, 0.0f), 0);
    ASSERT_EQ(zr_set_cmt(kArm, "first"), 0);
    TeachingPoint p;
    std::memset(&p, 0, sizeof p);
    ASSERT_EQ(get_pnt(kArm, &p), 0);
    EXPECT_FLOAT_EQ(p.tip_velocity, 12.5f);
    EXPECT_EQ(p.waiting_time, 150);
    EXPECT_EQ(p.profile, 3);
    EXPECT_EQ(p.startup_time, 20);
    EXPECT_EQ(p.shutdown_time, 30);
    EXPECT_FLOAT_EQ(p.second_speed, 0.25f);
    EXPECT_EQ(p.accuracy & 0xFFFF, 5) << "joint accuracy in tenths";
    EXPECT_EQ((p.accuracy >> 16) & 0xFFFF, 15) << "position accuracy in tenths";
    EXPECT_EQ(p.jump_number, 4);
    EXPECT_STREQ(p.comment, "first");
}

TEST_F(TeachingArm, EachDeletionKind) {
    for (int i = 1; i < 3; ++i) ASSERT_EQ(zr_add_pnt(kArm, 0x710A), 0);
    ASSERT_EQ(zr_chg_pnt(kArm, 0x7100, 0), 0);
    ASSERT_EQ(zr_del_pnt(kArm, 0x7501), 0) << "the next step";
    EXPECT_EQ(points(), 2);
    EXPECT_EQ(reply_words(kArm).rep_teach.rep_cur, 1) << "the current point stays";
    ASSERT_EQ(zr_del_pnt(kArm, 0x7500), 0) << "the current step";
    EXPECT_EQ(points(), 1);
    ASSERT_EQ(zr_del_pnt(kArm, 0x7502), 0) << "the active key";
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 0);

    // Every key: two keys taught, both gone, and then nothing is left to delete.
    ASSERT_EQ(zr_add_pnt(kArm, 0x710A), 0);
    ASSERT_EQ(zr_act_pnt(kArm, 0), 0);
    ASSERT_EQ(zr_add_pnt(kArm, 0x710A), 0);
    ASSERT_EQ(reply_words(kArm).rep_teach.key_count, 2);
    EXPECT_EQ(zr_del_pnt(kArm, 0), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 0);
    EXPECT_EQ(zr_del_pnt(kArm, 0), -40);
}

TEST_F(TeachingArm, NoChangeKindsKeepTheCurrentPoint) {
    ASSERT_EQ(zr_add_pnt(kArm, 0x710A), 0);
    const int32_t current = reply_words(kArm).rep_teach.rep_cur;
    EXPECT_EQ(zr_chg_pnt(kArm, 0x7105, 0), 0);
    EXPECT_EQ(zr_chg_pnt(kArm, 0x7106, 0), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.rep_cur, current);
}

}  // namespace
