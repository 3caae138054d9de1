// Programs and libraries opened in place: a link is opened as itself, the descriptor keeps the
// file that was opened when its name is swapped, and the owner and mode checks of files and of
// the folders whose entries are taken.
#include "platform/trusted_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace zr70::platform {
namespace {

// Builds files, links, FIFOs and folders in a temporary folder, opens them through the functions
// under test and compares the reasons given for refusing them. In the table tests each object is
// created with its mode, then given its owner, and opened last, so the check sees the finished
// state. Cases that need another owner run only as root and are otherwise skipped with a note. The
// remaining tests cover a swapped name and the execute check.
constexpr uid_t kOtherUser = 65534;  // nobody

// Gives path to owner (not following a link); false, with a note, when this user cannot.
bool give_to(const std::string& path, uid_t owner, const char* what) {
    // Cases owned by the current user need no change of owner, so they also run without root.
    if (owner == geteuid()) return true;
    if (geteuid() != 0) {
        std::printf("[ SKIPPED  ] %s: the owner cannot be changed by this user\n", what);
        return false;
    }
    // A group of -1 leaves the group as it is, so only the owner differs from the other cases.
    EXPECT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    return true;
}

// A check's reason against the one expected (nullptr: trusted).
void expect_reason(const char* why, const char* expected) {
    if (expected == nullptr) {
        // The streamed message is evaluated only on failure, when why is not null.
        EXPECT_EQ(why, nullptr) << why;
    } else {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next case.
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, expected);
    }
}

class TrustedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array.
        char pattern[] = "/tmp/zr70-trusted-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string make_file(const std::string& name, const std::string& text, mode_t mode) const {
        const std::string p = path(name);
        // The temporary stream closes at the end of this statement, so the text is written before
        // the mode changes.
        std::ofstream(p) << text;
        // New files get at most 0666 less the umask; chmod sets the exact bits, including execute
        // bits.
        chmod(p.c_str(), mode);
        return p;
    }

    std::string folder_;
};

TEST_F(TrustedFileTest, FilesOfThisUserOrRootThatNoOneElseMayWriteAreTrusted) {
    struct Case {
        const char* what;
        enum { kFile, kLink, kFifo, kFolder } kind;
        uid_t owner;
        mode_t mode;
        const char* why;  // nullptr: trusted
    };
    // 0775 adds only the group's write bit to 0755, and 0757 only that of others, so each half of
    // the write check is tested by itself. For the link, the mode applies to its target.
    const Case cases[] = {
        {"own file 0755", Case::kFile, geteuid(), 0755, nullptr},
        {"own file 0600", Case::kFile, geteuid(), 0600, nullptr},
        {"own file writable by the group", Case::kFile, geteuid(), 0775, "may be written by other users"},
        {"own file writable by others", Case::kFile, geteuid(), 0757, "may be written by other users"},
        {"file of another user", Case::kFile, kOtherUser, 0755, "belongs to another user"},
        {"link to an own file", Case::kLink, geteuid(), 0755, "is a link"},
        {"FIFO", Case::kFifo, geteuid(), 0600, "is not a regular file"},
        {"folder", Case::kFolder, geteuid(), 0755, "is not a regular file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Names f0, f1 and so on keep the cases apart in the shared folder.
        const std::string name = "f" + std::to_string(n++);
        const std::string p = path(name);
        switch (c.kind) {
            case Case::kFile:
                make_file(name, "x", c.mode);
                break;
            case Case::kLink:
                make_file(name + ".target", "x", c.mode);
                // The relative target resolves from the link's own folder. The target would pass
                // the checks itself, so a followed link would show up as a missing reason.
                ASSERT_EQ(symlink((name + ".target").c_str(), p.c_str()), 0);
                break;
            case Case::kFifo:
                ASSERT_EQ(mkfifo(p.c_str(), c.mode), 0);
                break;
            case Case::kFolder:
                ASSERT_EQ(mkdir(p.c_str(), c.mode), 0);
                break;
        }
        if (!give_to(p, c.owner, c.what)) continue;
        const FileDescriptor folder = open_folder(folder_);
        ASSERT_TRUE(folder.valid());
        // Opening never blocks, not even on a FIFO without a writer.
        const FileDescriptor fd = open_in_place(folder.get(), name);
        ASSERT_TRUE(fd.valid());
        expect_reason(untrusted_file(fd.get()), c.why);
    }
    EXPECT_FALSE(open_in_place(AT_FDCWD, path("missing")).valid());
    // An empty name is refused before openat is called.
    EXPECT_FALSE(open_in_place(AT_FDCWD, "").valid());
}

TEST_F(TrustedFileTest, TheDescriptorKeepsTheFileThatWasOpenedWhenItsNameIsSwapped) {
    const std::string p = make_file("program", "first", 0755);
    const FileDescriptor fd = open_in_place(AT_FDCWD, p);
    ASSERT_TRUE(fd.valid());
    struct stat opened {};
    ASSERT_EQ(fstat(fd.get(), &opened), 0);

    // Another file is renamed over the name: the descriptor still reaches the first one, and its
    // /proc name opens the first one's bytes.
    make_file("other", "second", 0755);
    // The first file loses its name here, but the open descriptor keeps its inode alive. That
    // inode number cannot be reused meanwhile, so comparing it below identifies the file.
    ASSERT_EQ(rename(path("other").c_str(), p.c_str()), 0);
    struct stat now {};
    ASSERT_EQ(fstat(fd.get(), &now), 0);
    EXPECT_EQ(now.st_ino, opened.st_ino);
    // An O_PATH descriptor cannot be read directly; opening its /proc name yields a readable
    // stream on the same file.
    std::ifstream in(descriptor_path(fd.get()));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "first");
}

TEST_F(TrustedFileTest, AnExecutableIsOneThisUserMayRun) {
    const FileDescriptor runnable = open_in_place(AT_FDCWD, make_file("runnable", "x", 0755));
    // Without any execute bit even root is refused, so this case holds for every user running the
    // test.
    const FileDescriptor plain = open_in_place(AT_FDCWD, make_file("plain", "x", 0644));
    ASSERT_TRUE(runnable.valid());
    ASSERT_TRUE(plain.valid());
    EXPECT_TRUE(may_execute(runnable.get()));
    EXPECT_FALSE(may_execute(plain.get()));
}

TEST_F(TrustedFileTest, FoldersThatOthersMayWriteAreNotTrusted) {
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        const char* why;
    };
    // The sticky bit restricts deleting and renaming others' entries but not adding new ones, so
    // 01777 is refused like 0777.
    const Case cases[] = {
        {"own folder 0755", geteuid(), 0755, nullptr},
        {"own folder 0700", geteuid(), 0700, nullptr},
        {"open to all", geteuid(), 0777, "may be written by other users"},
        {"open to all with the sticky bit", geteuid(), 01777, "may be written by other users"},
        {"open to the group", geteuid(), 0775, "may be written by other users"},
        {"folder of another user", kOtherUser, 0755, "belongs to another user"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = path("d" + std::to_string(n++));
        ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
        // The umask would cut mkdir's mode, typically turning 0777 into 0755 and defeating the
        // case; chmod applies it exactly.
        ASSERT_EQ(chmod(p.c_str(), c.mode), 0);
        if (!give_to(p, c.owner, c.what)) continue;
        const FileDescriptor fd = open_folder(p);
        ASSERT_TRUE(fd.valid());
        expect_reason(untrusted_folder(fd.get()), c.why);
    }
    // A file is no folder to take entries from.
    EXPECT_FALSE(open_folder(make_file("file", "x", 0644)).valid());
}

}  // namespace
}  // namespace zr70::platform
