// Where the library takes the simulator host from when another user may have planted one: a
// current folder that others may write is passed over for the host beside the library, and a
// link under the program's or the core's name is refused before anything is started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::testing::bin_folder;
using zr70::testing::hosts_in_scope;
using zr70::testing::HostScope;

// A fresh folder in the scope's folder, made the current one for the life of this object.
class CurrentFolder {
  public:
    CurrentFolder(const HostScope& scope, const std::string& name, mode_t mode)
        : path_(scope.folder() / name), previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(path_);
        ::chmod(path_.c_str(), mode);
        std::filesystem::current_path(path_);
    }
    ~CurrentFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The program of the one host of the arm in the scope, or "" when it has none or several.
std::string host_program_of(const HostScope& scope, int32_t arm) {
    const std::vector<pid_t> hosts = hosts_in_scope(scope.scope(), std::to_string(arm));
    if (hosts.size() != 1) return "";
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(hosts[0]) + "/exe", ec).string();
}

// A script under the host's name that leaves a mark when it runs and ends at once.
void plant_script(const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\ntouch planted.ran\n";
    ::chmod(path.c_str(), 0755);
}

TEST(PlantedHosts, AProgramInACurrentFolderThatOthersMayWriteIsPassedOverForTheOneBesideTheLibrary) {
    HostScope scope("zhs");
    const std::string real_host = bin_folder() + "/simhost";
    struct Case {
        const char* what;
        mode_t folder_mode;
        int32_t arm;
    };
    const Case cases[] = {
        {"a folder open to all", 0777, 4},
        {"a folder open to all with the sticky bit", 01777, 5},
        {"a folder open to the group", 0775, 6},
        {"a folder others may write", 0757, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CurrentFolder here(scope, "shared" + std::to_string(c.arm), c.folder_mode);
        plant_script(here.file("simhost"));
        std::filesystem::copy_file(bin_folder() + "/libmotcore.so", here.file("libmotcore.so"));
        EXPECT_EQ(zr_opn_arm(c.arm), 0);
        EXPECT_FALSE(std::filesystem::exists(here.file("planted.ran"))) << "the planted program ran";
        EXPECT_EQ(host_program_of(scope, c.arm), real_host);
        zr_cls_arm(c.arm);
    }
    // The same planted program in a folder only its owner may write is the one taken (a build's
    // folder): it runs, and since it is no host, the open fails.
    const CurrentFolder own(scope, "own", 0755);
    plant_script(own.file("simhost"));
    std::filesystem::copy_file(bin_folder() + "/libmotcore.so", own.file("libmotcore.so"));
    EXPECT_EQ(zr_opn_arm(8), -90);
    EXPECT_TRUE(std::filesystem::exists(own.file("planted.ran")));
    EXPECT_TRUE(hosts_in_scope(scope.scope(), "8").empty());
    zr_cls_arm(8);
}

TEST(PlantedHosts, ALinkUnderTheProgramsOrTheCoresNameIsRefused) {
    HostScope scope("zhl");
    const std::string bin = bin_folder();
    struct Case {
        const char* what;
        bool program_link;
        bool core_link;
        const char* message;
    };
    const Case cases[] = {
        {"program as a link to the real host", true, false,
         "error: ARM9 simulator not started: \"./simhost\" is a link.\n"},
        {"core as a link to the real core", false, true,
         "error: ARM9 simulator not started: \"./libmotcore.so\" is a link.\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CurrentFolder here(scope, "links" + std::to_string(n++), 0755);
        if (c.program_link) {
            std::filesystem::create_symlink(bin + "/simhost", here.file("simhost"));
        } else {
            std::filesystem::copy_file(bin + "/simhost", here.file("simhost"));
        }
        if (c.core_link) {
            std::filesystem::create_symlink(bin + "/libmotcore.so", here.file("libmotcore.so"));
        } else {
            std::filesystem::copy_file(bin + "/libmotcore.so", here.file("libmotcore.so"));
        }
        ::testing::internal::CaptureStderr();
        const int32_t rc = zr_opn_arm(9);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, -90);
        EXPECT_EQ(printed, c.message);
        EXPECT_TRUE(hosts_in_scope(scope.scope()).empty()) << "nothing was started";
        zr_cls_arm(9);
    }
}

}  // namespace
