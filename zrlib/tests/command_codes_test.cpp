// Each library routine against the core's named command codes: the class and code the routine
// writes into its request, taken from a stand-in peer, are the ones its row names (a routine that
// sends another code, or a kind table that maps to the wrong one, fails its row); the playback
// segment types are the interpolation kinds of the teaching points.
#include "core/model/command_codes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "core/model/records.hpp"
#include "zrlib/tests/file_test_support.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/standin_peer.hpp"
#include "zrlib/zrlib.h"

namespace {

using namespace zr70;
using zr70::testing::HostScope;
using zr70::testing::StandinPeer;

// Calls library routines one after another on an arm served by an in-process StandinPeer, then
// reads back from the peer which class and code each routine put in its request. The fixture
// starts the peer before it opens the arm, and closes the arm before it drops the peer. Two
// helpers turn a call into a Sent pair: sent_by for routines that succeed with exactly one
// request, first_sent_by for file routines that may send several or fail. Tables of rows pair the
// expected constants with a lambda, and a loop runs them in order on the same open arm. A separate
// test compares constants only and needs no peer.
constexpr int32_t kArm = 7;

// The pair is checked as a whole because a code alone doesn't identify a command: the rows below
// spread their codes over several classes, and a right code under a wrong class must fail too.
struct Sent {
    int32_t cmd_class, cmd_code;
};

// GoogleTest builds a new fixture object for each TEST_F, so each table test begins with its own
// peer and a newly opened arm. Within one test, though, all rows share that arm, and whatever an
// earlier row changed stays in place for the later ones.
class CommandCodes : public ::testing::Test {
  protected:
    // The peer has to be up before zr_opn_arm, which must return 0. Both checks are fatal: if one
    // fails, GoogleTest skips the test body, so no row runs against an arm that did not open.
    void SetUp() override {
        // The peer is made here and not in a member initializer, so that a failed start can be
        // reported through ok() as a test failure.
        peer_ = std::make_unique<StandinPeer>(kArm, 7);
        ASSERT_TRUE(peer_->ok());
        ASSERT_EQ(zr_opn_arm(kArm), 0);
    }
    // Undoes SetUp in reverse order, so the arm is closed while its peer still exists. GoogleTest
    // also runs this after a fatal failure in SetUp, so zr_cls_arm can be reached for an arm that
    // was never opened; its result is not checked.
    void TearDown() override {
        zr_cls_arm(kArm);
        peer_.reset();
    }
    // The class and code of the one request the call sends.
    Sent sent_by(const std::function<int32_t()>& call) {
        // The count is taken first because the peer keeps counting over the whole test. Requests
        // from opening the arm or from earlier rows are thus left out of the comparison.
        const size_t before = peer_->taken_count();
        // The checks in this helper are EXPECT and not ASSERT because GoogleTest allows the fatal
        // kind only in functions that return void. After a failure the helper goes on and still
        // returns a pair.
        EXPECT_EQ(call(), 0);
        // Exactly one more is required. Only then is the peer's last request known to be the first
        // and sole request of this call; a routine that sends a second one needs first_sent_by.
        EXPECT_EQ(peer_->taken_count(), before + 1);
        const RequestBlock r = peer_->last().request;
        return {r.cmd_class, r.cmd_code};
    }
    // The class and code of the first request of a call that sends several, or that gives up
    // after the first because the stand-in's answers make up no transfer.
    Sent first_sent_by(const std::function<int32_t()>& call) {
        // This count doubles as an index: with 3 requests taken before the call, the call's own
        // first request is entry 3 of the list, however many follow it.
        const size_t before = peer_->taken_count();
        call();
        const std::vector<StandinPeer::Taken> taken = peer_->taken();
        EXPECT_GT(taken.size(), before);
        // EXPECT_GT records the failure but does not leave the function. Without this return, a
        // call that sent nothing would make the next line read past the end of the vector.
        if (taken.size() <= before) return {-1, -1};
        return {taken[before].request.cmd_class, taken[before].request.cmd_code};
    }
    // Returns the path as a string by value. A caller that passes file("x").c_str() straight into
    // a routine is fine, since the temporary lives until the end of that full expression; keeping
    // the pointer for longer would leave it dangling.
    std::string file(const char* name) const { return (scope_.folder() / name).string(); }

    // Declared ahead of peer_, so it is constructed first and destroyed last: the scope is in
    // place for the peer's whole life. Swapping the two members would change that order.
    HostScope scope_{"zcc"};
    std::unique_ptr<StandinPeer> peer_;
};

// Each row's routine must return 0, send one request, and carry the named class and code.
// Arguments are therefore chosen to be accepted by the routine, not to be meaningful motions. A
// new routine that sends a single request needs just one more row here.
TEST_F(CommandCodes, EachNamedCodeIsWhatItsRoutineSends) {
    // These locals are captured by reference in the rows, so they must be declared before the
    // table and outlive the loop that runs it. Routines that fill an output, such as zr_get_prj
    // with reply_text, write into them, and later rows see the change.
    float angles[7] = {};
    float values[7] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    // Laid out as three rows of four, this is an identity rotation with a zero last column.
    float pose[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Serves zr_set_cub as both corners and zr_cub_len as the side lengths; only the code that is
    // sent matters, so a cube without extent will do.
    float corner[3] = {1, 2, 3};
    int32_t ints[3] = {1, 0, 0};
    int32_t key = 0;
    // Used as input by several rows, among them the driver, comment and cube rows. The array is
    // larger than the literal, and the language sets the remaining bytes to zero, so the text is
    // terminated.
    char text[300] = "text";
    char reply_text[300] = {};
    ::PoseMatrix matrix{};
    // Entries 0, 5 and 10 are the diagonal when a row has four entries, which gives an identity
    // rotation and no translation. The value-initialised matrix alone would have an all-zero
    // rotation.
    matrix.m[0] = matrix.m[5] = matrix.m[10] = 1.0f;
    ::OffsetSet offsets{};
    ::JumpRecord jump{};
    ::TeachingPoint point{};
    ::CubeInfo cube{};
    const unsigned char bits[4] = {};
    const int32_t word = 0;

    // The expected values are written out as constants and never derived from the call, so a wrong
    // mapping inside a routine cannot also shift what is expected of it.
    struct Row {
        const char* name;
        int32_t cmd_class;
        int32_t code;
        // std::function gives lambdas with different captures one common type, so they fit in one
        // array. Building the table sends nothing; a request goes out only when the loop invokes
        // the member.
        std::function<int32_t()> call;
    };
    // Routines that choose their code from an argument get one row per tested value, as with
    // zr_add_pnt, whose kinds 0x7100 to 0x7113 fill twenty rows. A kind has meaning only together
    // with its routine: 0x7100 must give kCmdGoFirstPoint through zr_chg_pnt but kCmdCpRecordAfter
    // through zr_add_pnt, and 0x7304 gives kCmdPointJointAccuracy through zr_set_pnt but
    // kCmdPointId through zr_set_idn. Lambdas with empty brackets can still use kArm, because it
    // is a namespace constant and needs no capture.
    const Row rows[] = {
        // Control start and end, stop, suspend and resume.
        {"kCmdStartMachine", kClassControl, kCmdStartMachine, [] { return zr_sta_arm(kArm); }},
        {"kCmdEndMachine", kClassControl, kCmdEndMachine, [] { return zr_ext_arm(kArm); }},
        {"kCmdStartSimulation", kClassControl, kCmdStartSimulation, [] { return zr_sta_sim(kArm); }},
        {"kCmdEndSimulation", kClassControl, kCmdEndSimulation, [] { return zr_ext_sim(kArm); }},
        {"kCmdDriverInit", kClassControl, kCmdDriverInit, [&] { return zr_ini_drv(kArm, text, reply_text); }},
        {"kCmdStop", kClassMotion, kCmdStop, [] { return zr_stp_arm(kArm, 0); }},
        {"kCmdSuspend", kClassMotion, kCmdSuspend, [] { return zr_sus_arm(kArm, 0); }},
        {"kCmdResume", kClassMotion, kCmdResume, [] { return zr_rsm_arm(kArm, 0); }},
        // Motions and motion modes.
        {"kCmdEachAxis", kClassMotion, kCmdEachAxis, [&] { return zr_exe_axs(kArm, 127, angles, 0); }},
        {"kCmdTimedJointMove", kClassMotion, kCmdTimedJointMove,
         [&] { return zr_exe_edr(kArm, 127, values, 0); }},
        {"kCmdWeightCompensation", kClassMotion, kCmdWeightCompensation,
         [] { return zr_wet_ded(kArm, 127); }},
        {"kCmdDirectOn", kClassMotion, kCmdDirectOn, [] { return zr_mod_dir(kArm, 1); }},
        {"kCmdDirectOff", kClassMotion, kCmdDirectOff, [] { return zr_mod_dir(kArm, 0); }},
        {"kCmdMoveToPoint", kClassMotion, kCmdMoveToPoint, [] { return zr_mov_pnt(kArm, 0); }},
        {"kCmdAxisMoveToPoint", kClassMotion, kCmdAxisMoveToPoint, [] { return zr_axs_pnt(kArm, 0); }},
        {"kCmdAmplifier", kClassMotion, kCmdAmplifier, [] { return zr_get_amp(kArm); }},
        {"kCmdHome", kClassMotion, kCmdHome, [] { return zr_exe_hom(kArm, 0); }},
        {"kCmdEscape", kClassMotion, kCmdEscape, [] { return zr_exe_esc(kArm, 0); }},
        {"kCmdSafety", kClassMotion, kCmdSafety, [] { return zr_exe_saf(kArm, 0); }},
        {"kCmdEachAxisMode", kClassMotion, kCmdEachAxisMode, [] { return zr_mod_axs(kArm); }},
        {"kCmdBasePosition", kClassMotion, kCmdBasePosition, [] { return zr_mov_XYZ(kArm, 0, 0, 0, 0); }},
        {"kCmdToolPosition", kClassMotion, kCmdToolPosition, [] { return zr_mov_xyz(kArm, 0, 0, 0, 0); }},
        {"kCmdToolOrientation", kClassMotion, kCmdToolOrientation,
         [] { return zr_mov_ypr(kArm, 0, 0, 0, 0); }},
        {"kCmdBaseOrientation", kClassMotion, kCmdBaseOrientation,
         [] { return zr_mov_YPR(kArm, 0, 0, 0, 0); }},
        {"kCmdRedundancyMove", kClassMotion, kCmdRedundancyMove, [] { return zr_mov_jou(kArm, 0, 0); }},
        {"kCmdEachAxisVelocity", kClassMotion, kCmdEachAxisVelocity,
         [] { return zr_mod_vel(kArm, ZR_VEL_EACH_AXIS, 127); }},
        {"kCmdVelBasePosition", kClassMotion, kCmdVelBasePosition,
         [] { return zr_mod_vel(kArm, ZR_VEL_BASE_POSITION, 127); }},
        {"kCmdVelBaseOrientation", kClassMotion, kCmdVelBaseOrientation,
         [] { return zr_mod_vel(kArm, ZR_VEL_BASE_ORIENTATION, 127); }},
        {"kCmdVelTipPosition", kClassMotion, kCmdVelTipPosition,
         [] { return zr_mod_vel(kArm, ZR_VEL_TIP_POSITION, 127); }},
        {"kCmdVelTipOrientation", kClassMotion, kCmdVelTipOrientation,
         [] { return zr_mod_vel(kArm, ZR_VEL_TIP_ORIENTATION, 127); }},
        {"kCmdVelBasePose", kClassMotion, kCmdVelBasePose,
         [] { return zr_mod_vel(kArm, ZR_VEL_BASE_POSE, 127); }},
        {"kCmdVelTipPose", kClassMotion, kCmdVelTipPose,
         [] { return zr_mod_vel(kArm, ZR_VEL_TIP_POSE, 127); }},
        {"kCmdRedundancyParameterMode", kClassMotion, kCmdRedundancyParameterMode,
         [] { return zr_mod_jou(kArm, ZR_JOU_PARAMETER); }},
        {"kCmdRedundancyReset", kClassMotion, kCmdRedundancyReset,
         [] { return zr_mod_jou(kArm, ZR_JOU_RESET); }},
        {"kCmdS3RotationMode", kClassMotion, kCmdS3RotationMode,
         [] { return zr_mod_jou(kArm, ZR_JOU_S3_ROTATION); }},
        {"kCmdRedundancyMode", kClassMotion, kCmdRedundancyMode,
         [] { return zr_mod_jou(kArm, ZR_JOU_ALL_AXIS); }},
        {"kCmdDirectPosition", kClassMotion, kCmdDirectPosition, [] { return zr_mod_dpd(kArm); }},
        {"kCmdMatrixBase", kClassFrame, kCmdMatrixBase,
         [&] { return zr_mov_mat(kArm, ZR_MAT_BASE, &matrix, angles, 0); }},
        {"kCmdMatrixTip", kClassFrame, kCmdMatrixTip,
         [&] { return zr_mov_mat(kArm, ZR_MAT_TIP, &matrix, angles, 0); }},
        {"kCmdMatrixAbsolute", kClassFrame, kCmdMatrixAbsolute,
         [&] { return zr_mov_mat(kArm, ZR_MAT_ABSOLUTE, &matrix, angles, 0); }},
        {"kCmdFrames", kClassFrame, kCmdFrames, [&] { return zr_set_mtx(kArm, &matrix); }},
        {"kCmdVelocityOrder", kClassOrder, kCmdVelocityOrder, [&] { return zr_odr_vel(kArm, values); }},
        {"kCmdAxisOrder", kClassOrder, kCmdAxisOrder, [&] { return zr_odr_axs(kArm, values); }},
        {"kCmdDirectPositionOrder", kClassOrder, kCmdDirectPositionOrder,
         [&] { return zr_odr_dpd(kArm, pose, values); }},
        {"kCmdOffsetOrder", kClassSub, kCmdOffsetOrder, [&] { return zr_odr_xyz(kArm, &offsets); }},
        // Teaching points and keys.
        {"kCmdStepForward", kClassMotion, kCmdStepForward, [] { return zr_ply_pnt(kArm, 0, 0, 0); }},
        {"kCmdStepBack", kClassMotion, kCmdStepBack, [] { return zr_ply_pnt(kArm, 1, 0, 0); }},
        {"kCmdPlayList", kClassMotion, kCmdPlayList, [] { return zr_ply_pnt(kArm, 2, 0, 0); }},
        {"kCmdGoFirstPoint", kClassMotion, kCmdGoFirstPoint, [] { return zr_chg_pnt(kArm, 0x7100, 0); }},
        {"kCmdGoNextMain", kClassMotion, kCmdGoNextMain, [] { return zr_chg_pnt(kArm, 0x7101, 0); }},
        {"kCmdGoPreviousMain", kClassMotion, kCmdGoPreviousMain, [] { return zr_chg_pnt(kArm, 0x7102, 0); }},
        {"kCmdGoLastPoint", kClassMotion, kCmdGoLastPoint, [] { return zr_chg_pnt(kArm, 0x7103, 0); }},
        {"kCmdGoPointId", kClassMotion, kCmdGoPointId, [] { return zr_chg_pnt(kArm, 0x7104, 1); }},
        {"kCmdKeepCurrentA", kClassMotion, kCmdKeepCurrentA, [] { return zr_chg_pnt(kArm, 0x7105, 0); }},
        {"kCmdKeepCurrentB", kClassMotion, kCmdKeepCurrentB, [] { return zr_chg_pnt(kArm, 0x7106, 0); }},
        {"kCmdCpRecordAfter", kClassMotion, kCmdCpRecordAfter, [] { return zr_add_pnt(kArm, 0x7100); }},
        {"kCmdLinePointAfter", kClassMotion, kCmdLinePointAfter, [] { return zr_add_pnt(kArm, 0x7101); }},
        {"kCmdCpRecordBefore", kClassMotion, kCmdCpRecordBefore, [] { return zr_add_pnt(kArm, 0x7102); }},
        {"kCmdLinePointBefore", kClassMotion, kCmdLinePointBefore, [] { return zr_add_pnt(kArm, 0x7103); }},
        {"kCmdArcPoint1", kClassMotion, kCmdArcPoint1, [] { return zr_add_pnt(kArm, 0x7104); }},
        {"kCmdArcPoint2", kClassMotion, kCmdArcPoint2, [] { return zr_add_pnt(kArm, 0x7105); }},
        {"kCmdArcPoint3", kClassMotion, kCmdArcPoint3, [] { return zr_add_pnt(kArm, 0x7106); }},
        {"kCmdCirclePoint1", kClassMotion, kCmdCirclePoint1, [] { return zr_add_pnt(kArm, 0x7107); }},
        {"kCmdCirclePoint2", kClassMotion, kCmdCirclePoint2, [] { return zr_add_pnt(kArm, 0x7108); }},
        {"kCmdCirclePoint3", kClassMotion, kCmdCirclePoint3, [] { return zr_add_pnt(kArm, 0x7109); }},
        {"kCmdEachPointAfter", kClassMotion, kCmdEachPointAfter, [] { return zr_add_pnt(kArm, 0x710A); }},
        {"kCmdEachPointBefore", kClassMotion, kCmdEachPointBefore, [] { return zr_add_pnt(kArm, 0x710B); }},
        {"kCmdNoapPointAfter", kClassMotion, kCmdNoapPointAfter, [] { return zr_add_pnt(kArm, 0x710C); }},
        {"kCmdNoapPointBefore", kClassMotion, kCmdNoapPointBefore, [] { return zr_add_pnt(kArm, 0x710D); }},
        {"kCmdNoapArcPoint1", kClassMotion, kCmdNoapArcPoint1, [] { return zr_add_pnt(kArm, 0x710E); }},
        {"kCmdNoapArcPoint2", kClassMotion, kCmdNoapArcPoint2, [] { return zr_add_pnt(kArm, 0x710F); }},
        {"kCmdNoapArcPoint3", kClassMotion, kCmdNoapArcPoint3, [] { return zr_add_pnt(kArm, 0x7110); }},
        {"kCmdNoapCirclePoint1", kClassMotion, kCmdNoapCirclePoint1, [] { return zr_add_pnt(kArm, 0x7111); }},
        {"kCmdNoapCirclePoint2", kClassMotion, kCmdNoapCirclePoint2, [] { return zr_add_pnt(kArm, 0x7112); }},
        {"kCmdNoapCirclePoint3", kClassMotion, kCmdNoapCirclePoint3, [] { return zr_add_pnt(kArm, 0x7113); }},
        {"kCmdPointTipSpeed", kClassMotion, kCmdPointTipSpeed,
         [&] { return zr_set_pnt(kArm, 0x7300, ints, 1.0f); }},
        {"kCmdPointDwell", kClassMotion, kCmdPointDwell,
         [&] { return zr_set_pnt(kArm, 0x7301, ints, 1.0f); }},
        {"kCmdPointProfile", kClassMotion, kCmdPointProfile,
         [&] { return zr_set_pnt(kArm, 0x7302, ints, 1.0f); }},
        {"kCmdPointSecondSpeed", kClassMotion, kCmdPointSecondSpeed,
         [&] { return zr_set_pnt(kArm, 0x7303, ints, 1.0f); }},
        {"kCmdPointJointAccuracy", kClassMotion, kCmdPointJointAccuracy,
         [&] { return zr_set_pnt(kArm, 0x7304, ints, 1.0f); }},
        {"kCmdPointPositionAccuracy", kClassMotion, kCmdPointPositionAccuracy,
         [&] { return zr_set_pnt(kArm, 0x7305, ints, 1.0f); }},
        {"kCmdPointJumpNumber", kClassMotion, kCmdPointJumpNumber,
         [&] { return zr_set_pnt(kArm, 0x7306, ints, 1.0f); }},
        {"kCmdPointOutputs", kClassMotion, kCmdPointOutputs, [&] { return zr_chg_dio(kArm, bits); }},
        {"kCmdPointId", kClassMotion, kCmdPointId, [] { return zr_set_idn(kArm, 0x7304, 1); }},
        {"kCmdDeleteStep", kClassMotion, kCmdDeleteStep, [] { return zr_del_pnt(kArm, 0x7500); }},
        {"kCmdDeleteNextStep", kClassMotion, kCmdDeleteNextStep, [] { return zr_del_pnt(kArm, 0x7501); }},
        {"kCmdDeleteKey", kClassMotion, kCmdDeleteKey, [] { return zr_del_pnt(kArm, 0x7502); }},
        {"kCmdReplacePoint", kClassMotion, kCmdReplacePoint, [] { return zr_rpl_pnt(kArm); }},
        {"kCmdCurrentPoint", kClassMotion, kCmdCurrentPoint, [&] { return zr_get_pnt(kArm, &point); }},
        {"kCmdSelectedPoint", kClassMotion, kCmdSelectedPoint, [&] { return zr_get_cpt(kArm, 1, &point); }},
        {"kCmdPlaybackVelocity", kClassMotion, kCmdPlaybackVelocity, [] { return zr_vel_pnt(kArm, 0.5f); }},
        {"kCmdPointComment", kClassSetting, kCmdPointComment, [&] { return zr_set_cmt(kArm, text); }},
        {"kCmdSelectKey", kClassMotion, kCmdSelectKey, [] { return zr_act_pnt(kArm, 1); }},
        {"kCmdRenumberKey", kClassMotion, kCmdRenumberKey, [] { return zr_chg_key(kArm, 2); }},
        {"kCmdJumpToComment", kClassMotion, kCmdJumpToComment, [&] { return zr_jmp_cmt(kArm, 1, text); }},
        {"kCmdPointJump", kClassMotion, kCmdPointJump, [&] { return zr_get_jmp(kArm, 1, 1, &jump); }},
        {"kCmdDeleteJump", kClassMotion, kCmdDeleteJump, [] { return zr_del_jmp(kArm, 1, 1); }},
        {"kCmdKeyAtIndex", kClassSetting, kCmdKeyAtIndex, [&] { return zr_ply_set(kArm, 0, &key); }},
        {"kCmdJumpAtIndex", kClassSetting, kCmdJumpAtIndex, [&] { return zr_jmp_set(kArm, 1, 0, &jump); }},
        {"kCmdJumpEnable", kClassSetting, kCmdJumpEnable, [] { return zr_ena_jmp(kArm, 1); }},
        {"kCmdStoreJump", kClassSetting, kCmdStoreJump, [&] { return zr_set_jmp(kArm, 1, 1, &jump); }},
        {"kCmdPlayMode", kClassSetting, kCmdPlayMode, [] { return zr_ply_mod(kArm, 1); }},
        {"kCmdTeachLock", kClassSetting, kCmdTeachLock, [] { return zr_set_lok(kArm, 1); }},
        // Interference areas.
        {"kCmdCubeDefine", kClassMotion, kCmdCubeDefine, [&] { return zr_set_cub(kArm, 0, corner, corner); }},
        {"kCmdCubeTeach", kClassMotion, kCmdCubeTeach, [] { return zr_get_cub(kArm, 0, 1); }},
        {"kCmdCubeSides", kClassMotion, kCmdCubeSides, [&] { return zr_cub_len(kArm, 0, corner); }},
        {"kCmdCubeComment", kClassMotion, kCmdCubeComment, [&] { return zr_cub_cmt(kArm, 0, text); }},
        {"kCmdCubeClear", kClassMotion, kCmdCubeClear, [] { return zr_del_cub(kArm, 0); }},
        {"kCmdCubeEnable", kClassMotion, kCmdCubeEnable, [] { return zr_ena_cub(kArm, 0, 1); }},
        {"kCmdCubeRead", kClassMotion, kCmdCubeRead, [&] { return zr_inf_cub(kArm, 0, &cube); }},
        // Postures, parameters and settings.
        {"kCmdHomePosture", kClassMotion, kCmdHomePosture, [&] { return zr_set_hom(kArm, values); }},
        {"kCmdEscapePosture", kClassMotion, kCmdEscapePosture, [&] { return zr_set_esc(kArm, values); }},
        {"kCmdSafetyPosture", kClassMotion, kCmdSafetyPosture, [&] { return zr_set_saf(kArm, values); }},
        {"kCmdDefineHome", kClassMotion, kCmdDefineHome, [] { return zr_def_hom(kArm); }},
        {"kCmdDefineEscape", kClassMotion, kCmdDefineEscape, [] { return zr_def_esc(kArm); }},
        {"kCmdDefineSafety", kClassMotion, kCmdDefineSafety, [] { return zr_def_saf(kArm); }},
        {"kCmdJointVelocities", kClassSetting, kCmdJointVelocities,
         [&] { return zr_set_vel(kArm, 0, values); }},
        {"kCmdTipVelocity", kClassSetting, kCmdTipVelocity, [&] { return zr_set_vel(kArm, 1, values); }},
        {"kCmdOrientVelocity", kClassSetting, kCmdOrientVelocity,
         [&] { return zr_set_vel(kArm, 2, values); }},
        {"kCmdToolOffset", kClassSetting, kCmdToolOffset, [] { return zr_set_tol(kArm, 0, 0, 10, 0); }},
        {"kCmdStoreDefinitions", kClassSetting, kCmdStoreDefinitions, [] { return zr_sav_rob(kArm); }},
        {"kCmdMounting", kClassMotion, kCmdMounting, [] { return zr_drt_ded(kArm, 1); }},
        {"kCmdOutputHold", kClassMotion, kCmdOutputHold, [] { return zr_set_dlc(kArm, 1); }},
        {"kCmdOutputs", kClassMotion, kCmdOutputs, [&] { return zr_oup_dio(kArm, 0, &word); }},
        {"kCmdDiMask", kClassMotion, kCmdDiMask, [] { return zr_dio_msk(kArm, 0, 0, 0); }},
        {"kCmdDoMask", kClassMotion, kCmdDoMask, [] { return zr_dio_msk(kArm, 1, 0, 0); }},
        {"kCmdCheckingTime", kClassMotion, kCmdCheckingTime, [] { return zr_set_tim(kArm, 10); }},
        {"kCmdTimeScale", kClassMotion, kCmdTimeScale, [] { return zr_set_sim(kArm, 1); }},
        {"kCmdSpeedOverride", kClassMotion, kCmdSpeedOverride, [] { return zr_set_inc(kArm, 0.5f); }},
        {"kCmdOffsetSpeed", kClassSetting, kCmdOffsetSpeed, [] { return zr_lmt_xyz(kArm, 1.0f); }},
        {"kCmdPointOutputsOn", kClassSub, kCmdPointOutputsOn, [] { return zr_swt_dio(kArm, 1); }},
        {"kCmdPointOutputsOff", kClassSub, kCmdPointOutputsOff, [] { return zr_swt_dio(kArm, 0); }},
        {"kCmdLogStart", kClassSetting, kCmdLogStart, [] { return zr_sta_log(kArm, 10, 1); }},
        {"kCmdLogEnd", kClassSetting, kCmdLogEnd, [] { return zr_end_log(kArm); }},
        {"kCmdDdmWord", kClassSetting, kCmdDdmWord, [] { return zr_set_ddm(kArm, 1, 1); }},
        // System class.
        {"kCmdClearError", kClassSystem, kCmdClearError, [] { return zr_rst_ctl(kArm); }},
        {"kCmdCompletionCheck", kClassSystem, kCmdCompletionCheck, [] { return zr_chk_cnt(kArm); }},
        {"kCmdTraxelSelect", kClassSystem, kCmdTraxelSelect, [] { return zr_ena_nom(kArm, 1); }},
        {"kCmdTraxelMode", kClassSystem, kCmdTraxelMode, [] { return zr_tst_nom(kArm, 1); }},
        {"kCmdCoreLoadsFile", kClassSystem, kCmdCoreLoadsFile, [] { return zr_lod_rom(kArm); }},
        {"kCmdCoreSavesFile", kClassSystem, kCmdCoreSavesFile, [] { return zr_sav_rom(kArm); }},
        // Data class.
        {"kCmdSetProject", kClassData, kCmdSetProject, [] { return zr_set_prj(kArm, "project"); }},
        {"kCmdGetProject", kClassData, kCmdGetProject, [&] { return zr_get_prj(kArm, reply_text); }},
    };
    // Rows run in table order against one arm. The checks are not fatal, so one wrong code does
    // not hide the rows after it.
    for (const Row& row : rows) {
        // All rows fail on the same source lines, so the trace is what tells them apart. It also
        // covers the checks made inside the helper, since it lasts until the end of this pass.
        SCOPED_TRACE(row.name);
        const Sent s = sent_by(row.call);
        EXPECT_EQ(s.cmd_class, row.cmd_class);
        EXPECT_EQ(s.cmd_code, row.code);
    }
}

// Covers routines that work on files, whose transfers may take several requests. Only the opening
// request of each is compared; whether the transfer completes is not tested here.
TEST_F(CommandCodes, TheFileRoutinesSendTheNamedCodes) {
    // A download checks the points' angles against the limits the arm publishes.
    zr70::default_params(peer_->reply().rep_prm, 7);
    // Writes the file that the zr_lod_ctl row loads later, so that row gets its input from the
    // library's own writer. The check is fatal because that row would have nothing to read if the
    // save failed.
    ASSERT_EQ(zr_sav_ctl(kArm, file("control.dat").c_str()), 0);
    // Has to exist before the loop, as zr_lod_tol gets its path there. The content is arbitrary
    // text, since the row looks only at the request's class and code.
    zrlib::testing::write_bytes(file("tool.txt"), "tool definition\n");
    // One each-axis point, as the teaching-data writer formats it.
    zrlib::testing::write_bytes(file("point.csv"),
                                "1,0,start,0.000,0.000,0.000,0.000,0.000,0.000,0.000,100.000,20.000,PTP,EACH,"
                                "0.5,1.5,Trap,0,0,0,0,0,,,,,,,,,,,,\r\n");
    // Same shape as the table in the other test, but these rows go through first_sent_by, so the
    // return value of the call plays no part in the result.
    struct Row {
        const char* name;
        int32_t cmd_class;
        int32_t code;
        std::function<int32_t()> call;
    };
    // The three load rows depend on the files prepared above, while out.csv is a destination and
    // is not created beforehand. Each lambda builds its path when it runs, which works because the
    // fixture's folder lives as long as the test.
    const Row rows[] = {
        {"kCmdTextChunk", kClassSetting, kCmdTextChunk,
         [&] { return zr_lod_tol(kArm, file("tool.txt").c_str()); }},
        {"kCmdLoadControl", kClassSetting, kCmdLoadControl,
         [&] { return zr_lod_ctl(kArm, file("control.dat").c_str()); }},
        {"kCmdDownloadPoint", kClassData, kCmdDownloadPoint,
         [&] { return zr_lod_pnt(kArm, 1, file("point.csv").c_str()); }},
        {"kCmdUploadPoint", kClassData, kCmdUploadPoint,
         [&] { return zr_sav_pnt(kArm, file("out.csv").c_str()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // If a routine gives up before sending anything, for example because it rejects its input
        // file, the helper reports that and returns -1 for both values.
        const Sent s = first_sent_by(row.call);
        EXPECT_EQ(s.cmd_class, row.cmd_class);
        EXPECT_EQ(s.cmd_code, row.code);
    }
}

// The segment types that the motion task reports for the next playback segment are the
// interpolation kinds of the teaching points.
TEST(CommandCodesOfSegments, AreTheInterpolationKinds) {
    // The pairs are spelled out because the two sets of names do not match word for word: the
    // segment without motion corresponds to the output kind, and EachAxis to Each. Renumbering one
    // set without the other fails the pair concerned.
    EXPECT_EQ(kCmdSegmentNoMotion, kInterpOutput);
    EXPECT_EQ(kCmdSegmentCircle, kInterpCircle);
    EXPECT_EQ(kCmdSegmentArc, kInterpArc);
    EXPECT_EQ(kCmdSegmentLine, kInterpLine);
    EXPECT_EQ(kCmdSegmentEachAxis, kInterpEach);
}

}  // namespace
