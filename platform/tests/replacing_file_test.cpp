// Files replaced only by a complete copy: what a save that dies leaves behind, and the temporary
// files of dead savers that the next save of the same target removes.
#include "platform/replacing_file.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zr70::platform::ReplacingFile;

// A temporary folder that lives as long as its test. The destructor unlinks every entry and then
// removes the folder, which works for plain files only, so tests must not make subfolders in it.
class Folder {
  public:
    Folder() {
        std::string pattern = "/tmp/zrreplace.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        // names returns a finished list, so the folder is not being read while its entries are
        // removed.
        for (const std::string& name : names()) ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") out.push_back(n);
            }
            ::closedir(dir);
        }
        // readdir gives no fixed order; sorting lets tests compare the whole list with ==.
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::string path_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anyone reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A pid that no process has: a child that has ended and been reaped.
pid_t gone_pid() {
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // program.
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(ReplacingFile, ASaveThatDiesBeforeItsCommitLeavesTheOldFileAndNoOtherFile) {
    Folder folder;
    const std::string target = folder.file("1.csv");
    write_file(target, "old\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReplacingFile file;
        // Exit code 1 marks a failed preparation and 2 the intended death, so the parent can tell
        // that the write had really succeeded.
        if (file.open(target) != 0 || file.write("new, but never complete\n") != 0) ::_exit(1);
        ::_exit(2);  // ends without commit or abandon, as a killed save does
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(contents(target), "old\n");
    // Checked before any other open of this target, so the clean folder is not the work of a later
    // save's tidying.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"1.csv"});

    ReplacingFile file;
    ASSERT_EQ(file.open(target, 0600), 0);
    ASSERT_EQ(file.write("new\n"), 0);
    EXPECT_EQ(contents(target), "old\n") << "nothing replaces the target before the commit";
    ASSERT_EQ(file.commit(), 0);
    EXPECT_EQ(contents(target), "new\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"1.csv"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mode given to open ends up on the target, in place of the one the old file had.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReplacingFile, TheNextSaveRemovesOnlyTheTemporariesOfDeadSaversOfTheSameTarget) {
    Folder folder;
    const std::string target = folder.file("project.csv");
    // A temporary is named after its target, then .tmp, the saver's pid, an underscore and a
    // number. The pid is what tells a dead saver's file from a live one's.
    const std::string dead = "project.csv.tmp" + std::to_string(gone_pid()) + "_3";
    // The parent process is still running and is not this process, so it stands for another saver
    // at work.
    const std::string live = "project.csv.tmp" + std::to_string(::getppid()) + "_0";
    const std::string other_target = "2.csv.tmp" + std::to_string(gone_pid()) + "_0";
    // Has an x where the pid belongs, so it must not be taken for a temporary.
    const std::string not_ours = "project.csv.tmpx_1";
    for (const std::string& name : {dead, live, other_target, not_ours}) write_file(folder.file(name), "x");

    // The unnamed object is destroyed at the end of the statement, so the list below shows what
    // open removed and nothing of its own.
    ASSERT_EQ(ReplacingFile().open(target), 0);  // abandoned at once
    std::vector<std::string> left = {live, other_target, not_ours};
    // names is sorted, so the expected list must be too: the entry starting with 2.csv comes
    // before those starting with project.csv.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(folder.names(), left);
}

TEST(ReplacingFile, AbandonedAndFailedFilesLeaveTheTargetAsItWas) {
    Folder folder;
    const std::string target = folder.file("k.dat");
    write_file(target, "old");
    {
        ReplacingFile file;
        ASSERT_EQ(file.open(target), 0);
        // The block ends without a commit, so the destructor has to drop the written bytes.
        ASSERT_EQ(file.write("new"), 0);
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"k.dat"});
    ReplacingFile missing_folder;
    // open does not create the missing folder "none"; it fails.
    EXPECT_EQ(missing_folder.open(folder.file("none/k.dat")), -1);
}

TEST(ReplacingFile, AKeptFileTakesItsNewNameAndNeverReplacesAFileOfThatName) {
    Folder folder;
    const std::string target = folder.file("2.csv");
    write_file(target, "old");
    write_file(folder.file("taken"), "someone else's");
    {
        ReplacingFile file;
        ASSERT_EQ(file.open(target, 0600), 0);
        ASSERT_EQ(file.write("new"), 0);
        // keep_as names the new file without touching the target and ends the object's hold on it.
        // That is why commit fails next and the destructor leaves the file in place.
        ASSERT_EQ(file.keep_as(folder.file("2.csv.part")), 0);
        EXPECT_EQ(file.commit(), -1) << "the file is no longer the object's";
    }
    EXPECT_EQ(contents(target), "old") << "the target is the caller's to replace";
    EXPECT_EQ(contents(folder.file("2.csv.part")), "new") << "a kept file outlives its object";
    struct stat st {};
    ASSERT_EQ(::stat(folder.file("2.csv.part").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ReplacingFile second;
    ASSERT_EQ(second.open(target), 0);
    ASSERT_EQ(second.write("newer"), 0);
    // A name already in use makes keep_as fail, and the file that has it keeps its contents.
    EXPECT_EQ(second.keep_as(folder.file("taken")), -1);
    EXPECT_EQ(contents(folder.file("taken")), "someone else's");
    ReplacingFile failed;
    ASSERT_EQ(failed.open(target), 0);
    failed.abandon();
    // After abandon there is no file left to name, so nothing may appear as 3.csv.part.
    EXPECT_EQ(failed.keep_as(folder.file("3.csv.part")), -1);
    std::vector<std::string> names = {"2.csv", "2.csv.part", "taken"};
    // The object second is still open here, yet neither it nor the refused keep_as calls have
    // added a name to the folder.
    EXPECT_EQ(folder.names(), names);
}

}  // namespace
