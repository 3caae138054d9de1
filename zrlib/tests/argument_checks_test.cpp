// The numbers a caller hands to the request routines, against a stand-in peer: every float of every
// routine that takes floats is refused with -1 when it is NaN, +inf or -inf, before the arm mutex
// is taken and before any request is posted; with finite values each routine posts its request.
// An each-axis angle beyond a joint limit goes as that limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/standin_peer.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::HostScope;
using zr70::testing::StandinPeer;

constexpr int32_t kArm = 9;

// A routine and the floats it takes: `call` builds the routine's arguments from `slots` (their
// count is `floats`) and calls it.
struct FloatRoutine {
    // The text up to the first space must be the routine's exact name, since the table test cuts
    // it there: "zr_set_vel tip" counts as zr_set_vel. What follows the space only tells rows
    // apart.
    const char* name;
    // Has to equal the number of slots that `call` reads. If it is smaller, the call reads past
    // the vector; if it is larger, the surplus slots never reach the routine and their refusal
    // checks fail.
    int floats;
    std::function<int32_t(const std::vector<float>& slots)> call;
};

// A PoseMatrix or OffsetSet vector from consecutive slots.
PoseMatrix pose_from(const std::vector<float>& s, int first) {
    PoseMatrix pose{};
    for (int k = 0; k < 12; ++k) pose.m[k] = s[first + k];
    return pose;
}

// Has no bounds check: the vector must hold at least first + count elements.
void copy_slots(float* out, const std::vector<float>& s, int first, int count) {
    for (int k = 0; k < count; ++k) out[k] = s[first + k];
}

// Each float a routine takes comes from a slot of its own, so spoiling one slot spoils exactly one
// argument. Arguments that are not slots are fixed at values the routine accepts, which leaves the
// spoilt float as the only reason for a refusal.
std::vector<FloatRoutine> float_routines() {
    auto tip = [](const char* name, int32_t (*move)(int32_t, float, float, float, int32_t)) {
        return FloatRoutine{name, 3,
                            [move](const std::vector<float>& s) { return move(kArm, s[0], s[1], s[2], 0); }};
    };
    // These routines take a pointer to non-const floats, so the const slots are copied into a
    // local array first.
    auto joints = [](const char* name, int32_t (*set)(int32_t, float*)) {
        return FloatRoutine{name, 7, [set](const std::vector<float>& s) {
                                float v[7];
                                copy_slots(v, s, 0, 7);
                                return set(kArm, v);
                            }};
    };
    auto attribute = [](const char* name, int32_t kind) {
        return FloatRoutine{name, 1, [kind](const std::vector<float>& s) {
                                // The kinds used with this helper read only the float; the
                                // integers are there to fill the parameter.
                                const int32_t values[3] = {0, 0, 0};
                                return zr_set_pnt(kArm, kind, values, s[0]);
                            }};
    };
    return {
        {"zr_exe_axs", 7,
         [](const std::vector<float>& s) {
             float v[7];
             copy_slots(v, s, 0, 7);
             return zr_exe_axs(kArm, 127, v, 0);
         }},
        tip("zr_mov_XYZ", zr_mov_XYZ),
        tip("zr_mov_YPR", zr_mov_YPR),
        tip("zr_mov_xyz", zr_mov_xyz),
        tip("zr_mov_ypr", zr_mov_ypr),
        tip("zr_mov_XYZ0", zr_mov_XYZ0),
        tip("zr_mov_YPR0", zr_mov_YPR0),
        {"zr_mov_mat", 19,
         [](const std::vector<float>& s) {
             // Slots 0 to 11 fill the matrix and 12 to 18 the seven axes, 19 in all.
             const PoseMatrix pose = pose_from(s, 0);
             float axes[7];
             copy_slots(axes, s, 12, 7);
             return zr_mov_mat(kArm, ZR_MAT_BASE, &pose, axes, 0);
         }},
        {"zr_mov_jou", 1, [](const std::vector<float>& s) { return zr_mov_jou(kArm, s[0], 0); }},
        {"zr_odr_vel", 7,
         [](const std::vector<float>& s) {
             float v[7];
             copy_slots(v, s, 0, 7);
             return zr_odr_vel(kArm, v);
         }},
        {"zr_odr_axs", 7,
         [](const std::vector<float>& s) {
             float v[7];
             copy_slots(v, s, 0, 7);
             return zr_odr_axs(kArm, v);
         }},
        {"zr_odr_xyz", 18,
         [](const std::vector<float>& s) {
             OffsetSet offsets{};
             offsets.kind = 63;
             // Fills the vectors as one run of 18 floats, starting at the first element of the
             // first vector.
             copy_slots(&offsets.vectors[0][0], s, 0, 18);
             return zr_odr_xyz(kArm, &offsets);
         }},
        {"zr_set_mtx", 12,
         [](const std::vector<float>& s) {
             const PoseMatrix frame = pose_from(s, 0);
             return zr_set_mtx(kArm, &frame);
         }},
        {"zr_set_mat", 24,
         [](const std::vector<float>& s) {
             // The matrices share no slot: 0 to 11 belong to the first, 12 to 23 to the second.
             const PoseMatrix first = pose_from(s, 0);
             const PoseMatrix second = pose_from(s, 12);
             return zr_set_mat(kArm, &first, &second);
         }},
        attribute("zr_set_pnt tip speed", 0x7300),
        attribute("zr_set_pnt second speed", 0x7303),
        attribute("zr_set_pnt joint accuracy", 0x7304),
        attribute("zr_set_pnt position accuracy", 0x7305),
        {"zr_vel_pnt", 1, [](const std::vector<float>& s) { return zr_vel_pnt(kArm, s[0]); }},
        {"zr_set_tol", 4,
         [](const std::vector<float>& s) { return zr_set_tol(kArm, s[0], s[1], s[2], s[3]); }},
        {"zr_set_vel joints", 7,
         [](const std::vector<float>& s) {
             float v[7];
             copy_slots(v, s, 0, 7);
             return zr_set_vel(kArm, 0, v);
         }},
        {"zr_set_vel tip", 1,
         [](const std::vector<float>& s) {
             // Only the first element is a slot in this mode, so the row counts one float where
             // the joints row counts seven. The others stay 0 and are not tested.
             float v[7] = {s[0], 0, 0, 0, 0, 0, 0};
             return zr_set_vel(kArm, 1, v);
         }},
        {"zr_set_vel orientation", 1,
         [](const std::vector<float>& s) {
             float v[7] = {s[0], 0, 0, 0, 0, 0, 0};
             return zr_set_vel(kArm, 2, v);
         }},
        joints("zr_set_hom", zr_set_hom),
        joints("zr_set_saf", zr_set_saf),
        joints("zr_set_esc", zr_set_esc),
        {"zr_exe_edr", 7,
         [](const std::vector<float>& s) {
             float v[7];
             copy_slots(v, s, 0, 7);
             return zr_exe_edr(kArm, 127, v, 0);
         }},
        {"zr_set_inc", 1, [](const std::vector<float>& s) { return zr_set_inc(kArm, s[0]); }},
        {"zr_lmt_xyz", 1, [](const std::vector<float>& s) { return zr_lmt_xyz(kArm, s[0]); }},
        {"zr_odr_dpd", 19,
         [](const std::vector<float>& s) {
             float pose[12];
             float axes[7];
             copy_slots(pose, s, 0, 12);
             copy_slots(axes, s, 12, 7);
             return zr_odr_dpd(kArm, pose, axes);
         }},
        {"zr_set_cub", 6,
         [](const std::vector<float>& s) {
             // Slots 0 to 2 are the first corner and 3 to 5 the second.
             float first[3];
             float second[3];
             copy_slots(first, s, 0, 3);
             copy_slots(second, s, 3, 3);
             return zr_set_cub(kArm, 4, first, second);
         }},
        {"zr_cub_len", 3,
         [](const std::vector<float>& s) {
             float lengths[3];
             copy_slots(lengths, s, 0, 3);
             return zr_cub_len(kArm, 4, lengths);
         }},
    };
}

class FloatArguments : public ::testing::Test {
  protected:
    void SetUp() override {
        // The peer and its limits are in place before the arm is opened, so the library finds them
        // there from its first call on.
        peer_ = std::make_unique<StandinPeer>(kArm, 7);
        ASSERT_TRUE(peer_->ok());
        zr70::Prm& prm = peer_->reply().rep_prm;
        for (int i = 0; i < 7; ++i) {
            // Entries 0 to 6 are the upper limits and 7 to 13 the lower ones, which gives every
            // joint the range -2 to 2.
            prm.f[i] = 2.0f;
            prm.f[7 + i] = -2.0f;
        }
        ASSERT_EQ(zr_opn_arm(kArm), 0);
    }
    void TearDown() override {
        // The arm is closed while the peer still exists; the peer goes afterwards.
        zr_cls_arm(kArm);
        peer_.reset();
    }
    int32_t requests() const { return zr70::load_acquire(peer_->reply().req_count); }

    // Declared before peer_, so it is constructed first and destroyed last and outlives the peer.
    HostScope scope_{"zac"};
    std::unique_ptr<StandinPeer> peer_;
};

TEST_F(FloatArguments, EveryFloatThatIsNotFiniteIsRefusedBeforeAnythingIsSent) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const FloatRoutine& routine : float_routines()) {
        SCOPED_TRACE(routine.name);
        // 0.25 lies within the joint limits of -2 to 2 set up above, so it passes as an angle too.
        const std::vector<float> finite(static_cast<size_t>(routine.floats), 0.25f);
        size_t taken = peer_->taken_count();
        // Shows first that the routine accepts its arguments and sends one request. Without this,
        // a routine that refused everything would pass the checks below.
        ASSERT_EQ(routine.call(finite), 0);
        ASSERT_EQ(peer_->taken_count(), taken + 1) << "finite values are sent";
        // Each slot is tried with each of the three bad values: the 24 floats of zr_set_mat make
        // 72 refused calls.
        for (int slot = 0; slot < routine.floats; ++slot) {
            for (float value : bad) {
                // A fresh copy each time, so that one bad value at most is in the call and a check
                // missing for a single float cannot hide behind another.
                std::vector<float> slots = finite;
                slots[static_cast<size_t>(slot)] = value;
                taken = peer_->taken_count();
                const int32_t before = requests();
                EXPECT_EQ(routine.call(slots), -1) << "float " << slot << " = " << value;
                // Two counts must stand still: the requests the peer has taken and the req_count
                // word of the reply area.
                EXPECT_EQ(peer_->taken_count(), taken) << "float " << slot << " = " << value;
                EXPECT_EQ(requests(), before) << "float " << slot << " = " << value;
            }
        }
    }
}

// The table holds every routine of the public header that takes a float, a PoseMatrix or an
// OffsetSet from its caller: all but the readers (zr_get_*) and the raw word copy zr_cpy_flt.
TEST(FloatArgumentTable, HoldsEveryRoutineOfTheHeaderThatTakesFloats) {
    const std::string map = ZRLIB_MAP_FILE;
    // Keeps the map file's path up to its last slash and looks for the header in the same
    // directory: "/a/b.map" leads to "/a/zrlib.h".
    std::ifstream in(map.substr(0, map.rfind('/')) + "/zrlib.h");
    ASSERT_TRUE(in.good());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pattern holds a literal space between the return type and the name, so a prototype
    // broken at that place matches only once line breaks are spaces.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::set<std::string> in_header;
    // Group 1 is the name and group 2 the parameter text up to the first closing bracket. A
    // prototype with a bracketed parameter, such as a function pointer, would not match.
    const std::regex prototype(R"(int32_t (zr_[A-Za-z0-9_]+)\(([^)]*)\);)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), prototype); it != std::sregex_iterator();
         ++it) {
        const std::string name = (*it)[1];
        const std::string params = (*it)[2];
        const bool floats = params.find("float") != std::string::npos ||
                            params.find("PoseMatrix") != std::string::npos ||
                            params.find("OffsetSet") != std::string::npos;
        // rfind with position 0 looks only at the start of the name, so this drops the names that
        // begin with zr_get_ and no others.
        if (floats && name.rfind("zr_get_", 0) != 0 && name != "zr_cpy_flt") in_header.insert(name);
    }
    std::set<std::string> in_table;
    for (const FloatRoutine& routine : float_routines()) {
        const std::string name = routine.name;
        // A name without a space is kept whole, because find then returns npos. As a set, in_table
        // holds the four zr_set_pnt rows as one entry, and likewise the three zr_set_vel rows.
        in_table.insert(name.substr(0, name.find(' ')));
    }
    EXPECT_EQ(in_table, in_header);
    // Pins the number as well, so a routine that disappears from both the header and the table is
    // noticed. A new routine with floats needs a table row and a higher number here.
    EXPECT_EQ(in_header.size(), 27u);
}

TEST_F(FloatArguments, AnAttributeThatTakesNoFloatIgnoresIt) {
    // Dwell, profile and JUMP number send integers: the float argument is not read.
    const int32_t values[3] = {1, 2, 3};
    // The same array suits all three kinds: its first value, 1, is a profile within 0 to 4, and
    // the profile also reads the 2 and the 3.
    for (int32_t kind : {0x7301, 0x7302, 0x7306}) {
        const size_t taken = peer_->taken_count();
        EXPECT_EQ(zr_set_pnt(kArm, kind, values, std::numeric_limits<float>::quiet_NaN()), 0) << kind;
        EXPECT_EQ(peer_->taken_count(), taken + 1) << kind;
    }
}

TEST_F(FloatArguments, EachAxisAnglesBeyondTheLimitsGoAsTheLimits) {
    // The largest float is still finite, so it passes the check that refuses infinity and reaches
    // the limiting step.
    const float largest = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 7; ++axis) {
        for (float value : {largest, -largest}) {
            float angles[7] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
            angles[axis] = value;
            ASSERT_EQ(zr_exe_axs(kArm, 127, angles, 0), 0);
            const zr70::RequestBlock sent = peer_->last().request;
            // The spoilt axis must arrive as 2 or -2, with the sign of the value given, while the
            // other six keep 0.5. This shows that each axis is limited by itself.
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(sent.cmd_axis_values[i], i == axis ? std::copysign(2.0f, value) : 0.5f)
                    << "axis " << axis << ", value " << value;
        }
    }
}

}  // namespace
