// Loads that the library gives up with -4 because the arm's host stopped part-way (SIGSTOP after a
// counted point, as a host the scheduler or a debugger holds): when the host goes on, the request
// it had not yet taken runs, and the keys must still be as they were before the load, with no
// partial key listed, active or saved. The transfer is stopped at a chosen point by the library's
// transfer step, which this program defines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zrlib/tests/file_test_support.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/teach_support.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zr70::testing::HostsStopped;
using zrlib::testing::key_text;
using zrlib::testing::read_bytes;
using zrlib::testing::reply_words;
using zrlib::testing::transfers_answered;
using zrlib::testing::write_bytes;

constexpr int32_t kArm = 4;

std::atomic<int32_t> g_stop_at{0};
const HostScope* g_scope = nullptr;
std::unique_ptr<HostsStopped> g_stopped;

}  // namespace

// After the download's point number g_stop_at the arm's host is stopped: the next point's
// request finds no one to take it.
extern "C" void zrlib_transfer_step(int32_t kind, int32_t count) {
    if (kind == 'D' && count == g_stop_at.load() && g_scope != nullptr)
        g_stopped = std::make_unique<HostsStopped>(*g_scope);
}

namespace {

class StoppedHostLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        scope_ = std::make_unique<HostScope>("zsh");
        g_scope = scope_.get();
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        ASSERT_EQ(zr_sta_sim(kArm), 0);
        if (!transfers_answered(kArm))
            GTEST_SKIP() << "the core's teaching-data task does not answer transfers";
        write_bytes(file("old.csv"), old_key_);
        write_bytes(file("new.csv"), key_text(300, 7.0));
        ASSERT_EQ(zr_lod_pnt(kArm, 1, file("old.csv").c_str()), 0);
    }
    void TearDown() override {
        g_stop_at = 0;
        g_stopped.reset();
        g_scope = nullptr;
        zr_ext_sim(kArm);
        zr_cls_arm(kArm);
        scope_.reset();
    }
    std::string file(const std::string& name) const { return (scope_->folder() / name).string(); }

    // Runs load, which is to give up with -4 once the host stopped after point 100; then lets the
    // host go on and waits (bounded) until it has taken the request it found pending.
    void give_up_part_way(const std::function<int32_t()>& load) {
        g_stop_at = 100;
        ASSERT_EQ(load(), -4);
        g_stop_at = 0;
        ASSERT_TRUE(g_stopped != nullptr) << "the host was stopped";
        const int32_t ack = reply_words(kArm).ack_count;
        g_stopped.reset();
        ASSERT_TRUE(zr70::testing::eventually([&] { return reply_words(kArm).ack_count != ack; }));
    }
    // The keys as a client sees them: the listed keys, the active key and its point count.
    void expect_keys_as_before() {
        const zr70::ReplyArea reply = reply_words(kArm);
        EXPECT_EQ(reply.rep_teach.key_count, 1);
        EXPECT_EQ(reply.rep_teach.rep_key, 1);
        EXPECT_EQ(reply.rep_teach.rep_num, 50);
        int32_t key = 0;
        EXPECT_EQ(zr_ply_set(kArm, 0, &key), 0);
        EXPECT_EQ(key, 1);
        EXPECT_EQ(zr_act_pnt(kArm, 2), -1101) << "no new key";
        ASSERT_EQ(zr_rst_ctl(kArm), 0);
        EXPECT_EQ(zr_act_pnt(kArm, 1), 0);
        const std::string out = file("check.csv");
        EXPECT_EQ(zr_sav_pnt(kArm, out.c_str()), 0);
        EXPECT_EQ(read_bytes(out), old_key_) << "the old key, whole";
    }

    const std::string old_key_ = key_text(50, 1.0);
    std::unique_ptr<HostScope> scope_;
};

TEST_F(StoppedHostLoad, AKeyLoadGivenUpLeavesTheKeysAsTheyWere) {
    for (int32_t key : {1, 2}) {
        SCOPED_TRACE(key);
        give_up_part_way([&] { return zr_lod_pnt(kArm, key, file("new.csv").c_str()); });
        expect_keys_as_before();
    }
    // The next whole load replaces the key.
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("new.csv").c_str()), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.rep_num, 300);
    EXPECT_EQ(reply_words(kArm).rep_teach.key_count, 1);
}

TEST_F(StoppedHostLoad, AProjectLoadGivenUpLeavesNoStandInKey) {
    // A project of the 300-point key as key 1.
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("new.csv").c_str()), 0);
    const std::string project = file("project");
    std::filesystem::create_directory(project);
    ASSERT_EQ(zr_sav_prj(kArm, project.c_str()), 0);
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("old.csv").c_str()), 0);

    give_up_part_way([&] { return zr_lod_prj(kArm, project.c_str()); });
    expect_keys_as_before();
    ASSERT_EQ(zr_lod_prj(kArm, project.c_str()), 0);
    EXPECT_EQ(reply_words(kArm).rep_teach.rep_num, 300);
}

}  // namespace
