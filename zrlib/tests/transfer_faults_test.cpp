// Saves, loads and host starts under faults, against a real host: a client (a child process of
// the test) killed part-way through a save, a load or a project save, checked afterwards by a
// second client; readers fed files that block, flood or poison; and programs and parameter files
// that another user could have planted. A transfer is stopped at a chosen point by the library's
// transfer step, which this program defines.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "platform/named_mutex.hpp"
#include "platform/names.hpp"
#include "zrlib/tests/file_test_support.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/tests/teach_support.hpp"
#include "zrlib/zrlib.h"

namespace {

std::atomic<int32_t> g_stop_kind{0};
std::atomic<int32_t> g_stop_at{0};

}  // namespace

// The library calls this after each step of a transfer; a child armed with a kind and a count
// dies there, as a client killed part-way does.
extern "C" void zrlib_transfer_step(int32_t kind, int32_t count) {
    if (kind == g_stop_kind.load() && count == g_stop_at.load()) ::raise(SIGKILL);
}

// Renames of this program pass through here: a child armed with a count dies right after its
// n-th rename onto a ".csv" file, whatever steps the save that renames has of its own.
namespace {

std::atomic<int32_t> g_die_after_csv_rename{0};
std::atomic<int32_t> g_csv_renames{0};

void after_rename(int rc, const char* to) {
    const int32_t armed = g_die_after_csv_rename.load();
    if (armed == 0 || rc != 0 || to == nullptr) return;
    const std::string_view target(to);
    if (target.size() >= 4 && target.substr(target.size() - 4) == ".csv" && ++g_csv_renames == armed)
        ::raise(SIGKILL);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    const int rc = next(from, to);
    after_rename(rc, to);
    return rc;
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    static const auto next =
        reinterpret_cast<int (*)(int, const char*, int, const char*)>(::dlsym(RTLD_NEXT, "renameat"));
    const int rc = next(from_dir, from, to_dir, to);
    after_rename(rc, to);
    return rc;
}

namespace {

using zr70::testing::HostScope;
using zrlib::testing::read_bytes;
using zrlib::testing::request_count;
using zrlib::testing::transfers_answered;
using zrlib::testing::write_bytes;

constexpr int32_t kArm = 3;
constexpr int32_t kPairArm = 2;  // shares the arm mutex "ArmMutex-02"

using zrlib::testing::key_text;

int32_t point_count(int32_t arm) {
    int32_t count = -1;
    const auto get_num = zrlib::testing::get_num_routine();
    return get_num != nullptr && get_num(arm, &count) == 0 ? count : -1;
}

int32_t key_count(int32_t arm) {
    return zrlib::testing::reply_words(arm).rep_teach.key_count;
}

// Runs `client` in a child process that opens the arm itself and is killed at transfer step
// (kind, count). True when the child died by that kill, part-way as planned.
bool killed_part_way(int32_t kind, int32_t count, const std::function<void()>& client) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        g_stop_kind = kind;
        g_stop_at = count;
        if (zr_opn_arm(kArm) != 0) ::_exit(3);
        client();
        ::_exit(4);  // the transfer ended before its stop
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class TransferFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        scope_ = std::make_unique<HostScope>("zft");
        ASSERT_EQ(zr_opn_arm(kArm), 0);
        ASSERT_EQ(zr_sta_sim(kArm), 0);
        if (!transfers_answered(kArm))
            GTEST_SKIP() << "the core's teaching-data task does not answer transfers";
    }
    void TearDown() override {
        zr_ext_sim(kArm);
        zr_cls_arm(kArm);
        scope_.reset();
    }
    std::string file(const std::string& name) const { return (scope_->folder() / name).string(); }
    std::string folder() const { return scope_->folder().string(); }
    // The names in a folder, sorted.
    static std::vector<std::string> names_in(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string saved(int32_t key) {
        EXPECT_EQ(zr_act_pnt(kArm, key), 0);
        const std::string out = file("check.csv");
        EXPECT_EQ(zr_sav_pnt(kArm, out.c_str()), 0);
        const std::string text = read_bytes(out);
        std::filesystem::remove(out);
        return text;
    }

    std::unique_ptr<HostScope> scope_;
};

TEST_F(TransferFaults, ASaveKilledPartWayLeavesTheOldFileAndTheNextSaveIsWhole) {
    const std::string key = key_text(300, 1.0);
    write_bytes(file("key.csv"), key);
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("key.csv").c_str()), 0);
    const std::string target = file("saved.csv");
    write_bytes(target, "old\r\n");

    ASSERT_TRUE(killed_part_way('U', 100, [&] { zr_sav_pnt(kArm, target.c_str()); }));
    EXPECT_EQ(read_bytes(target), "old\r\n");
    EXPECT_EQ(names_in(folder()), (std::vector<std::string>{"key.csv", "saved.csv"})) << "no temporary file";

    // The second client's save starts at the key's head and writes every point.
    ASSERT_EQ(zr_sav_pnt(kArm, target.c_str()), 0);
    EXPECT_EQ(read_bytes(target), key);
    ASSERT_EQ(zr_sav_ptj(kArm, target.c_str()), 0);
    EXPECT_EQ(read_bytes(target), key);
    EXPECT_EQ(names_in(folder()), (std::vector<std::string>{"key.csv", "saved.csv"}));
}

TEST_F(TransferFaults, ASaveAfterAnUploadLeftPartWayStartsAtTheKeysHead) {
    const std::string key = key_text(30, 1.0);
    write_bytes(file("key.csv"), key);
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("key.csv").c_str()), 0);
    // Another client's upload, by raw requests, stops after its seventh node.
    for (int k = 0; k < 7; ++k) {
        int32_t result = -1;
        ASSERT_TRUE(zrlib::testing::bounded_request(kArm, 3, 41, 0, &result));
        ASSERT_EQ(result, 0);
    }
    ASSERT_EQ(zr_sav_pnt(kArm, file("saved.csv").c_str()), 0);
    EXPECT_EQ(read_bytes(file("saved.csv")), key);
}

TEST_F(TransferFaults, ALoadKilledPartWayLeavesTheKeysAsTheyWere) {
    const std::string old_key = key_text(50, 1.0);
    const std::string new_key = key_text(300, 7.0);
    const std::string one_point = key_text(1, 3.0);
    write_bytes(file("old.csv"), old_key);
    write_bytes(file("new.csv"), new_key);
    write_bytes(file("one.csv"), one_point);
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("old.csv").c_str()), 0);

    // Replacing key 1, and creating key 2: both killed at the 100th point.
    ASSERT_TRUE(killed_part_way('D', 100, [&] { zr_lod_pnt(kArm, 1, file("new.csv").c_str()); }));
    EXPECT_EQ(zr_act_pnt(kArm, 1), 0);
    EXPECT_EQ(point_count(kArm), 50);
    EXPECT_EQ(key_count(kArm), 1);
    EXPECT_EQ(saved(1), old_key);

    ASSERT_TRUE(killed_part_way('D', 100, [&] { zr_lod_pnt(kArm, 2, file("new.csv").c_str()); }));
    EXPECT_EQ(zr_act_pnt(kArm, 2), -1101) << "the half-loaded new key is gone";
    EXPECT_EQ(key_count(kArm), 1);

    // Killed again, and the second client's first request is a one-point load: it starts a
    // key of its own instead of ending the dead client's download.
    ASSERT_TRUE(killed_part_way('D', 100, [&] { zr_lod_pnt(kArm, 2, file("new.csv").c_str()); }));
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("one.csv").c_str()), 0);
    EXPECT_EQ(zr_act_pnt(kArm, 2), 0);
    EXPECT_EQ(point_count(kArm), 1);
    EXPECT_EQ(saved(2), one_point);
    EXPECT_EQ(saved(1), old_key);

    // The next whole load and save are complete.
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("new.csv").c_str()), 0);
    EXPECT_EQ(point_count(kArm), 300);
    EXPECT_EQ(saved(1), new_key);
    EXPECT_EQ(key_count(kArm), 2);
}

TEST_F(TransferFaults, AProjectSaveKilledPartWayLeavesTheOldProjectWhole) {
    write_bytes(file("a.csv"), key_text(40, 1.0));
    write_bytes(file("b.csv"), key_text(60, 2.0));
    write_bytes(file("c.csv"), key_text(200, 5.0));
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("a.csv").c_str()), 0);
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("b.csv").c_str()), 0);
    const std::string project = file("project");
    std::filesystem::create_directory(project);
    ASSERT_EQ(zr_sav_prj(kArm, project.c_str()), 0);
    const std::vector<std::string> files = {"1.csv", "2.csv", "project.csv"};
    ASSERT_EQ(names_in(project), files);
    std::vector<std::string> old_bytes;
    for (const std::string& name : files) old_bytes.push_back(read_bytes(project + "/" + name));

    // Key 2 grows, then saves die: after the first key file was written, and in key 2's upload.
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("c.csv").c_str()), 0);
    struct Stop {
        int32_t kind;
        int32_t count;
    };
    for (const Stop stop : {Stop{'W', 1}, Stop{'U', 120}}) {
        SCOPED_TRACE(static_cast<char>(stop.kind));
        ASSERT_TRUE(killed_part_way(stop.kind, stop.count, [&] { zr_sav_prj(kArm, project.c_str()); }));
        EXPECT_EQ(names_in(project), files) << "no temporary file";
        for (size_t k = 0; k < files.size(); ++k)
            EXPECT_EQ(read_bytes(project + "/" + files[k]), old_bytes[k]) << files[k];
    }

    ASSERT_EQ(zr_sav_prj(kArm, project.c_str()), 0);
    EXPECT_EQ(names_in(project), files);
    EXPECT_EQ(read_bytes(project + "/1.csv"), key_text(40, 1.0));
    EXPECT_EQ(read_bytes(project + "/2.csv"), key_text(200, 5.0));
    ASSERT_EQ(zr_lod_prj(kArm, project.c_str()), 0);
    EXPECT_EQ(zr_act_pnt(kArm, 2), 0);
    EXPECT_EQ(point_count(kArm), 200);
}

// Runs `client` in a child that opens the arm itself and dies right after its n-th rename onto a
// ".csv" file. True when it died so.
bool killed_after_csv_rename(int32_t n, const std::function<void()>& client) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (zr_opn_arm(kArm) != 0) ::_exit(3);
        g_die_after_csv_rename = n;
        client();
        ::_exit(4);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(TransferFaults, AProjectSaveKilledAmongItsRenamesLoadsAsTheWholeNewProject) {
    write_bytes(file("a.csv"), key_text(40, 1.0));
    write_bytes(file("b.csv"), key_text(60, 2.0));
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("a.csv").c_str()), 0);
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("b.csv").c_str()), 0);
    const std::string project = file("project");
    std::filesystem::create_directory(project);
    ASSERT_EQ(zr_sav_prj(kArm, project.c_str()), 0);
    std::vector<std::pair<std::string, std::string>> old_files;
    for (const std::string& name : names_in(project))
        old_files.emplace_back(name, read_bytes(project + "/" + name));

    // The arm now holds a longer key 2 and a new key 3: the project to be saved.
    write_bytes(file("c.csv"), key_text(200, 5.0));
    write_bytes(file("d.csv"), key_text(20, 6.0));
    ASSERT_EQ(zr_lod_pnt(kArm, 2, file("c.csv").c_str()), 0);
    ASSERT_EQ(zr_lod_pnt(kArm, 3, file("d.csv").c_str()), 0);
    // The new project as a save that is not stopped writes it.
    const std::string reference = file("reference");
    std::filesystem::create_directory(reference);
    ASSERT_EQ(zr_sav_prj(kArm, reference.c_str()), 0);
    const std::vector<std::string> new_names = {"1.csv", "2.csv", "3.csv", "project.csv"};
    ASSERT_EQ(names_in(reference), new_names);
    EXPECT_EQ(read_bytes(reference + "/2.csv"), key_text(200, 5.0));
    auto restore_old_project = [&] {
        for (const std::string& name : names_in(project)) std::filesystem::remove(project + "/" + name);
        for (const auto& [name, bytes] : old_files) write_bytes(project + "/" + name, bytes);
    };
    auto holds_new_project = [&](const std::string& folder) {
        EXPECT_EQ(names_in(folder), new_names) << "no temporary file, no journal";
        for (const std::string& name : new_names)
            EXPECT_EQ(read_bytes(folder + "/" + name), read_bytes(reference + "/" + name)) << name;
    };

    // Killed after the first, second and third of its four renames, a save leaves a folder that
    // the next load finishes: it loads the new project, whole.
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        restore_old_project();
        ASSERT_TRUE(killed_after_csv_rename(n, [&] { zr_sav_prj(kArm, project.c_str()); }));
        ASSERT_EQ(zr_lod_prj(kArm, project.c_str()), 0);
        holds_new_project(project);
        ASSERT_EQ(zr_act_pnt(kArm, 2), 0);
        EXPECT_EQ(point_count(kArm), 200);
        ASSERT_EQ(zr_act_pnt(kArm, 3), 0);
        EXPECT_EQ(point_count(kArm), 20);
    }

    // A first save into an empty folder, killed after its first rename.
    const std::string first = file("first");
    std::filesystem::create_directory(first);
    ASSERT_TRUE(killed_after_csv_rename(1, [&] { zr_sav_prj(kArm, first.c_str()); }));
    ASSERT_EQ(zr_lod_prj(kArm, first.c_str()), 0);
    holds_new_project(first);

    // Killed before its temporaries were all complete, the save leaves the old project.
    restore_old_project();
    ASSERT_TRUE(killed_part_way('K', 2, [&] { zr_sav_prj(kArm, project.c_str()); }));
    ASSERT_EQ(zr_lod_prj(kArm, project.c_str()), 0);
    ASSERT_EQ(names_in(project).size(), old_files.size());
    for (const auto& [name, bytes] : old_files) EXPECT_EQ(read_bytes(project + "/" + name), bytes) << name;
    ASSERT_EQ(zr_act_pnt(kArm, 2), 0);
    EXPECT_EQ(point_count(kArm), 60);
}

TEST_F(TransferFaults, ALoadRefusedForItsKeyChangesNothing) {
    write_bytes(file("old.csv"), key_text(50, 1.0));
    write_bytes(file("one.csv"), key_text(1, 3.0));
    write_bytes(file("two.csv"), key_text(2, 3.0));
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("old.csv").c_str()), 0);
    for (const char* name : {"one.csv", "two.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zr_lod_pnt(kArm, -3, file(name).c_str()), -1250);
        int32_t active = 0;
        EXPECT_EQ(zr_get_key(kArm, &active), -1250);
        EXPECT_EQ(active, 1);
        EXPECT_EQ(zrlib::testing::reply_words(kArm).rep_teach.rep_num, 50) << "the active key's points";
        EXPECT_EQ(key_count(kArm), 1);
        ASSERT_EQ(zr_rst_ctl(kArm), 0);
        EXPECT_EQ(point_count(kArm), 50);
    }
}

TEST_F(TransferFaults, EndingADeadClientsTransfersKeepsTheArmsError) {
    write_bytes(file("old.csv"), key_text(5, 1.0));
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("old.csv").c_str()), 0);
    EXPECT_EQ(zr_act_pnt(kArm, 99), -1101);  // an error is pending
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (zr_opn_arm(kArm) != 0 || LockMutex(kArm) != 0) ::_exit(1);
        ::raise(SIGKILL);  // dies holding the arm mutex
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Requests posted, re-posts of the same request not counted.
    auto requests = [] { return request_count(kArm) - zr_ret_lng(kArm, zr70::kOffRepostCount); };
    const int32_t before = requests();
    char name[129] = {};
    EXPECT_EQ(zr_get_prj(kArm, name), -1101) << "the error word is as the dead client left it";
    EXPECT_EQ(requests(), before + 2) << "the transfers were ended first, once";
    EXPECT_EQ(zr_get_prj(kArm, name), -1101);
    EXPECT_EQ(requests(), before + 3);
    ASSERT_EQ(zr_rst_ctl(kArm), 0);
    EXPECT_EQ(zr_act_pnt(kArm, 1), 0);
    EXPECT_EQ(point_count(kArm), 5);
}

// The arm pair's mutex is free: another thread takes it at once.
bool pair_mutex_free() {
    bool taken = false;
    std::thread([&] {
        std::string name;
        zr70::platform::NamedMutex probe;
        if (zr70::platform::arm_mutex_name(kPairArm, &name) != 0 || probe.open(name.c_str()) != 0) return;
        taken = probe.timed_lock(0) == 0;
        if (taken) probe.unlock();
    }).join();
    return taken;
}

TEST_F(TransferFaults, ReadersRefuseFilesThatBlockFloodOrPoisonAndLeaveTheArmAsItWas) {
    write_bytes(file("old.csv"), key_text(20, 1.0));
    ASSERT_EQ(zr_lod_pnt(kArm, 1, file("old.csv").c_str()), 0);

    ASSERT_EQ(::mkfifo(file("fifo").c_str(), 0600), 0);
    const int big = ::open(file("big.csv").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(big, 0);
    ASSERT_EQ(::ftruncate(big, (off_t{64} << 20) + 1), 0);  // one byte beyond any teaching file
    ::close(big);
    write_bytes(
        file("huge_speed.csv"),
        "1,0,,1.000,10.000,0.000,20.000,0.000,30.000,0.000,1e39,20.000,PTP,EACH,0.0,0.0,Trap,0,0,0,0,0"
        ",,,,,,,,,,,,\r\n");
    // Project folders whose list file or key file is a FIFO.
    std::filesystem::create_directories(file("fifo_list"));
    ASSERT_EQ(::mkfifo(file("fifo_list/project.csv").c_str(), 0600), 0);
    std::filesystem::create_directories(file("fifo_key"));
    write_bytes(file("fifo_key/project.csv"), "0.0\r\n3.0\r\n2026/12/26\r\n6\r\nname\r\n1\r\n");
    ASSERT_EQ(::mkfifo(file("fifo_key/1.csv").c_str(), 0600), 0);

    // Control files: the arm's own parameters with one change each.
    ArmParameters own{};
    ASSERT_EQ(zr_get_prm(kArm, &own), 0);
    zr70::Prm prm;
    std::memcpy(&prm, own.prm.f, sizeof prm);
    auto control_file = [&](const char* name, const std::function<void(zr70::Prm&)>& change) {
        zr70::Prm changed = prm;
        change(changed);
        uint8_t image[zr70::kParamFileSize];
        zr70::encode_parameter_file(changed, image);
        write_bytes(file(name), std::string(reinterpret_cast<const char*>(image), sizeof image));
        return file(name);
    };
    const std::string axes_1000 =
        control_file("axes.dat", [](zr70::Prm& p) { p.spa(zr70::kSpaArmAxes) = 1000; });
    const std::string inverted =
        control_file("inverted.dat", [](zr70::Prm& p) { std::swap(p.f[1], p.f[8]); });
    const std::string long_links = control_file("links.dat", [](zr70::Prm& p) {
        p.f[zr70::kPrmLinkLength + 1] = 3e38f;
        p.f[zr70::kPrmLinkLength + 3] = 3e38f;
    });
    const std::string longer = file("longer.dat");
    write_bytes(longer, read_bytes(axes_1000) + "x");

    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
        bool sends;  // the core refuses it (a request goes out)
    };
    const Case cases[] = {
        {"FIFO as a key file", [&] { return zr_lod_pnt(kArm, 1, file("fifo").c_str()); }, -1, false},
        {"FIFO as a key file with JUMP", [&] { return zr_lod_ptj(kArm, file("fifo").c_str()); }, -1, false},
        {"device as a key file", [] { return zr_lod_pnt(kArm, 1, "/dev/zero"); }, -1, false},
        {"folder as a key file", [&] { return zr_lod_pnt(kArm, 1, folder().c_str()); }, -1, false},
        {"key file beyond 64 MiB", [&] { return zr_lod_pnt(kArm, 1, file("big.csv").c_str()); }, -1, false},
        {"speed of 1e39", [&] { return zr_lod_pnt(kArm, 1, file("huge_speed.csv").c_str()); }, -1, false},
        {"FIFO as the project list", [&] { return zr_lod_prj(kArm, file("fifo_list").c_str()); }, -1, false},
        {"FIFO as a project key file", [&] { return zr_lod_prj(kArm, file("fifo_key").c_str()); }, -1, false},
    };
    // Control files are loaded while control is off.
    const Case control_cases[] = {
        {"FIFO as a control file", [&] { return zr_lod_ctl(kArm, file("fifo").c_str()); }, -1, false},
        {"device as a control file", [] { return zr_lod_ctl(kArm, "/dev/zero"); }, -1, false},
        {"control file one byte longer", [&] { return zr_lod_ctl(kArm, longer.c_str()); }, -1, false},
        {"axis count 1000", [&] { return zr_lod_ctl(kArm, axes_1000.c_str()); }, -1051, true},
        {"inverted S2 limits", [&] { return zr_lod_ctl(kArm, inverted.c_str()); }, -1051, true},
        {"links of 3e38", [&] { return zr_lod_ctl(kArm, long_links.c_str()); }, -1051, true},
    };
    auto check = [&](const Case& c, bool keys) {
        SCOPED_TRACE(c.what);
        const int32_t before = request_count(kArm);
        EXPECT_EQ(c.call(), c.expected);
        if (!c.sends) {
            EXPECT_EQ(request_count(kArm), before) << "nothing is sent";
        }
        EXPECT_TRUE(pair_mutex_free());
        ArmParameters now{};
        zr_get_prm(kArm, &now);
        EXPECT_EQ(std::memcmp(now.prm.f, own.prm.f, sizeof own.prm.f), 0)
            << "the parameters are as they were";
        if (keys) {
            EXPECT_EQ(zr_act_pnt(kArm, 1), 0);
            EXPECT_EQ(point_count(kArm), 20);
        }
        EXPECT_EQ(key_count(kArm), 1);
        zr_rst_ctl(kArm);
    };
    for (const Case& c : cases) check(c, true);
    ASSERT_EQ(zr_ext_sim(kArm), 0);
    for (const Case& c : control_cases) check(c, false);
    // A file the core takes, for contrast: the arm's own parameters.
    const std::string own_file = control_file("own.dat", [](zr70::Prm&) {});
    EXPECT_EQ(zr_lod_ctl(kArm, own_file.c_str()), 0);
}

// ---- Programs and parameter files planted by another user ----------------------------------------

// Copies a file with the given owner and mode; false when the owner cannot be set here.
bool plant(const std::string& from, const std::string& to, uid_t owner, mode_t mode) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
    std::filesystem::copy_file(from, to, ec);
    if (ec) return false;
    if (::chown(to.c_str(), owner, static_cast<gid_t>(-1)) != 0) return false;
    return ::chmod(to.c_str(), mode) == 0;
}

TEST(PlantedFiles, AHostProgramOrCoreThatAnotherUserCouldHavePlantedIsNotStarted) {
    HostScope scope("zpp");
    const std::string bin = zr70::testing::bin_folder();
    const std::string here = scope.folder().string();
    const uid_t other = 65534;
    struct Case {
        const char* what;
        uid_t program_owner;
        mode_t program_mode;
        uid_t core_owner;
        mode_t core_mode;
    };
    const Case cases[] = {
        {"program of another user", other, 0755, ::geteuid(), 0755},
        {"program writable by the group", ::geteuid(), 0775, ::geteuid(), 0755},
        {"program writable by others", ::geteuid(), 0757, ::geteuid(), 0755},
        {"core of another user", ::geteuid(), 0755, other, 0755},
        {"core writable by others", ::geteuid(), 0755, ::geteuid(), 0646},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!plant(bin + "/simhost", here + "/simhost", c.program_owner, c.program_mode) ||
            !plant(bin + "/libmotcore.so", here + "/libmotcore.so", c.core_owner, c.core_mode)) {
            std::printf("[ SKIPPED  ] %s: the owner cannot be changed by this user\n", c.what);
            continue;
        }
        EXPECT_EQ(zr_opn_arm(kArm), -90);
        EXPECT_TRUE(zr70::testing::hosts_in_scope(scope.scope()).empty()) << "nothing was started";
        zr_cls_arm(kArm);
    }
    // The same files of this user, not writable by others: the host in the current folder runs.
    ASSERT_TRUE(plant(bin + "/simhost", here + "/simhost", ::geteuid(), 0755));
    ASSERT_TRUE(plant(bin + "/libmotcore.so", here + "/libmotcore.so", ::geteuid(), 0755));
    EXPECT_EQ(zr_opn_arm(kArm), 0);
    const std::vector<pid_t> hosts = zr70::testing::hosts_in_scope(scope.scope());
    ASSERT_EQ(hosts.size(), 1u);
    std::error_code ec;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(hosts[0]) + "/exe", ec).string(),
              here + "/simhost");
    zr_cls_arm(kArm);
}

TEST(PlantedFiles, AHostThatNeverBecomesReadyIsEndedByTheLibrary) {
    HostScope scope("zpn");
    const std::string program = (scope.folder() / "simhost").string();
    write_bytes(program, "#!/bin/sh\necho $$ > started.pid\nexec sleep 600\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    std::filesystem::copy_file(zr70::testing::bin_folder() + "/libmotcore.so",
                               scope.folder() / "libmotcore.so");
    EXPECT_EQ(zr_opn_arm(kArm), -89);
    const std::string pid_text = read_bytes((scope.folder() / "started.pid").string());
    ASSERT_FALSE(pid_text.empty()) << "the program was started";
    const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
    EXPECT_TRUE(zr70::testing::eventually([&] { return !zr70::testing::process_running(pid); }))
        << "the library ended the host it started";
    if (zr70::testing::process_running(pid)) ::kill(pid, SIGKILL);
    zr_cls_arm(kArm);
}

TEST(PlantedFiles, TheHostTakesNoParameterFileOfAnotherUserOrThatOthersMayWrite) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        bool fifo;
        bool taken;
    };
    const Case cases[] = {
        {"a FIFO", ::geteuid(), 0600, true, false},
        {"owned by another user", 65534, 0644, false, false},
        {"writable by others", ::geteuid(), 0646, false, false},
        {"the user's own", ::geteuid(), 0644, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != ::geteuid() && !root) {
            std::printf("[ SKIPPED  ] %s: the owner cannot be changed by this user\n", c.what);
            continue;
        }
        HostScope scope("zpf");
        const std::string path = (scope.folder() / zr70::parameter_file_name(kArm)).string();
        // S1 limits of plus and minus 100 rad: what a planted file would give the arm.
        zr70::Prm planted;
        zr70::default_params(planted, 6);
        planted.f[0] = 100.0f;
        planted.f[7] = -100.0f;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), c.mode), 0);
        } else {
            uint8_t image[zr70::kParamFileSize];
            zr70::encode_parameter_file(planted, image);
            write_bytes(path, std::string(reinterpret_cast<const char*>(image), sizeof image));
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
            if (c.owner != ::geteuid()) {
                ASSERT_EQ(::chown(path.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
            }
        }
        ASSERT_EQ(zr_opn_arm(kArm), 0) << "the host starts and becomes ready";
        ArmParameters prm{};
        ASSERT_EQ(zr_get_prm(kArm, &prm), 0);
        zr70::Prm defaults;
        zr70::default_params(defaults, 6);
        EXPECT_FLOAT_EQ(prm.prm.f[0], c.taken ? 100.0f : defaults.f[0]);
        EXPECT_FLOAT_EQ(prm.prm.f[7], c.taken ? -100.0f : defaults.f[7]);
        zr_cls_arm(kArm);
    }
}

}  // namespace
