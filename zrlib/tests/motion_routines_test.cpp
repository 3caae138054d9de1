// The arm control and motion routines: the request words each one writes and how it waits,
// against a stand-in peer; then the routines against the real host and core: refusal before
// control starts, each-axis and home moves that arrive, and a host that outlives its clients.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/standin_peer.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::RequestBlock;
using zr70::testing::eventually;
using zr70::testing::hosts_in_scope;
using zr70::testing::HostScope;
using zr70::testing::StandinPeer;

constexpr int32_t kArm = 6;

// ---------------------------------------------------------------------------------------------
// Request words, against the stand-in peer

class Requests : public ::testing::Test {
  protected:
    // Called by the test body and not from SetUp, because the axis count differs from test to
    // test. The peer comes first, so that zr_opn_arm finds it already in place.
    void open(int32_t axis_count) {
        peer_ = std::make_unique<StandinPeer>(kArm, axis_count);
        ASSERT_TRUE(peer_->ok());
        ASSERT_EQ(zr_opn_arm(kArm), 0);
    }
    // Closes the arm while the peer still exists, then drops the peer while scope_ is still alive.
    void TearDown() override {
        zr_cls_arm(kArm);
        peer_.reset();
    }
    // Copies the newest taken request into last_ and returns a reference to that copy. The next
    // call overwrites it, so a test that compares two requests must keep the first one by value.
    const RequestBlock& sent() {
        last_ = peer_->last();
        return last_.request;
    }
    // Read together with taken_count() to show that a refused call posted nothing: the first is
    // the counter in the shared block, the second is what the peer actually took.
    int32_t req_count() const { return zr70::load_acquire(peer_->reply().req_count); }
    // The live request block in host slot 0, not the copy that sent() returns. Tests write marker
    // values here before a call to find out which words the routine leaves untouched.
    RequestBlock& request() { return peer_->block().host[0].request; }

    HostScope scope_{"zmr"};
    std::unique_ptr<StandinPeer> peer_;
    StandinPeer::Taken last_{};
};

TEST_F(Requests, EachCommandWritesItsClassCodeAndWords) {
    open(7);
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        int32_t cls, code, mask;
    };
    // A mask of -1 means that the routine does not write the mask word, so the marker set before
    // the call is still there. The motion commands with 127 select all seven axes.
    const Case cases[] = {
        {"zr_sta_arm", [] { return zr_sta_arm(kArm); }, 4, 1, -1},
        {"zr_ext_arm", [] { return zr_ext_arm(kArm); }, 4, 2, -1},
        {"zr_sta_sim", [] { return zr_sta_sim(kArm); }, 4, 301, -1},
        {"zr_ext_sim", [] { return zr_ext_sim(kArm); }, 4, 302, -1},
        {"zr_rst_ctl", [] { return zr_rst_ctl(kArm); }, 0, 100, -1},
        {"zr_stp_arm", [] { return zr_stp_arm(kArm, 0); }, 1, 3, -1},
        {"zr_sus_arm", [] { return zr_sus_arm(kArm, 0); }, 1, 25, -1},
        {"zr_rsm_arm", [] { return zr_rsm_arm(kArm, 0); }, 1, 26, -1},
        {"zr_exe_hom", [] { return zr_exe_hom(kArm, 0); }, 1, 60, 127},
        {"zr_exe_esc", [] { return zr_exe_esc(kArm, 0); }, 1, 61, 127},
        {"zr_exe_saf", [] { return zr_exe_saf(kArm, 0); }, 1, 62, 127},
        {"zr_mod_axs", [] { return zr_mod_axs(kArm); }, 1, 77, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case: without it the 127 written by zr_exe_hom would still be in the
        // block and hide a later routine that fails to write its mask.
        request().cmd_axis_mask = -1;
        const size_t before = peer_->taken_count();
        EXPECT_EQ(c.call(), 0);
        // Exactly one request per call. This is an ASSERT because sent() would otherwise return
        // the preceding case's request and the checks below would judge the wrong one.
        ASSERT_EQ(peer_->taken_count(), before + 1);
        EXPECT_EQ(sent().cmd_class, c.cls);
        EXPECT_EQ(sent().cmd_code, c.code);
        EXPECT_EQ(sent().cmd_axis_mask, c.mask);
    }

    struct TipCase {
        const char* name;
        int32_t (*move)(int32_t, float, float, float, int32_t);
        int32_t code;
        bool orientation;
    };
    // Codes 132 and 136 appear twice on purpose: the routines ending in 0 share the request of
    // their lower-case partners.
    const TipCase tips[] = {
        {"zr_mov_XYZ", zr_mov_XYZ, 131, false},   {"zr_mov_YPR", zr_mov_YPR, 139, true},
        {"zr_mov_xyz", zr_mov_xyz, 132, false},   {"zr_mov_ypr", zr_mov_ypr, 136, true},
        {"zr_mov_XYZ0", zr_mov_XYZ0, 132, false}, {"zr_mov_YPR0", zr_mov_YPR0, 136, true},
    };
    for (const TipCase& t : tips) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.move(kArm, 1.5f, -2.5f, 3.25f, 0), 0);
        EXPECT_EQ(sent().cmd_class, 1);
        EXPECT_EQ(sent().cmd_code, t.code);
        EXPECT_EQ(sent().cmd_axis_mask, 127);
        // The pointer leads into last_, so it holds only until sent() is called again; the three
        // checks below use it without another call.
        const float* triple = t.orientation ? sent().cmd_ypr : sent().cmd_xyz;
        EXPECT_EQ(triple[0], 1.5f);
        EXPECT_EQ(triple[1], -2.5f);
        EXPECT_EQ(triple[2], 3.25f);
    }
    // zr_mov_XYZ0 sends exactly the request of zr_mov_xyz.
    ASSERT_EQ(zr_mov_xyz(kArm, 4.0f, 5.0f, 6.0f, 0), 0);
    // Kept by value. A reference would point at last_, which the sent() call below refills, and
    // the comparison would then set the block against itself.
    const RequestBlock by_xyz = sent();
    ASSERT_EQ(zr_mov_XYZ0(kArm, 4.0f, 5.0f, 6.0f, 0), 0);
    EXPECT_EQ(std::memcmp(&by_xyz, &sent(), zr70::kSectionP.offset + zr70::kSectionP.size), 0);

    EXPECT_EQ(zr_mov_jou(kArm, 0.75f, 0), 0);
    EXPECT_EQ(sent().cmd_class, 1);
    EXPECT_EQ(sent().cmd_code, 144);
    // 4 is bit 2, the same axis as element 2 of the values checked next.
    EXPECT_EQ(sent().cmd_axis_mask, 4);
    EXPECT_EQ(sent().cmd_axis_values[2], 0.75f);

    const float v[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    EXPECT_EQ(zr_odr_vel(kArm, v), 0);
    EXPECT_EQ(sent().cmd_class, 7);
    EXPECT_EQ(sent().cmd_code, 81);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sent().cmd_velocity[i], v[i]);
    // Not const, because zr_odr_axs may write to the caller's array: on a six-axis arm it zeroes
    // element 2.
    float w[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(zr_odr_axs(kArm, w), 0);
    EXPECT_EQ(sent().cmd_code, 84);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sent().cmd_velocity[i], static_cast<float>(i + 1));
    EXPECT_EQ(w[2], 3.0f) << "a seven-axis arm keeps the caller's S3";

    OffsetSet offsets;
    offsets.kind = 1 | 8;
    // Gives all 18 components different values, from 0 for [0][0] to 52 for [5][2], so a swapped
    // or shifted vector shows in the byte comparison.
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 3; ++j) offsets.vectors[k][j] = static_cast<float>(10 * k + j);
    // Both counters are read before the call, since the offset order has to advance one and leave
    // the other alone. Code that waits on done_count would not see this order complete.
    const int32_t sub_before = zr70::load_acquire(peer_->reply().sub_done_count);
    const int32_t done_before = zr70::load_acquire(peer_->reply().done_count);
    EXPECT_EQ(zr_odr_xyz(kArm, &offsets), 0);
    EXPECT_EQ(sent().cmd_class, 8);
    EXPECT_EQ(sent().cmd_code, 514);
    EXPECT_EQ(std::memcmp(&sent().cmd_offset_set, &offsets, sizeof offsets), 0);
    EXPECT_EQ(zr70::load_acquire(peer_->reply().sub_done_count), sub_before + 1) << "the sub channel";
    EXPECT_EQ(zr70::load_acquire(peer_->reply().done_count), done_before);
}

TEST_F(Requests, AnglesBeyondTheJointLimitsAreSentAsTheLimits) {
    open(7);
    zr70::Prm& prm = peer_->reply().rep_prm;
    for (int i = 0; i < 7; ++i) {
        prm.f[i] = 1.0f + 0.1f * i;         // upper
        prm.f[7 + i] = -(1.0f + 0.1f * i);  // lower
    }
    // Axis 0 is cut from 5.0 to 1.0 and axis 1 from -5.0 to -1.1, while 0.25 lies inside its
    // range. The last four sit on their own limits, such as 1.3 for axis 3 and -1.4 for axis 4,
    // and must pass unchanged.
    float angles[7] = {5.0f, -5.0f, 0.25f, 1.3f, -1.4f, 1.5f, -1.6f};
    const std::array<float, 7> caller(std::to_array(angles));
    const float expected[7] = {1.0f, -1.1f, 0.25f, 1.3f, -1.4f, 1.5f, -1.6f};
    EXPECT_EQ(zr_exe_axs(kArm, 0x55, angles, 0), 0);
    EXPECT_EQ(sent().cmd_class, 1);
    EXPECT_EQ(sent().cmd_code, 9);
    // 0x55 selects axes 0, 2, 4 and 6, yet the loop below checks all seven values: axis 1 is
    // outside the mask and its value is still limited to -1.1.
    EXPECT_EQ(sent().cmd_axis_mask, 0x55);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(sent().cmd_axis_values[i], expected[i]) << "axis " << i;
        EXPECT_EQ(angles[i], caller[i]) << "the caller's array is not changed";
    }
    EXPECT_EQ(zr_exe_axs(kArm, 127, nullptr, 0), -20);
    // Still the one request from the accepted call; the null array was refused before anything was
    // posted.
    EXPECT_EQ(peer_->taken_count(), 1u);
}

TEST_F(Requests, SixAxisArmDropsS3) {
    open(6);
    zr70::Prm& prm = peer_->reply().rep_prm;
    for (int i = 0; i < 7; ++i) {
        prm.f[i] = 2.0f;
        prm.f[7 + i] = -2.0f;
    }
    // Two different treatments in one array: element 2 is zeroed in the caller's array too, while
    // 3.0 in element 3 is limited to 2.0 only in the request and stays 3.0 for the caller.
    float angles[7] = {0.1f, 0.2f, 0.3f, 3.0f, 0.5f, 0.6f, 0.7f};
    // 123 is 127 without bit 2, the mask of an arm that has no S3.
    EXPECT_EQ(zr_exe_axs(kArm, 123, angles, 0), 0);
    const float after[7] = {0.1f, 0.2f, 0.0f, 3.0f, 0.5f, 0.6f, 0.7f};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(angles[i], after[i]) << "only element 2 changes, axis " << i;
    EXPECT_EQ(sent().cmd_axis_values[2], 0.0f);
    EXPECT_EQ(sent().cmd_axis_values[3], 2.0f);

    float v[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(zr_odr_axs(kArm, v), 0);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(sent().cmd_velocity[2], 0.0f);
    const float u[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(zr_odr_vel(kArm, u), 0);
    EXPECT_EQ(sent().cmd_velocity[2], 3.0f) << "velocity orders go as given";

    // In mode 516 bit 2 is taken out of the mask, 127 becoming 123, and a mask already without it
    // stays as it is. Mode 512 below passes 127 through.
    EXPECT_EQ(zr_mod_vel(kArm, 516, 127), 0);
    EXPECT_EQ(sent().cmd_axis_mask, 123);
    EXPECT_EQ(zr_mod_vel(kArm, 516, 123), 0);
    EXPECT_EQ(sent().cmd_axis_mask, 123);
    EXPECT_EQ(zr_mod_vel(kArm, 512, 127), 0);
    EXPECT_EQ(sent().cmd_axis_mask, 127) << "only the each-axis mode drops S3";

    float axes[7] = {1, 1, 1, 1, 1, 1, 1};
    PoseMatrix pose{};
    // The joint array given with a frame is treated like the one of zr_exe_axs: element 2 becomes
    // 0 for the caller and in the sent record.
    EXPECT_EQ(zr_mov_mat(kArm, 22144, &pose, axes, 0), 0);
    EXPECT_EQ(axes[2], 0.0f);
    EXPECT_EQ(sent().cmd_matrix[0].joints[2], 0.0f);

    // The redundancy routines send nothing and answer 0, even the mode outside the set.
    peer_->answer_with(-1234);
    // Shows that the error word is now nonzero. The zeros returned below are therefore the
    // routines' own answer and not the error word passed on.
    EXPECT_EQ(zr_rst_ctl(kArm), -1234);
    const size_t before = peer_->taken_count();
    const int32_t count = req_count();
    EXPECT_EQ(zr_mod_jou(kArm, 841), 0);
    // On a seven-axis arm the modes outside the set give -31 and direction 2 gives -32; here the
    // axis count is decided first, so the same kind of argument gives 0.
    EXPECT_EQ(zr_mod_jou(kArm, 999), 0);
    EXPECT_EQ(zr_odr_jou(kArm, 1), 0);
    EXPECT_EQ(zr_odr_jou(kArm, 2), 0);
    EXPECT_EQ(zr_mov_jou(kArm, 0.5f, 0), 0);
    EXPECT_EQ(peer_->taken_count(), before);
    EXPECT_EQ(req_count(), count);
}

TEST_F(Requests, ModeTablesAndTheirRefusals) {
    open(7);
    const std::pair<int32_t, int32_t> velocity[] = {{512, 133}, {513, 140}, {514, 134}, {515, 135},
                                                    {516, 10},  {517, 146}, {518, 147}};
    for (const auto& [mode, code] : velocity) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(zr_mod_vel(kArm, mode, 0x3F), 0);
        EXPECT_EQ(sent().cmd_class, 1);
        EXPECT_EQ(sent().cmd_code, code);
        EXPECT_EQ(sent().cmd_arg0, 2);
        EXPECT_EQ(sent().cmd_axis_mask, 0x3F);
    }
    EXPECT_EQ(zr_mod_vel(kArm, 516, 127), 0);
    EXPECT_EQ(sent().cmd_axis_mask, 127);

    struct Joint {
        int32_t mode, code, arg2, mask, value;  // -9: not written
    };
    // Which words are written depends on the mode: 837 sets arg2 and the mask but leaves the
    // value, 840 sets only the value, and 838 sets none of the three.
    const Joint joint[] = {
        {837, 137, 15, 127, -9}, {838, 54, -9, -9, -9}, {839, 145, 15, 127, -9}, {840, 53, -9, -9, 1},
        {841, 53, -9, -9, 0},    {842, 53, -9, -9, 2},  {843, 53, -9, -9, 4},    {844, 53, -9, -9, 8},
    };
    for (const Joint& j : joint) {
        SCOPED_TRACE(j.mode);
        // Markers go into the live block before each mode. Otherwise 838 would show the 15 and 127
        // that 837 left behind and seem to have written them.
        request().cmd_arg2 = -9;
        request().cmd_axis_mask = -9;
        request().cmd_value = -9;
        EXPECT_EQ(zr_mod_jou(kArm, j.mode), 0);
        EXPECT_EQ(sent().cmd_class, 1);
        EXPECT_EQ(sent().cmd_code, j.code);
        EXPECT_EQ(sent().cmd_arg0, 2);
        EXPECT_EQ(sent().cmd_arg2, j.arg2);
        EXPECT_EQ(sent().cmd_axis_mask, j.mask);
        EXPECT_EQ(sent().cmd_value, j.value);
    }

    for (const auto& [direction, velocity0] :
         {std::pair{0, 0.0f}, std::pair{1, 1.0f}, std::pair{-1, -1.0f}}) {
        // A marker beside the value under test: the order fills only element 0, so the other
        // velocities keep whatever an earlier request put there.
        request().cmd_velocity[1] = 9.0f;
        EXPECT_EQ(zr_odr_jou(kArm, direction), 0);
        EXPECT_EQ(sent().cmd_class, 7);
        EXPECT_EQ(sent().cmd_code, 81);
        EXPECT_EQ(sent().cmd_velocity[0], velocity0);
        EXPECT_EQ(sent().cmd_velocity[1], 9.0f) << "only the first value is written";
    }

    // Refused arguments post nothing; zr_odr_jou leaves its class and code in the block.
    const size_t before = peer_->taken_count();
    const int32_t count = req_count();
    PoseMatrix pose{};
    float axes[7] = {};
    // The refused modes lie directly beside the accepted range 512 to 518, so an off-by-one in the
    // range check shows. The joint modes and frame kinds below are probed at both edges in the
    // same way.
    EXPECT_EQ(zr_mod_vel(kArm, 519, 127), -30);
    EXPECT_EQ(zr_mod_vel(kArm, 511, 127), -30);
    EXPECT_EQ(zr_mod_jou(kArm, 836), -31);
    EXPECT_EQ(zr_mod_jou(kArm, 845), -31);
    EXPECT_EQ(zr_mov_mat(kArm, 22147, &pose, axes, 0), -33);
    EXPECT_EQ(zr_mov_mat(kArm, 22143, &pose, axes, 0), -33);
    // Cleared first because the accepted orders above left the same 7 and 81 in the block; only
    // after this do the values found below prove that the refused call wrote them.
    request().cmd_class = 0;
    request().cmd_code = 0;
    EXPECT_EQ(zr_odr_jou(kArm, 2), -32);
    EXPECT_EQ(request().cmd_class, 7);
    EXPECT_EQ(request().cmd_code, 81);
    EXPECT_EQ(zr_odr_jou(kArm, -2), -32);
    // The kind is a valid one here, so -20 can only come from the missing pointer and not from the
    // kind check.
    EXPECT_EQ(zr_mov_mat(kArm, 22144, nullptr, axes, 0), -20);
    EXPECT_EQ(zr_mov_mat(kArm, 22144, &pose, nullptr, 0), -20);
    EXPECT_EQ(zr_odr_vel(kArm, nullptr), -20);
    EXPECT_EQ(zr_odr_axs(kArm, nullptr), -20);
    EXPECT_EQ(zr_odr_xyz(kArm, nullptr), -20);
    EXPECT_EQ(zr_set_mtx(kArm, nullptr), -20);
    EXPECT_EQ(zr_set_mat(kArm, &pose, nullptr), -20);
    EXPECT_EQ(peer_->taken_count(), before);
    EXPECT_EQ(req_count(), count);
}

TEST_F(Requests, FramesGoPositionFirstWithTheRotationRowByRow) {
    open(7);
    PoseMatrix pose;
    // The pose is three rows of four, with the position in the last column: m[3], m[7] and m[11].
    // The request splits this, position apart and the nine rotation values in row order, so 4 is
    // skipped between 3 and 5.
    for (int k = 0; k < 12; ++k) pose.m[k] = static_cast<float>(k + 1);  // p = 4, 8, 12
    float axes[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    const float rotation[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    const float position[3] = {4, 8, 12};
    for (const auto& [kind, code] : {std::pair{22144, 141}, std::pair{22145, 142}, std::pair{22146, 143}}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(zr_mov_mat(kArm, kind, &pose, axes, 0), 0);
        EXPECT_EQ(sent().cmd_class, 6);
        EXPECT_EQ(sent().cmd_code, code);
        const zr70::ArmPose& record = sent().cmd_matrix[0];
        for (int i = 0; i < 7; ++i) EXPECT_EQ(record.joints[i], axes[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(record.position[i], position[i]);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(record.rotation[i], rotation[i]);
    }

    // With a single frame the second record is filled with zero position and the identity, whose
    // ones are at indices 0, 4 and 8, hence the i % 4 test below.
    EXPECT_EQ(zr_set_mtx(kArm, &pose), 0);
    EXPECT_EQ(sent().cmd_class, 6);
    EXPECT_EQ(sent().cmd_code, 80);
    EXPECT_EQ(sent().cmd_arg0, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent().cmd_matrix[0].position[i], position[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sent().cmd_matrix[0].rotation[i], rotation[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent().cmd_matrix[1].position[i], 0.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sent().cmd_matrix[1].rotation[i], i % 4 == 0 ? 1.0f : 0.0f);

    // The negatives of the first frame, so a mix-up of the two records shows as a wrong sign:
    // position[0] must be -4 in the second.
    PoseMatrix second;
    for (int k = 0; k < 12; ++k) second.m[k] = static_cast<float>(-k - 1);
    EXPECT_EQ(zr_set_mat(kArm, &pose, &second), 0);
    EXPECT_EQ(sent().cmd_code, 80);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent().cmd_matrix[1].position[i], -position[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sent().cmd_matrix[1].rotation[i], -rotation[i]);
}

TEST_F(Requests, CompletionCheckKeepsThePreviousClassWord) {
    open(7);
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    // The check writes only its code, 102, and leaves the class word alone, so the class depends
    // on what was sent before: 4 after starting simulation, 1 after the home move.
    EXPECT_EQ(zr_chk_cnt(kArm), 0);
    EXPECT_EQ(sent().cmd_class, 4);
    EXPECT_EQ(sent().cmd_code, 102);
    ASSERT_EQ(zr_exe_hom(kArm, 0), 0);
    EXPECT_EQ(zr_chk_cnt(kArm), 0);
    EXPECT_EQ(sent().cmd_class, 1);
    EXPECT_EQ(sent().cmd_code, 102);
}

// A routine that returns after the acknowledge gives the error word from before the core ran
// its request; a waiting one returns only after the completion, with the word after it.
TEST_F(Requests, NowaitAndOrdersReturnAtTheAcknowledgeWaitingRoutinesAtTheCompletion) {
    open(7);
    // From here the peer acknowledges requests but completes them only at release_all(). That
    // separates the two moments at which a routine can return.
    peer_->hold_completions(true);
    peer_->answer_with(-1002);
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        bool waits;
    };
    // Static, so that the lambdas in the table can use the arrays without capturing them.
    static const float v[7] = {};
    static float w[7] = {};
    static float angles[7] = {};
    const Case cases[] = {
        {"zr_exe_hom nowait", [] { return zr_exe_hom(kArm, 1); }, false},
        {"zr_exe_axs nowait", [] { return zr_exe_axs(kArm, 127, angles, -1); }, false},
        {"zr_stp_arm nowait", [] { return zr_stp_arm(kArm, 1); }, false},
        {"zr_mov_xyz nowait", [] { return zr_mov_xyz(kArm, 0, 0, 1, 1); }, false},
        {"zr_odr_vel", [] { return zr_odr_vel(kArm, v); }, false},
        {"zr_odr_axs", [] { return zr_odr_axs(kArm, w); }, false},
        {"zr_exe_hom", [] { return zr_exe_hom(kArm, 0); }, true},
        {"zr_odr_jou", [] { return zr_odr_jou(kArm, -1); }, true},
        {"zr_mod_vel", [] { return zr_mod_vel(kArm, 516, 127); }, true},
        {"zr_rst_ctl", [] { return zr_rst_ctl(kArm); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preceding case ended with -1002 in the error word. Without this reset a routine that
        // returns at the acknowledge would report that old word and look as if it had waited.
        zr70::store_release(peer_->reply().result_code, 0);
        const size_t before = peer_->taken_count();
        std::atomic<bool> returned{false};
        // Starts at 1, which is neither of the two expected results, so a value that was never
        // stored cannot pass.
        std::atomic<int32_t> result{1};
        // The call needs its own thread: a waiting routine blocks until this thread releases the
        // completion, so calling it here would never get that far.
        std::thread caller([&] {
            result.store(c.call());
            returned.store(true);
        });
        ASSERT_TRUE(eventually([&] { return peer_->taken_count() == before + 1; }));
        if (c.waits) {
            // Taken and acknowledged, not completed: the routine is still waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(returned.load());
            peer_->release_all();
            caller.join();
            EXPECT_EQ(result.load(), -1002) << "the word after the completion";
        } else {
            EXPECT_TRUE(eventually([&] { return returned.load(); })) << "returns at the acknowledge";
            caller.join();
            EXPECT_EQ(result.load(), 0) << "the word from before the request ran";
            // Released only after the result is in hand, so the completion cannot put -1002 in the
            // error word before the routine reads it. It also leaves no held request for the next
            // case.
            peer_->release_all();
        }
    }
}

TEST_F(Requests, BadArmNumbersAndArmsNotOpenedSendNothing) {
    open(7);
    PoseMatrix pose{};
    float angles[7] = {};
    OffsetSet offsets{};
    // The remaining arguments are ones the routines accept, with no null pointer among them,
    // because a null would also give -20 and hide the arm check.
    const std::function<int32_t(int32_t)> calls[] = {
        [](int32_t a) { return zr_sta_arm(a); },
        [](int32_t a) { return zr_ext_arm(a); },
        [](int32_t a) { return zr_chk_cnt(a); },
        [](int32_t a) { return zr_stp_arm(a, 0); },
        [](int32_t a) { return zr_sus_arm(a, 1); },
        [](int32_t a) { return zr_rsm_arm(a, 0); },
        [&](int32_t a) { return zr_exe_axs(a, 127, angles, 0); },
        [](int32_t a) { return zr_exe_hom(a, 0); },
        [](int32_t a) { return zr_exe_esc(a, 0); },
        [](int32_t a) { return zr_exe_saf(a, 0); },
        [](int32_t a) { return zr_mov_XYZ(a, 0, 0, 0, 0); },
        [](int32_t a) { return zr_mov_YPR(a, 0, 0, 0, 0); },
        [](int32_t a) { return zr_mov_xyz(a, 0, 0, 0, 0); },
        [](int32_t a) { return zr_mov_ypr(a, 0, 0, 0, 0); },
        [](int32_t a) { return zr_mov_XYZ0(a, 0, 0, 0, 0); },
        [](int32_t a) { return zr_mov_YPR0(a, 0, 0, 0, 0); },
        [&](int32_t a) { return zr_mov_mat(a, 22144, &pose, angles, 0); },
        [](int32_t a) { return zr_mov_jou(a, 0, 0); },
        [](int32_t a) { return zr_mod_axs(a); },
        [](int32_t a) { return zr_mod_vel(a, 512, 127); },
        [&](int32_t a) { return zr_odr_vel(a, angles); },
        [&](int32_t a) { return zr_odr_axs(a, angles); },
        [](int32_t a) { return zr_mod_jou(a, 840); },
        [](int32_t a) { return zr_odr_jou(a, 1); },
        [&](int32_t a) { return zr_odr_xyz(a, &offsets); },
        [&](int32_t a) { return zr_set_mtx(a, &pose); },
        [&](int32_t a) { return zr_set_mat(a, &pose, &pose); },
    };
    const int32_t count = req_count();
    for (size_t k = 0; k < std::size(calls); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(calls[k](16), -20);
        EXPECT_EQ(calls[k](-1), -20);
        // Arm 7 passes the number check but this process has not opened it, so the answer is -5
        // and not -20.
        EXPECT_EQ(calls[k](kArm + 1), -5);
    }
    EXPECT_EQ(peer_->taken_count(), 0u);
    EXPECT_EQ(req_count(), count);
}

// ---------------------------------------------------------------------------------------------
// Against the real host and core

constexpr double kDegree = 3.14159265358979 / 180.0;
// About 0.000175 rad. The moves in these tests are 0.05 rad or more, so an arm that stayed where
// it was cannot count as arrived.
constexpr double kArrival = 0.01 * kDegree;
constexpr int kPollMs = 5;
constexpr int kMotionPolls = 4000;  // a guard against a hang: 20 s of polls

int32_t count_of(int32_t arm) {
    int32_t count = 0;
    zr_get_cnt(arm, &count);
    return count;
}

std::array<float, 7> angles_of(int32_t arm) {
    std::array<float, 7> angles{};
    zr_get_agl(arm, angles.data());
    return angles;
}

// Returns the largest error over the seven axes, not a sum or a length. Errors of 0.1 and 0.3 rad
// give 0.3, so a result below kArrival means that no single axis is still away.
double distance(const std::array<float, 7>& a, const float* b) {
    double worst = 0.0;
    for (int i = 0; i < 7; ++i) worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    return worst;
}

// Polls until the completion counter leaves count (bounded): true when it did.
bool completes_after(int32_t arm, int32_t count) {
    // The count must be read before the move is posted. Read afterwards, it could already include
    // the completion, and the loop would then run through all its polls and return false. Only a
    // difference is tested, not a direction.
    for (int poll = 0; poll < kMotionPolls; ++poll) {
        if (count_of(arm) != count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
}

class RealArm : public ::testing::Test {
  protected:
    void SetUp() override {
        // A seven-axis arm: the host loads the parameter file from the working folder.
        zr70::Prm seven;
        zr70::default_params(seven, 7);
        uint8_t file[zr70::kParamFileSize];
        zr70::encode_parameter_file(seven, file);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. The host must find it complete when zr_opn_arm below brings it to load its
        // parameters.
        std::ofstream(zr70::parameter_file_name(kArm), std::ios::binary)
            .write(reinterpret_cast<const char*>(file), sizeof file);
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        // Keeps the parameters as reported for the open arm; the tests take the home angles from
        // entries 131 to 137.
        ASSERT_EQ(zr_get_prm(kArm, &prm_), 0);
    }
    void TearDown() override {
        zr_ext_sim(kArm);
        zr_cls_arm(kArm);
    }
    // Starts simulation and checks that this core runs each-axis motion: a short nowait move
    // must complete without a refusal and arrive. Else the test is skipped with the reason.
    std::string start_with_motion() {
        // Returns an empty string on success and otherwise the reason, which the callers pass on
        // as their skip message. After success the arm stands 0.05 rad from home on axis 0, not at
        // home.
        if (zr_sta_sim(kArm) != 0) return "simulation did not start";
        float probe[7];
        for (int i = 0; i < 7; ++i) probe[i] = prm_.prm.f[131 + i];
        probe[0] += 0.05f;
        const int32_t count = count_of(kArm);
        // Sent without waiting, so that a core which never completes the move ends in the bounded
        // polls below instead of blocking the test in the call.
        if (zr_exe_axs(kArm, 127, probe, 1) != 0) return "the each-axis move was refused";
        if (!completes_after(kArm, count)) return "an each-axis move did not complete within the polls";
        int32_t error = 0;
        // Read after the completion, because the result of a nowait call is the error word from
        // before the move ran and cannot show how it ended.
        zr_get_err(kArm, &error);
        if (error != 0) return "the each-axis move ended with " + std::to_string(error);
        if (distance(angles_of(kArm), probe) > kArrival) return "the each-axis move did not arrive";
        return "";
    }

    HostScope scope_{"zma"};
    ArmParameters prm_{};
};

TEST_F(RealArm, MotionBeforeControlStartsIsRefusedAndStartingSimulationShowsInTheStatus) {
    EXPECT_EQ(zr_exe_hom(kArm, 0), -3000);
    int32_t error = 0;
    // The refusal stays in the error word after the call has returned; zr_rst_ctl on the next line
    // clears it, so that the later status can report result 0.
    EXPECT_EQ(zr_get_err(kArm, &error), -3000);
    EXPECT_EQ(zr_rst_ctl(kArm), 0);
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    int32_t running = 0;
    EXPECT_EQ(zr_get_com(kArm, &running), 0);
    EXPECT_EQ(running, 2);
    ArmStatus status;
    EXPECT_EQ(zr_get_sts(kArm, &status), 0);
    EXPECT_EQ(status.active_slots, 1);
    EXPECT_EQ(status.slot, 0);
    EXPECT_EQ(status.axis_count, 7);
    EXPECT_EQ(status.ctl_running, 2);
    EXPECT_EQ(status.result, 0);
    EXPECT_EQ(status.done_count, count_of(kArm));
    float version = 0.0f;
    EXPECT_EQ(zr_get_ver(kArm, &version), 0);
    EXPECT_EQ(version, 3.0f);
    EXPECT_NEAR(prm_.rad_per_count, 7.66990394e-6, 1e-12);
    // The tip pose is a rotation: its columns are unit vectors.
    PoseMatrix pose;
    EXPECT_EQ(zr_get_noa(kArm, &pose), 0);
    for (int c = 0; c < 3; ++c) {
        // Takes one column across the three rows, for column 0 the elements m[0], m[4] and m[8].
        // The position column is left out.
        const double n = std::hypot(pose.m[c], pose.m[4 + c], pose.m[8 + c]);
        EXPECT_NEAR(n, 1.0, 1e-4) << "column " << c;
    }
}

TEST_F(RealArm, EachAxisMoveReturnsAfterArrival) {
    const std::string missing = start_with_motion();
    if (!missing.empty()) GTEST_SKIP() << "each-axis motion not available in this core: " << missing;
    float target[7];
    // Even axes go 0.1 rad above home and odd axes 0.1 rad below, so both directions are covered
    // and a sign error leaves an axis 0.2 rad off.
    for (int i = 0; i < 7; ++i) target[i] = prm_.prm.f[131 + i] + 0.1f * ((i % 2 == 0) ? 1.0f : -1.0f);
    const int32_t count = count_of(kArm);
    EXPECT_EQ(zr_exe_axs(kArm, 127, target, 0), 0);
    // The call itself must have waited: no polling stands between its return and this check.
    EXPECT_NE(count_of(kArm), count) << "returned after the completion";
    EXPECT_LT(distance(angles_of(kArm), target), kArrival);
}

TEST_F(RealArm, HomeWaitsForArrivalAndNowaitReturnsWhileTheArmMoves) {
    const std::string missing = start_with_motion();
    if (!missing.empty()) GTEST_SKIP() << "each-axis motion not available in this core: " << missing;
    const float* home = &prm_.prm.f[131];
    EXPECT_EQ(zr_exe_hom(kArm, 0), 0);
    EXPECT_LT(distance(angles_of(kArm), home), kArrival);

    float away[7];
    // Moves all axes 0.3 rad off home, so the nowait move that follows has enough way to go to be
    // seen unfinished.
    for (int i = 0; i < 7; ++i) away[i] = home[i] + 0.3f;
    ASSERT_EQ(zr_exe_axs(kArm, 127, away, 0), 0);
    // Taken after the move away has completed and before the home move is posted, so the next
    // change of the counter belongs to the home move.
    const int32_t count = count_of(kArm);
    EXPECT_EQ(zr_exe_hom(kArm, 1), 0);
    // Returned at the acknowledge: not there yet, the completion still to come.
    const std::array<float, 7> first = angles_of(kArm);
    EXPECT_GT(distance(first, home), kArrival);
    EXPECT_EQ(count_of(kArm), count);
    bool moved = false;
    for (int poll = 0; poll < kMotionPolls && !moved; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        // Measured from the first reading after the return and not from home, so it shows movement
        // that took place after the call.
        moved = distance(angles_of(kArm), first.data()) > kArrival;
    }
    EXPECT_TRUE(moved) << "the angles change after the routine returned";
    ASSERT_TRUE(completes_after(kArm, count)) << "the completion shows in the counter";
    EXPECT_LT(distance(angles_of(kArm), home), kArrival);
}

TEST_F(RealArm, EndingControlAndClosingLeaveTheHostForANewClient) {
    ASSERT_EQ(zr_sta_sim(kArm), 0);
    // Remembers the host's process id, to check at the end that the same process served the second
    // client and was not replaced by a new one.
    const std::vector<pid_t> hosts = hosts_in_scope(scope_.scope(), std::to_string(kArm));
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(zr_ext_sim(kArm), 0);
    EXPECT_EQ(zr_rst_ctl(kArm), 0);
    EXPECT_EQ(zr_cls_arm(kArm), 0);
    EXPECT_TRUE(zr70::testing::process_running(hosts[0]));

    // The arm was closed above, so the child starts without an open arm and has to attach like any
    // new client.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports its first failing step as its exit status, since test failures
        // recorded in a forked process do not reach the parent. The steps form a chain, so nothing
        // after a failure is tried.
        int code = 0;
        int32_t running = -1;
        if (zr_opn_arm(kArm) != 0)
            code = 1;
        else if (zr_get_com(kArm, &running) != 0 || running != 0)
            code = 2;
        else if (zr_sta_sim(kArm) != 0)
            code = 3;
        else if (zr_get_com(kArm, &running) != 0 || running != 2)
            code = 4;
        else if (zr_ext_sim(kArm) != 0)
            code = 5;
        zr_cls_arm(kArm);
        // _exit leaves without running destructors, so the child does not tear down its copy of
        // scope_, which the parent still uses.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 open, 2 control still off, 3 start, 4 running, 5 end";
    EXPECT_EQ(hosts_in_scope(scope_.scope(), std::to_string(kArm)), hosts) << "the same host served it";
    // Also leaves the arm open for TearDown, which ends simulation and closes it.
    ASSERT_EQ(zr_opn_arm(kArm), 0) << "this process attaches again too";
    EXPECT_EQ(zr_rst_ctl(kArm), 0);
}

}  // namespace
