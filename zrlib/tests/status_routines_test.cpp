// The status routines against a block filled with a known pattern: every reader's offsets, the
// pose reordering, the S3 and mapping rules, the index bounds, and the two teaching-point
// queries, with a stand-in peer in place of the host.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/block_layout.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/standin_peer.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zr70::testing::StandinPeer;

// Checks the status routines by planting words that name their own place in an arm's shared block.
// PatternArm opens arm 5 on a StandinPeer and then overwrites the whole reply area, so a routine
// that reads a wrong offset hands back that offset's value. PointQuery fills only two point images
// and leaves the counters and the error word to the peer, because its routines send a request and
// depend on the answer. In both fixtures the peer has to create the block before zr_opn_arm runs.
// Float words are mostly compared by their bits, so they share the checks of the integer words.
constexpr int32_t kArm = 5;
// Both bounds are byte offsets from the start of the block, not of the reply area. The end is
// exclusive, so the fill writes (6104 - 2740) / 4 = 841 words.
constexpr int kReplyBegin = 2740;
constexpr int kReplyEnd = 6104;
constexpr uint32_t kMark = 0x10000000u;  // as a float a tiny normal number, never NaN

// The offsets used stay below 0x10000, so the OR never touches the mark and the offset can be read
// straight from a failed value: offset 4940 gives 0x1000134c.
int32_t pattern(int offset) {
    return static_cast<int32_t>(kMark | static_cast<uint32_t>(offset));
}
float pattern_float(int offset) {
    return std::bit_cast<float>(pattern(offset));
}
// Comparing bits instead of floats keeps 0.0 and -0.0 apart, and a mismatch prints as a pattern
// word whose low half is the offset it was read from.
int32_t bits(float f) {
    return std::bit_cast<int32_t>(f);
}

// Fixture for the routines that only read: no test on it expects a request at the peer. Its tests
// may overwrite single words with put() before calling a routine.
class PatternArm : public ::testing::Test {
  protected:
    // The fill has to follow the opening, since it also replaces what the peer had stored, such as
    // the axis count at 5248. Tests that depend on that count put it again. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(peer_.ok());
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        // Every word of the reply area carries its own block offset.
        for (int offset = kReplyBegin; offset < kReplyEnd; offset += 4) put(offset, pattern(offset));
    }
    // GoogleTest calls this before the members are destroyed, so the arm is closed while the peer
    // and its block still exist. It also runs after a failed SetUp.
    void TearDown() override { zr_cls_arm(kArm); }

    // The offset counts bytes from the start of the block and must be a multiple of 4, because the
    // address is used as that of an int32_t.
    void put(int offset, int32_t value) {
        zr70::store_release(*reinterpret_cast<int32_t*>(peer_.bytes() + offset), value);
    }
    void put_float(int offset, float value) { put(offset, bits(value)); }

    // Row r of a pose read from the block is its rotation row r, then position component r.
    static void expect_pose(const PoseMatrix& pose, int position, int rotation) {
        // The pose is three rows of four floats, while the block holds three position words and
        // nine rotation words. For r = 1 and c = 2, m[6] must be the word at rotation + 20, and
        // m[7] the one at position + 4.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(bits(pose.m[4 * r + c]), pattern(rotation + 4 * (3 * r + c)))
                    << "row " << r << " col " << c;
            EXPECT_EQ(bits(pose.m[4 * r + 3]), pattern(position + 4 * r)) << "row " << r << " p";
        }
    }
    // Takes whatever record or array a routine filled and views it as 32-bit words; the last
    // argument counts words, not bytes.
    static void expect_words(const void* out, int offset, int words) {
        const auto* w = static_cast<const int32_t*>(out);
        for (int k = 0; k < words; ++k) EXPECT_EQ(w[k], pattern(offset + 4 * k)) << "word " << k;
    }

    // The error word that the readers return. Its pattern is a positive number, so it can't be
    // confused with the refusals -20 and -5.
    const int32_t result_ = pattern(4940);
    // Declared before peer_, so it is constructed before the peer binds the arm's channel and
    // destroyed after the peer has gone.
    HostScope scope_{"zsr"};
    StandinPeer peer_{kArm, 7};
};

TEST_F(PatternArm, WordReadersCopyTheirReplyWordAndReturnTheErrorWord) {
    struct IntReader {
        const char* name;
        int32_t (*read)(int32_t, int32_t*);
        int offset;
    };
    // One row per reader. A new reader with this signature needs only its name, function and block
    // offset here to get the value check and the refusal checks.
    const IntReader ints[] = {
        {"zr_get_cnt", zr_get_cnt, 4936}, {"zr_get_mod", zr_get_mod, 2748}, {"zr_get_com", zr_get_com, 5356},
        {"zr_get_sav", zr_get_sav, 2944}, {"zr_get_drt", zr_get_drt, 5328}, {"zr_get_tim", zr_get_tim, 5332},
        {"zr_get_dlc", zr_get_dlc, 5336}, {"zr_get_nom", zr_get_nom, 5348}, {"zr_get_rmd", zr_get_rmd, 5364},
        {"zr_get_lmt", zr_get_lmt, 5392}, {"zr_get_idn", zr_get_idn, 5576}, {"zr_get_cur", zr_get_cur, 5472},
        {"zr_get_num", zr_get_num, 5468}, {"zr_get_pmd", zr_get_pmd, 5480}, {"zr_get_lok", zr_get_lok, 5488},
        {"zr_get_smd", zr_get_smd, 5492}, {"zr_get_max", zr_get_max, 5240}, {"zr_get_spt", zr_get_spt, 5244},
    };
    for (const IntReader& r : ints) {
        SCOPED_TRACE(r.name);
        int32_t out = 0;
        EXPECT_EQ(r.read(kArm, &out), result_);
        EXPECT_EQ(out, pattern(r.offset));
        // A null result pointer and arm number 16 both give -20, while arm 6, a valid number that
        // this test has not opened, gives -5.
        EXPECT_EQ(r.read(kArm, nullptr), -20);
        EXPECT_EQ(r.read(16, &out), -20);
        EXPECT_EQ(r.read(kArm + 1, &out), -5);
    }
    struct FloatReader {
        const char* name;
        int32_t (*read)(int32_t, float*);
        int offset;
    };
    const FloatReader floats[] = {
        {"zr_get_lgh", zr_get_lgh, 5148},
        {"zr_get_ver", zr_get_ver, 5264},
        {"zr_get_pvl", zr_get_pvl, 5400},
        {"zr_get_inc", zr_get_inc, 5404},
    };
    for (const FloatReader& r : floats) {
        SCOPED_TRACE(r.name);
        float out = 0.0f;
        EXPECT_EQ(r.read(kArm, &out), result_);
        EXPECT_EQ(bits(out), pattern(r.offset));
        EXPECT_EQ(r.read(kArm, nullptr), -20);
    }
    int32_t error = 0;
    EXPECT_EQ(zr_get_err(kArm, &error), result_);
    EXPECT_EQ(error, result_) << "stores what it returns";
    // A negative word shows that the code is passed through unchanged both as the return value and
    // in the output.
    put(4940, -1046);
    EXPECT_EQ(zr_get_err(kArm, &error), -1046);
    EXPECT_EQ(error, -1046);
}

TEST_F(PatternArm, ArrayReadersCopyTheirWordsInOrder) {
    float xyz[3], ypr[3];
    EXPECT_EQ(zr_get_xyz(kArm, xyz), result_);
    expect_words(xyz, 5100, 3);
    EXPECT_EQ(zr_get_ypr(kArm, ypr), result_);
    expect_words(ypr, 5112, 3);

    OffsetSet offsets;
    EXPECT_EQ(zr_get_sns(kArm, &offsets), result_);
    expect_words(&offsets, 3436, 19);

    ArmParameters prm;
    EXPECT_EQ(zr_get_prm(kArm, &prm), result_);
    // This factor comes from 5268, well apart from the 180 parameter words, which run from 4160 up
    // to 4880.
    EXPECT_EQ(bits(prm.rad_per_count), pattern(5268));
    expect_words(prm.prm.i, 4160, 180);

    int32_t amps[8];
    EXPECT_EQ(zr_sav_sts(kArm, amps), result_);
    expect_words(amps, 4944, 8);
    int32_t debug[48];
    EXPECT_EQ(zr_get_dbg(kArm, debug), result_);
    expect_words(debug, 5912, 48);

    // The current point image, its pose and JUMP record; the reserved words stay.
    TeachingPoint point;
    // The filler makes untouched bytes visible: the routine must write 392 bytes, which are 98
    // words, and leave the reserved words behind them at 0x5C5C5C5C.
    std::memset(&point, 0x5C, sizeof point);
    EXPECT_EQ(zr_mon_pnt(kArm, &point), result_);
    expect_words(&point, 5520, 392 / 4);
    for (int32_t word : point.reserved) EXPECT_EQ(word, 0x5C5C5C5C);
}

TEST_F(PatternArm, PoseReadersReorderPositionFirstIntoRowsWithPositionLast) {
    PoseMatrix pose;
    EXPECT_EQ(zr_get_noa(kArm, &pose), result_);
    expect_pose(pose, 3064, 3076);

    PoseMatrix first, second;
    EXPECT_EQ(zr_get_mat(kArm, &first, &second), result_);
    expect_pose(first, 3264, 3276);
    expect_pose(second, 3364, 3376);

    int32_t elapsed = 0;
    EXPECT_EQ(zr_get_cnp(kArm, &elapsed, &pose), result_);
    // These words lie inside the 48 that zr_get_dbg copies from 5912: the elapsed word is the
    // first, the position starts 16 words in and the rotation 19 words in.
    EXPECT_EQ(elapsed, pattern(5912));
    expect_pose(pose, 5976, 5988);

    // With seven axes the third angle is copied like the others, so all seven target angles can be
    // compared with the pattern. The fill alone would leave a meaningless axis count here.
    put(5248, 7);
    // The 22 floats are 7 angles, then 12 of the pose, then 3 more words, which is why the last
    // group starts at index 19.
    float target[22];
    EXPECT_EQ(zr_get_tar(kArm, target), result_);
    expect_words(target, 3136, 7);
    PoseMatrix target_pose;
    std::memcpy(&target_pose, target + 7, sizeof target_pose);
    expect_pose(target_pose, 3164, 3176);
    expect_words(target + 19, 5136, 3);

    EXPECT_EQ(zr_get_noa(kArm, nullptr), -20);
    EXPECT_EQ(zr_get_mat(kArm, &first, nullptr), -20);
    EXPECT_EQ(zr_get_cnp(kArm, nullptr, &pose), -20);
    EXPECT_EQ(zr_get_tar(kArm, nullptr), -20);
}

TEST_F(PatternArm, S3IsZeroOnASixAxisArmCopiedOnSevenAndLeftOtherwise) {
    struct Case {
        int32_t axis_count;
        bool copied;
        bool zero;
    };
    // A value that neither the pattern nor a zero can produce, so an angle the routine did not
    // write can be told from one it did.
    const float kLeft = 42.0f;
    for (const Case c :
         {Case{7, true, false}, Case{6, false, true}, Case{5, false, false}, Case{0, false, false}}) {
        SCOPED_TRACE(c.axis_count);
        put(5248, c.axis_count);
        float angles[7], target[22];
        std::fill(angles, angles + 7, kLeft);
        std::fill(target, target + 22, kLeft);
        EXPECT_EQ(zr_get_agl(kArm, angles), result_);
        EXPECT_EQ(zr_get_tar(kArm, target), result_);
        // The third angle is skipped here because it alone depends on the axis count; the other
        // six must be copied for every count, even for 5 and 0.
        for (int k = 0; k < 7; ++k) {
            if (k == 2) continue;
            EXPECT_EQ(bits(angles[k]), pattern(3036 + 4 * k));
            EXPECT_EQ(bits(target[k]), pattern(3136 + 4 * k));
        }
        // The third angle lies 8 bytes into its group: 3044 for the current angles and 3144 for
        // the target. It is copied for 7 axes, set to 0.0 for 6 and otherwise left at 42.
        const float s3 = c.copied ? pattern_float(3036 + 8) : c.zero ? 0.0f : kLeft;
        const float target_s3 = c.copied ? pattern_float(3136 + 8) : c.zero ? 0.0f : kLeft;
        EXPECT_EQ(bits(angles[2]), bits(s3));
        EXPECT_EQ(bits(target[2]), bits(target_s3));
    }
}

TEST_F(PatternArm, StatusRecordGathersItsFieldsInOrder) {
    put(5248, 7);
    ArmStatus status;
    EXPECT_EQ(zr_get_sts(kArm, &status), result_);
    EXPECT_EQ(status.active_slots, pattern(5240));
    EXPECT_EQ(status.slot, pattern(5244));
    EXPECT_EQ(status.axis_count, 7);
    EXPECT_EQ(status.word5252, pattern(5252));
    EXPECT_EQ(status.driver_kind, pattern(5256));
    EXPECT_EQ(status.arm_status, pattern(5260));
    EXPECT_EQ(status.ctl_running, pattern(5356));
    EXPECT_EQ(status.done_count, pattern(4936));
    EXPECT_EQ(status.result, result_);
    expect_words(status.angles, 3036, 7);
    expect_pose(status.pose, 3064, 3076);
    expect_words(status.ypr, 5112, 3);
    // The record as raw bytes: the third word is the axis count, the sixth the status word.
    int32_t words[31];
    // The 31 words are 9 integers, 7 angles, 12 pose floats and 3 more floats. Checking by
    // position catches members that were swapped in the struct, which checks by name would miss.
    std::memcpy(words, &status, sizeof words);
    EXPECT_EQ(words[2], 7);
    EXPECT_EQ(words[5], pattern(5260));
    EXPECT_EQ(zr_get_sts(kArm, nullptr), -20);
}

TEST_F(PatternArm, MappedWordsFollowTheirRules) {
    struct JointCase {
        int32_t word;
        int32_t mode;
    };
    put(5248, 7);
    // The word is matched as a whole and not bit by bit: 1, 2, 4 and 8 have their own modes, while
    // 3, which has two of those bits set, gives 841 like any other value.
    for (const JointCase c : {JointCase{1, 840}, JointCase{2, 842}, JointCase{4, 843}, JointCase{8, 844},
                              JointCase{0, 841}, JointCase{3, 841}, JointCase{16, 841}, JointCase{-1, 841}}) {
        SCOPED_TRACE(c.word);
        put(5344, c.word);
        int32_t mode = 0;
        EXPECT_EQ(zr_get_jou(kArm, &mode), result_);
        EXPECT_EQ(mode, c.mode);
    }
    put(5248, 6);
    int32_t untouched = 1234;
    // The return value is a plain 0 here and not the error word, and the output keeps its 1234.
    EXPECT_EQ(zr_get_jou(kArm, &untouched), 0) << "a six-axis arm answers 0 at once";
    EXPECT_EQ(untouched, 1234);

    for (const auto& [word, on] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{0, 0}, std::pair{-1, 0}}) {
        put(5340, word);
        int32_t out = -7;
        EXPECT_EQ(zr_get_pdo(kArm, &out), result_);
        EXPECT_EQ(out, on) << "word " << word;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The speed is cut toward zero, so 12.9 gives 12 and -3.7 gives -3. 3e9 is above the int32_t
    // maximum of 2147483647 and NaN has no integer value; both must give 0.
    for (const auto& [speed, whole] : {std::pair{12.9f, 12}, std::pair{1.0f, 1}, std::pair{0.5f, 0},
                                       std::pair{-3.7f, -3}, std::pair{3e9f, 0}, std::pair{nan, 0}}) {
        put_float(5396, speed);
        int32_t out = -7;
        EXPECT_EQ(zr_get_sim(kArm, &out), result_);
        EXPECT_EQ(out, whole) << "speed " << speed;
    }
}

TEST_F(PatternArm, LevelAndFloatIndexesStayInsideTheStatusGroup) {
    // Both index ranges end at the same word: 5328 + 4 * 31 and 5392 + 4 * 15 are both 5452. Float
    // index 0 is the word that level index 16 reads.
    for (int32_t index = 0; index < 32; ++index) {
        int32_t value = 0;
        EXPECT_EQ(zr_get_lvl(kArm, index, &value), result_);
        EXPECT_EQ(value, pattern(5328 + 4 * index)) << "index " << index;
    }
    for (int32_t index = 0; index < 16; ++index) {
        float value = 0.0f;
        EXPECT_EQ(zr_get_fvl(kArm, index, &value), result_);
        EXPECT_EQ(bits(value), pattern(5392 + 4 * index)) << "index " << index;
    }
    // The extreme indexes matter because 4 * index would overflow 32 bits, so the index has to be
    // checked before an offset is made from it. A refused call leaves the output at 77.
    for (int32_t index : {-1, 32, 1000, INT32_MIN, INT32_MAX}) {
        int32_t value = 77;
        EXPECT_EQ(zr_get_lvl(kArm, index, &value), -20);
        EXPECT_EQ(value, 77);
    }
    for (int32_t index : {-1, 16, 100000, INT32_MIN}) {
        float value = 77.0f;
        EXPECT_EQ(zr_get_fvl(kArm, index, &value), -20);
        EXPECT_EQ(value, 77.0f);
    }
    EXPECT_EQ(zr_get_lvl(kArm, 0, nullptr), -20);
    EXPECT_EQ(zr_get_fvl(kArm, 0, nullptr), -20);
}

// The point queries: the request, then the reply copied with the comment of the current point.
class PointQuery : public ::testing::Test {
  protected:
    // Fills two images of 392 bytes each, at 3512 and at 5520. The words at 4936 and 4940, which
    // the status record reads as its done count and result, are left as the peer publishes them.
    void SetUp() override {
        ASSERT_TRUE(peer_.ok());
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        for (int offset = 3512; offset < 3904; offset += 4) put(offset, pattern(offset));
        for (int offset = 5520; offset < 5912; offset += 4) put(offset, pattern(offset));
    }
    void TearDown() override { zr_cls_arm(kArm); }
    void put(int offset, int32_t value) {
        zr70::store_release(*reinterpret_cast<int32_t*>(peer_.bytes() + offset), value);
    }
    // Record byte 80 must come from 3592, byte 84 from 5604, byte 112 from 5632 and byte 116 from
    // 3628 again. With s3_zero the third word must be 0 instead of its pattern.
    void expect_point(const TeachingPoint& point, bool s3_zero) {
        const auto* w = reinterpret_cast<const int32_t*>(&point);
        for (int k = 0; k < 98; ++k) {
            const int byte = 4 * k;
            if (byte == 8 && s3_zero) {
                EXPECT_EQ(w[k], 0);
                continue;
            }
            // Bytes 84 to 115 are the comment: from the current point image at 5604.
            const int source = byte >= 84 && byte < 116 ? 5604 + (byte - 84) : 3512 + byte;
            EXPECT_EQ(w[k], pattern(source)) << "record byte " << byte;
        }
        for (int32_t word : point.reserved) EXPECT_EQ(word, 0x5C5C5C5C);
    }

    HostScope scope_{"zsp"};
    StandinPeer peer_{kArm, 7};
};

TEST_F(PointQuery, CurrentPointIsAskedForThenCopied) {
    TeachingPoint point;
    std::memset(&point, 0x5C, sizeof point);
    EXPECT_EQ(zr_get_pnt(kArm, &point), 0);
    ASSERT_EQ(peer_.taken_count(), 1u);
    // The peer completes class 1 requests on done_count unless the code is 106 or 94 to 96, so
    // both codes used here, 42 and 76, are answered there.
    EXPECT_EQ(peer_.last().request.cmd_class, 1);
    EXPECT_EQ(peer_.last().request.cmd_code, 42);
    expect_point(point, false);

    // Filling again removes the first query's result, so the second check can pass only if
    // zr_get_cpt copies the record itself.
    std::memset(&point, 0x5C, sizeof point);
    EXPECT_EQ(zr_get_cpt(kArm, 3, &point), 0);
    EXPECT_EQ(peer_.last().request.cmd_class, 1);
    EXPECT_EQ(peer_.last().request.cmd_code, 76);
    EXPECT_EQ(peer_.last().request.cmd_value, 3);
    expect_point(point, false);
}

TEST_F(PointQuery, SixAxisArmReadsS3AsZero) {
    // The count changes after the arm was opened with 7, so a count remembered from the opening
    // would fail this test.
    zr70::store_release(peer_.reply().axis_count, 6);
    TeachingPoint point;
    std::memset(&point, 0x5C, sizeof point);
    EXPECT_EQ(zr_get_pnt(kArm, &point), 0);
    expect_point(point, true);
}

TEST_F(PointQuery, RefusalLeavesTheRecordUntouched) {
    peer_.answer_with(-1046);
    TeachingPoint point;
    std::memset(&point, 0x5C, sizeof point);
    // The snapshot covers the whole record, reserved words included. Both queries must reach the
    // peer, be refused, and still change no byte.
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&point),
                                      reinterpret_cast<uint8_t*>(&point) + sizeof point);
    EXPECT_EQ(zr_get_pnt(kArm, &point), -1046);
    EXPECT_EQ(zr_get_cpt(kArm, 1, &point), -1046);
    EXPECT_EQ(peer_.taken_count(), 2u);
    EXPECT_EQ(std::memcmp(before.data(), &point, sizeof point), 0);

    EXPECT_EQ(zr_get_pnt(kArm, nullptr), -20);
    EXPECT_EQ(zr_get_cpt(16, 1, &point), -20);
    EXPECT_EQ(zr_get_pnt(kArm + 1, &point), -5);
    EXPECT_EQ(peer_.taken_count(), 2u) << "nothing sent for a bad argument";
}

}  // namespace
