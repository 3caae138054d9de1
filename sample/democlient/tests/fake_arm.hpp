// A stand-in arm library for the script's tests: the seventeen routines as
// plain functions over one recorded state, with results set per call, a
// completion counter that moves after a set number of polls, and routines
// that can be made missing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sample/democlient/arm_routines.hpp"

namespace zr70::demo::testing {

struct FakeCall {
    std::string name;
    std::vector<int32_t> ints;  // the integer arguments after the arm number, in order
    std::vector<float> floats;  // the float arguments and arrays, in order
};

struct FakeArm {
    std::vector<FakeCall> calls;
    // Results of the n-th call of a routine (0 beyond the list).
    std::map<std::string, std::vector<int32_t>> results;
    std::map<std::string, int> call_counts;
    std::set<std::string> missing;
    std::string missing_text = "Can't find entry point";

    std::array<float, 7> angles = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    std::array<float, 3> xyz = {600.0f, -40.0f, 900.0f};
    std::array<float, 12> pose = {0.1f, 0.2f,  0.3f, 10.4f, 0.5f,  0.6f,
                                  0.7f, 20.8f, 0.9f, -0.1f, -0.2f, 30.3f};
    int32_t done_count = 7;
    int polls_until_done = 2;  // polls of the counter after a no-wait move before it moves; -1 never
    int polls_seen = 0;
    bool pending = false;

    int32_t result_of(const std::string& name) {
        const int n = call_counts[name]++;
        const auto it = results.find(name);
        if (it == results.end() || n >= static_cast<int>(it->second.size())) return 0;
        return it->second[static_cast<size_t>(n)];
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const FakeCall& c : calls) out.push_back(c.name);
        return out;
    }
    const FakeCall* nth(const std::string& name, int n) const {
        for (const FakeCall& c : calls) {
            if (c.name == name && n-- == 0) return &c;
        }
        return nullptr;
    }
};

inline FakeArm& fake() {
    static FakeArm arm;
    return arm;
}

inline void reset_fake() {
    fake() = FakeArm{};
}

inline int32_t record(const char* name, std::vector<int32_t> ints = {}, std::vector<float> floats = {}) {
    fake().calls.push_back({name, std::move(ints), std::move(floats)});
    return fake().result_of(name);
}

// Only arm 0 exists for the stand-in: another arm gives -20 as the library does.
inline int32_t fake_ini_sys() {
    return record("zr_ini_sys");
}
inline int32_t fake_ter_sys() {
    return record("zr_ter_sys");
}
inline int32_t fake_arm_only(const char* name, int32_t arm) {
    const int32_t rc = record(name, {arm});
    return arm == 0 ? rc : -20;
}
inline int32_t fake_opn_arm(int32_t arm) {
    return fake_arm_only("zr_opn_arm", arm);
}
inline int32_t fake_sta_sim(int32_t arm) {
    return fake_arm_only("zr_sta_sim", arm);
}
inline int32_t fake_ext_arm(int32_t arm) {
    return fake_arm_only("zr_ext_arm", arm);
}
inline int32_t fake_cls_arm(int32_t arm) {
    return fake_arm_only("zr_cls_arm", arm);
}

// Moves the masked axes to the targets at once (waiting) or after the polls (no wait).
inline int32_t fake_exe_axs(int32_t arm, int32_t mask, float angles[7], int32_t nowait) {
    const int32_t rc = record("zr_exe_axs", {arm, mask, nowait}, std::vector<float>(angles, angles + 7));
    for (int i = 0; i < 7; ++i) {
        if (mask & (1 << i)) fake().angles[static_cast<size_t>(i)] = angles[i];
    }
    if (nowait == 0) {
        ++fake().done_count;
    } else {
        fake().pending = true;
        fake().polls_seen = 0;
    }
    return rc;
}
inline int32_t fake_get_agl(int32_t arm, float* out) {
    for (int i = 0; i < 7; ++i) out[i] = fake().angles[static_cast<size_t>(i)];
    return record("zr_get_agl", {arm});
}
inline int32_t fake_get_xyz(int32_t arm, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = fake().xyz[static_cast<size_t>(i)];
    return record("zr_get_xyz", {arm});
}
inline int32_t fake_get_noa(int32_t arm, float* out) {
    for (int i = 0; i < 12; ++i) out[i] = fake().pose[static_cast<size_t>(i)];
    return record("zr_get_noa", {arm});
}
// A base-coordinate deviation, with a drift of 2 mm in X so that a later step
// can tell the position read after this move from the one read before it.
inline int32_t fake_mov_XYZ(int32_t arm, float x, float y, float z, int32_t nowait) {
    fake().xyz[0] += x + 2.0f;
    fake().xyz[1] += y;
    fake().xyz[2] += z;
    ++fake().done_count;
    return record("zr_mov_XYZ", {arm, nowait}, {x, y, z});
}
// The stand-in's tool points along the base X axis: a deviation along the
// tip's z moves X.
inline int32_t fake_mov_XYZ0(int32_t arm, float x, float y, float z, int32_t nowait) {
    fake().xyz[0] += z;
    ++fake().done_count;
    return record("zr_mov_XYZ0", {arm, nowait}, {x, y, z});
}
inline int32_t fake_mov_mat(int32_t arm, int32_t kind, const float pose[12], float axes[7], int32_t nowait) {
    std::vector<float> floats(pose, pose + 12);
    floats.insert(floats.end(), axes, axes + 7);
    ++fake().done_count;
    return record("zr_mov_mat", {arm, kind, nowait}, floats);
}
inline int32_t fake_get_cnt(int32_t arm, int32_t* count) {
    FakeArm& f = fake();
    if (f.pending && f.polls_until_done >= 0 && f.polls_seen++ >= f.polls_until_done) {
        f.pending = false;
        ++f.done_count;
    }
    *count = f.done_count;
    return record("zr_get_cnt", {arm});
}
inline int32_t fake_posture(const char* name, int32_t arm, int32_t nowait) {
    ++fake().done_count;
    return record(name, {arm, nowait});
}
inline int32_t fake_exe_hom(int32_t arm, int32_t nowait) {
    return fake_posture("zr_exe_hom", arm, nowait);
}
inline int32_t fake_exe_saf(int32_t arm, int32_t nowait) {
    return fake_posture("zr_exe_saf", arm, nowait);
}
inline int32_t fake_exe_esc(int32_t arm, int32_t nowait) {
    return fake_posture("zr_exe_esc", arm, nowait);
}

inline void* fake_address(const std::string& name) {
    static const std::map<std::string, void*> table = {
        {"zr_ini_sys", reinterpret_cast<void*>(&fake_ini_sys)},
        {"zr_opn_arm", reinterpret_cast<void*>(&fake_opn_arm)},
        {"zr_sta_sim", reinterpret_cast<void*>(&fake_sta_sim)},
        {"zr_exe_axs", reinterpret_cast<void*>(&fake_exe_axs)},
        {"zr_get_agl", reinterpret_cast<void*>(&fake_get_agl)},
        {"zr_get_xyz", reinterpret_cast<void*>(&fake_get_xyz)},
        {"zr_mov_XYZ", reinterpret_cast<void*>(&fake_mov_XYZ)},
        {"zr_mov_XYZ0", reinterpret_cast<void*>(&fake_mov_XYZ0)},
        {"zr_get_noa", reinterpret_cast<void*>(&fake_get_noa)},
        {"zr_mov_mat", reinterpret_cast<void*>(&fake_mov_mat)},
        {"zr_get_cnt", reinterpret_cast<void*>(&fake_get_cnt)},
        {"zr_exe_hom", reinterpret_cast<void*>(&fake_exe_hom)},
        {"zr_exe_saf", reinterpret_cast<void*>(&fake_exe_saf)},
        {"zr_exe_esc", reinterpret_cast<void*>(&fake_exe_esc)},
        {"zr_ext_arm", reinterpret_cast<void*>(&fake_ext_arm)},
        {"zr_cls_arm", reinterpret_cast<void*>(&fake_cls_arm)},
        {"zr_ter_sys", reinterpret_cast<void*>(&fake_ter_sys)},
    };
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

// The resolver over the stand-in; it counts lookups per name.
inline std::map<std::string, int>& lookups() {
    static std::map<std::string, int> counts;
    return counts;
}

inline void* ResolveFake(const char* name, std::string* error) {
    ++lookups()[name];
    if (fake().missing.count(name) != 0) {
        if (error) *error = fake().missing_text + " " + name;
        return nullptr;
    }
    return fake_address(name);
}

}  // namespace zr70::demo::testing
