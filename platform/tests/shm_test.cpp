// The named shared block: one creator, zero fill only on creation, size and
// owner checks, views of two processes on the same memory.
#include "platform/shm.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/names.hpp"
#include "platform/tests/test_scope.hpp"

namespace zr70::platform {
namespace {

// Checks SharedMemory through its status codes and the bytes it maps, with forked children
// standing in as the other processes. The fixture derives one name per test under a
// process-specific scope and removes it before and after, so a test begins with no object of that
// name. Children report through their exit status, since a gtest failure recorded in a child would
// not reach the parent's results. Where a test needs an object in a particular state, it prepares
// one with raw shm_open before calling open().
class SharedMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::use_unique_scope();
        ASSERT_EQ(block_name(3, &name_), kOk);
        // A leftover of that name, possible because process ids are reused, would make created()
        // false and bring old bytes along.
        SharedMemory::remove(name_.c_str());
    }
    void TearDown() override { SharedMemory::remove(name_.c_str()); }

    std::string name_;
};

TEST_F(SharedMemoryTest, OnlyTheCreatorZeroFillsAcrossProcesses) {
    SharedMemory block;
    ASSERT_EQ(block.open(name_.c_str(), kArmBlockSize), kOk);
    EXPECT_TRUE(block.created());
    ASSERT_EQ(block.size(), kArmBlockSize);
    for (size_t i = 0; i < kArmBlockSize; ++i) ASSERT_EQ(block.data()[i], 0) << i;
    // The nonzero pattern would expose an opener that zero fills again: the child would find 0 and
    // exit with code 3.
    std::memset(block.data(), 0x5A, kArmBlockSize);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child also inherits the parent's mapping through fork, so it opens the block by name
        // to get a view that open() itself produced.
        SharedMemory view;
        int code = 0;
        if (view.open(name_.c_str(), kArmBlockSize) != kOk)
            code = 1;
        else if (view.created())
            code = 2;
        else {
            for (size_t i = 0; i < kArmBlockSize && code == 0; ++i)
                if (view.data()[i] != 0x5A) code = 3;
            view.data()[100] = 0x11;  // seen by the parent through its own view
        }
        // _exit skips destructors and the rest of the inherited test run, including a TearDown
        // that would remove the name.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(block.data()[100], 0x11);
    EXPECT_EQ(block.data()[101], 0x5A);
}

TEST_F(SharedMemoryTest, RacingProcessesEndWithExactlyOneCreator) {
    constexpr int kRacers = 8;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kRacers; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // read() reports end of file only once no process holds a write end, so each child
            // must drop its inherited copy.
            close(go[1]);
            char byte;
            [[maybe_unused]] ssize_t n = read(go[0], &byte, 1);  // all start together
            SharedMemory view;
            if (view.open(name_.c_str(), kArmBlockSize) != kOk) _exit(3);
            _exit(view.created() ? 1 : 0);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);  // end of file releases every racer at once
    int creators = 0;
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3);
        // Exit codes are 1 for the creator and 0 for the others, so eight racers should add up to
        // 1 + 7 * 0 = 1.
        creators += WEXITSTATUS(status);
    }
    EXPECT_EQ(creators, 1);
}

TEST_F(SharedMemoryTest, ExistingObjectOfAnotherSizeIsRefused) {
    SharedMemory small;
    ASSERT_EQ(small.open(name_.c_str(), 4096), kOk);
    SharedMemory block;
    EXPECT_EQ(block.open(name_.c_str(), kArmBlockSize), kErrSize);
    EXPECT_FALSE(block.is_open());
    EXPECT_EQ(block.data(), nullptr);
}

TEST_F(SharedMemoryTest, ObjectOpenToOthersIsRefused) {
    const std::string path = "/" + name_;
    const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kArmBlockSize), 0);
    // fchmod is not cut by the umask, as the mode passed to shm_open is. The size is already
    // right, so only the mode can cause the refusal.
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);
    SharedMemory block;
    EXPECT_EQ(block.open(name_.c_str(), kArmBlockSize), kErrPermission);
    EXPECT_FALSE(block.is_open());
}

TEST_F(SharedMemoryTest, CreatedObjectIsPrivateToTheUser) {
    SharedMemory block;
    ASSERT_EQ(block.open(name_.c_str(), kArmBlockSize), kOk);
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm/" + name_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(SharedMemoryTest, OpenerSizesAnObjectItsCreatorLeftUnsized) {
    const std::string path = "/" + name_;
    const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);  // a creator that died before sizing it
    SharedMemory block;
    ASSERT_EQ(block.open(name_.c_str(), kArmBlockSize), kOk);
    EXPECT_FALSE(block.created());
    // Reading the last byte shows that the object was extended to its full size; access to a page
    // beyond its end would raise SIGBUS.
    EXPECT_EQ(block.data()[kArmBlockSize - 1], 0);
}

TEST_F(SharedMemoryTest, BadNamesAreRefused) {
    SharedMemory block;
    for (const char* bad : {"", "a/b", "/Kinema00"}) EXPECT_EQ(block.open(bad, 64), kErrArgument) << bad;
    EXPECT_EQ(block.open(nullptr, 64), kErrArgument);
    EXPECT_EQ(block.open(name_.c_str(), 0), kErrArgument);
}

}  // namespace
}  // namespace zr70::platform
