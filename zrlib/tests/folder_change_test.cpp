// A folder whose files change together: a change killed at each of its steps (a child process
// dies there) leaves a folder that the next save or load finishes as wholly the old or wholly the
// new set of files, with nothing left behind; a journal found in the folder is finished, or undone
// when it is not complete, and names in it that are not temporaries of the folder are never
// touched.
#include "zrlib/folder_change.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zrlib/tests/file_test_support.hpp"

namespace {

using zr70::platform::ReplacingFile;
using zrlib::testing::read_bytes;
using zrlib::testing::ScratchFolder;
using zrlib::testing::write_bytes;

constexpr const char* kJournal = "project.journal";

using Files = std::map<std::string, std::string>;  // name -> contents

Files folder_files(const ScratchFolder& folder) {
    Files files;
    for (const std::string& name : folder.names()) files[name] = read_bytes(folder.file(name));
    return files;
}

void put_files(const ScratchFolder& folder, const Files& files) {
    for (const auto& [name, contents] : files) write_bytes(folder.file(name), contents);
}

// Makes `files` one change of the folder, the list file last as a project save does.
int change_folder(const ScratchFolder& folder, const Files& files, const zrlib::ChangeStep& step = {}) {
    zrlib::FolderChange change(folder.path(), kJournal);
    std::vector<std::string> order;
    for (const auto& entry : files)
        if (entry.first != "project.csv") order.push_back(entry.first);
    if (files.count("project.csv") != 0) order.push_back("project.csv");
    for (const std::string& name : order) {
        auto file = std::make_unique<ReplacingFile>();
        if (file->open(folder.file(name)) != 0 || file->write(files.at(name)) != 0) return -1;
        change.add(std::move(file), name);
    }
    return change.commit(step);
}

// Runs the change in a child that dies at step (kind, count); true when it died there.
bool killed_at(const ScratchFolder& folder, const Files& files, int32_t kind, std::size_t count) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        change_folder(folder, files, [&](int32_t k, std::size_t n) {
            if (k == kind && n == count) ::raise(SIGKILL);
        });
        ::_exit(3);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int finish(const ScratchFolder& folder) {
    const zrlib::FolderHold hold(folder.path());
    return zrlib::finish_folder_change(hold, kJournal);
}

struct Stop {
    int32_t kind;
    std::size_t count;
    bool new_files;  // what the folder holds once the stop is finished
};

// The steps of a change of four files, in order: the journal names the temporaries, four are
// completed, the journal is marked complete, four renames.
const Stop kStops[] = {
    {'J', 1, false}, {'K', 1, false}, {'K', 2, false}, {'K', 4, false}, {'J', 2, true},
    {'R', 1, true},  {'R', 2, true},  {'R', 3, true},  {'R', 4, true},
};

TEST(FolderChange, AChangeKilledAtAnyStepIsFinishedAsWhollyOldOrWhollyNew) {
    const Files old_files = {{"project.csv", "old list\n1\n2\n"}, {"1.csv", "old 1\n"}, {"2.csv", "old 2\n"}};
    const Files new_files = {{"project.csv", "new list\n1\n2\n3\n"},
                             {"1.csv", "new 1\n"},
                             {"2.csv", "new 2\n"},
                             {"3.csv", "new 3\n"}};
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(std::string(1, static_cast<char>(stop.kind)) + std::to_string(stop.count));
        ScratchFolder folder;
        put_files(folder, old_files);
        ASSERT_TRUE(killed_at(folder, new_files, stop.kind, stop.count));
        EXPECT_EQ(folder_files(folder).count(kJournal), 1u) << "the stop leaves its journal";
        ASSERT_EQ(finish(folder), 0);
        EXPECT_EQ(folder_files(folder), stop.new_files ? new_files : old_files);
        ASSERT_EQ(finish(folder), 0) << "nothing is left to finish";
        EXPECT_EQ(folder_files(folder), stop.new_files ? new_files : old_files);
    }
}

TEST(FolderChange, AFirstChangeOfAnEmptyFolderKilledAtAnyStepLeavesNothingOrTheWholeSet) {
    const Files new_files = {
        {"project.csv", "list\n1\n"}, {"1.csv", "one\n"}, {"2.csv", "two\n"}, {"7.csv", "x\n"}};
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(std::string(1, static_cast<char>(stop.kind)) + std::to_string(stop.count));
        ScratchFolder folder;
        ASSERT_TRUE(killed_at(folder, new_files, stop.kind, stop.count));
        ASSERT_EQ(finish(folder), 0);
        EXPECT_EQ(folder_files(folder), stop.new_files ? new_files : Files{});
    }
}

TEST(FolderChange, TheNextChangeFinishesAStoppedOneFirst) {
    const Files old_files = {{"project.csv", "old\n"}, {"1.csv", "old 1\n"}, {"2.csv", "old 2\n"}};
    const Files stopped = {{"project.csv", "mid\n"}, {"1.csv", "mid 1\n"}, {"2.csv", "mid 2\n"}};
    const Files next = {{"project.csv", "next\n"}, {"1.csv", "next 1\n"}};
    ScratchFolder folder;
    put_files(folder, old_files);
    ASSERT_TRUE(killed_at(folder, stopped, 'R', 1));
    EXPECT_EQ(read_bytes(folder.file("1.csv")), "mid 1\n") << "a mixed folder until it is finished";
    EXPECT_EQ(read_bytes(folder.file("2.csv")), "old 2\n");
    ASSERT_EQ(change_folder(folder, next), 0);
    Files expected = next;
    expected["2.csv"] = "mid 2\n";  // the stopped change's file that the next one leaves as it is
    EXPECT_EQ(folder_files(folder), expected);
}

TEST(FolderChange, FoundJournalsAreFinishedOrUndoneAndTouchNothingElse) {
    struct Case {
        const char* what;
        std::string journal;
        Files after;  // besides 1.csv "old", which every case starts with
        int expected;
    };
    const std::string part = "1.csv.part99_1";
    const Case cases[] = {
        {"complete", "ZR70 folder change\n" + part + "\nend\n", {{"1.csv", "part"}}, 0},
        {"complete, the part renamed already",
         "ZR70 folder change\n2.csv.part9_3\nend\n",
         {{"1.csv", "old"}, {part, "part"}},
         0},
        {"not complete", "ZR70 folder change\n" + part + "\n", {{"1.csv", "old"}}, 0},
        {"end without its line break", "ZR70 folder change\n" + part + "\nend", {{"1.csv", "old"}}, 0},
        {"names outside the folder or not parts",
         "ZR70 folder change\n" + part + "\n../outside.part1_1\n/tmp/x.part1_1\n1.csv\n.part1_1\nend\n",
         {{"1.csv", "old"}, {"outside.part1_1", "keep"}},
         0},
        {"another header", "something else\n" + part + "\nend\n", {{"1.csv", "old"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        put_files(folder, {{"1.csv", "old"}, {part, "part"}, {kJournal, c.journal}});
        if (c.after.count("outside.part1_1") != 0) write_bytes(folder.file("outside.part1_1"), "keep");
        EXPECT_EQ(finish(folder), c.expected);
        EXPECT_EQ(folder_files(folder), c.after);
    }

    // A journal that is no regular file, or a part that is none, is left for a later look.
    ScratchFolder folder;
    write_bytes(folder.file("1.csv"), "old");
    ASSERT_EQ(::symlink(folder.file("1.csv").c_str(), folder.file(kJournal).c_str()), 0);
    EXPECT_EQ(finish(folder), -1);
    ASSERT_EQ(::unlink(folder.file(kJournal).c_str()), 0);
    ASSERT_EQ(::mkdir(folder.file(part).c_str(), 0700), 0);
    write_bytes(folder.file(kJournal), "ZR70 folder change\n" + part + "\nend\n");
    EXPECT_EQ(finish(folder), -1);
    EXPECT_EQ(read_bytes(folder.file("1.csv")), "old");
    EXPECT_EQ(folder_files(folder).count(kJournal), 1u);
    ASSERT_EQ(::rmdir(folder.file(part).c_str()), 0);
    EXPECT_EQ(finish(folder), 0) << "the part gone: renamed already";
    EXPECT_EQ(folder_files(folder), (Files{{"1.csv", "old"}}));
}

TEST(FolderChange, AChangeThatCannotCompleteItsFilesLeavesTheFolderAsItWas) {
    ScratchFolder folder;
    put_files(folder, {{"project.csv", "old"}, {"1.csv", "old 1"}});
    zrlib::FolderChange change(folder.path(), kJournal);
    auto good = std::make_unique<ReplacingFile>();
    ASSERT_EQ(good->open(folder.file("1.csv")), 0);
    ASSERT_EQ(good->write("new 1"), 0);
    change.add(std::move(good), "1.csv");
    auto failed = std::make_unique<ReplacingFile>();
    ASSERT_EQ(failed->open(folder.file("project.csv")), 0);
    failed->abandon();  // a file whose writing failed
    change.add(std::move(failed), "project.csv");
    EXPECT_EQ(change.commit(), -1);
    EXPECT_EQ(folder_files(folder), (Files{{"project.csv", "old"}, {"1.csv", "old 1"}}));

    zrlib::FolderChange outside(folder.path(), kJournal);
    auto file = std::make_unique<ReplacingFile>();
    ASSERT_EQ(file->open(folder.file("1.csv")), 0);
    outside.add(std::move(file), "../1.csv");
    EXPECT_EQ(outside.commit(), -1) << "a target is a name of the folder itself";
    EXPECT_EQ(zrlib::FolderChange("/nonexistent/folder", kJournal).commit(), -1);
}

}  // namespace
