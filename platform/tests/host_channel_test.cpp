// The host channel: one live host per arm, stale sockets of dead hosts, signals
// that reach the host and never block the sender, and the private folder.
#include "platform/host_channel.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.hpp"
#include "platform/tests/test_scope.hpp"

namespace zr70::platform {
namespace {

// Gives each test a runtime folder of its own and a scope from use_unique_scope, both set through
// the environment that the channel functions look at. Tests bind arms 2 and 3 only, and TearDown
// clears up after just those two.
class HostChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A runtime folder of the test's own, so that the folder checks are ours.
        char pattern[] = "/tmp/zr70-channel-test-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        testing::use_unique_scope();
    }
    void TearDown() override {
        const std::string folder = runtime_ + "/zr70";
        std::string path;
        // The paths depend on XDG_RUNTIME_DIR and the scope, so they are looked up before the
        // variable is unset. rmdir removes only an empty folder: a test that binds another arm
        // must add it here, or both folders stay behind.
        for (int arm : {2, 3}) {
            if (host_channel_path(arm, &path) == kOk) {
                unlink(path.c_str());
                unlink((path + ".lock").c_str());
            }
        }
        rmdir(folder.c_str());
        rmdir(runtime_.c_str());
        unsetenv("XDG_RUNTIME_DIR");
    }

    std::string runtime_;
};

TEST_F(HostChannelTest, SecondHostOfAnArmIsRefusedAndOtherArmsAreNot) {
    HostChannelServer first;
    ASSERT_EQ(first.bind(3), kOk);
    HostChannelServer second;
    EXPECT_EQ(second.bind(3), kErrBusy);
    HostChannelServer other_arm;
    EXPECT_EQ(other_arm.bind(2), kOk);
    first.close();
    // The same object that was refused above binds now, so a failed bind leaves it usable.
    EXPECT_EQ(second.bind(3), kOk);  // free again once the first host is gone
}

TEST_F(HostChannelTest, StaleSocketOfAKilledHostDoesNotBlockANewHost) {
    int ready[2];
    // The child writes its byte only after a successful bind, so the parent's checks cannot run
    // ahead of the host.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HostChannelServer host;
        if (host.bind(3) != kOk) _exit(1);
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that exits early makes read return 0 and the
    // test fails instead of hanging.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(host_channel_find(3), kOk);
    HostChannelServer refused;
    EXPECT_EQ(refused.bind(3), kErrBusy);

    // SIGKILL cannot be caught, so no destructor runs in the child. waitpid then makes sure the
    // process has gone before the channel is looked at again.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::string path;
    ASSERT_EQ(host_channel_path(3, &path), kOk);
    struct stat st {};
    // The file must be there for the next check to mean anything: kErrNotFound then comes from a
    // socket without a live host, not from a missing file.
    ASSERT_EQ(stat(path.c_str(), &st), 0) << "the killed host leaves its socket file";
    EXPECT_EQ(host_channel_find(3), kErrNotFound);

    HostChannelServer host;
    EXPECT_EQ(host.bind(3), kOk);
    EXPECT_EQ(host_channel_find(3), kOk);
}

TEST_F(HostChannelTest, SignalReachesTheHostsHandler) {
    HostChannelServer host;
    ASSERT_EQ(host.bind(3), kOk);
    std::mutex mutex;
    std::vector<HostSignal> received;
    std::thread receiver([&] {
        host.run([&](int32_t arm, int32_t param) {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back({arm, param});
            // stop is called from inside the handler, on the receiving thread, and run must still
            // return. The join below therefore ends only after the third signal has been handled.
            if (received.size() == 3) host.stop();
        });
    });
    HostChannelSender sender;
    ASSERT_EQ(sender.open(3), kOk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sender.signal(), kOk);
    receiver.join();
    // No lock is needed here, since join has ended the only other thread that touches the vector.
    ASSERT_EQ(received.size(), 3u);
    for (const HostSignal& s : received) {
        EXPECT_EQ(s.arm, 3);
        EXPECT_EQ(s.param, 0);
    }
}

TEST_F(HostChannelTest, StopEndsAnIdleReceiver) {
    HostChannelServer host;
    ASSERT_EQ(host.bind(3), kOk);
    std::atomic<int> result{1};
    std::thread receiver([&] { result = host.run([](int32_t, int32_t) {}); });
    // Nothing orders this call against the start of run on the other thread, so a stop that comes
    // first must end the receiver as well.
    host.stop();
    receiver.join();
    EXPECT_EQ(result.load(), kOk);
}

// run is never called, so the queue fills up. A blocking send would hang this test, and a full
// queue must still be reported as kOk.
TEST_F(HostChannelTest, FullQueueNeverBlocksNorFailsTheSender) {
    HostChannelServer host;
    ASSERT_EQ(host.bind(3), kOk);
    HostChannelSender sender;
    ASSERT_EQ(sender.open(3), kOk);
    // Far more than a socket queue holds; nobody receives.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(sender.signal(), kOk) << i;
}

TEST_F(HostChannelTest, SenderFindsNoHostAndReconnectsToANewOne) {
    HostChannelSender sender;
    EXPECT_EQ(sender.open(3), kErrNotFound);
    EXPECT_EQ(host_channel_find(3), kErrNotFound);
    {
        HostChannelServer host;
        ASSERT_EQ(host.bind(3), kOk);
        ASSERT_EQ(sender.open(3), kOk);
        EXPECT_EQ(sender.signal(), kOk);
    }
    // The host was destroyed at the end of the block, while the sender still has its earlier
    // connection.
    EXPECT_EQ(sender.signal(), kErrNotFound);  // the host went away
    HostChannelServer next;
    ASSERT_EQ(next.bind(3), kOk);
    // There is no second open: signal itself finds the new host of the arm given to open before.
    EXPECT_EQ(sender.signal(), kOk);
}

TEST_F(HostChannelTest, ScopesKeepChannelsApart) {
    HostChannelServer host;
    ASSERT_EQ(host.bind(3), kOk);
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string mine = getenv("ZR70_IPC_SCOPE");
    setenv("ZR70_IPC_SCOPE", (mine + "other").c_str(), 1);
    EXPECT_EQ(host_channel_find(3), kErrNotFound);
    HostChannelServer other;
    EXPECT_EQ(other.bind(3), kOk);
    other.close();
    // TearDown builds its paths from the scope in force, so the test's own scope has to be back by
    // then, as well as for the find below.
    setenv("ZR70_IPC_SCOPE", mine.c_str(), 1);
    EXPECT_EQ(host_channel_find(3), kOk);
}

TEST_F(HostChannelTest, FolderOpenToOthersOrNotOursIsRefused) {
    const std::string folder = runtime_ + "/zr70";
    std::string out;
    ASSERT_EQ(channel_folder(&out), kOk);
    EXPECT_EQ(out, folder);
    struct stat st {};
    // The folder did not exist before, so channel_folder made it, with access for its owner alone.
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Read access for others is enough for a refusal, even though they cannot write, and bind and
    // find give the same error.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(channel_folder(&out), kErrPermission);
    HostChannelServer host;
    EXPECT_EQ(host.bind(3), kErrPermission);
    EXPECT_EQ(host_channel_find(3), kErrPermission);
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

    // A link in place of the folder is refused too.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    ASSERT_EQ(symlink("/tmp", folder.c_str()), 0);
    EXPECT_EQ(channel_folder(&out), kErrPermission);
    // The link has to go by unlink: the rmdir in TearDown does not remove links, and the runtime
    // folder would then not be empty.
    ASSERT_EQ(unlink(folder.c_str()), 0);
}

TEST_F(HostChannelTest, WithoutRuntimeFolderTheChannelLivesInAUserFolderUnderTmp) {
    unsetenv("XDG_RUNTIME_DIR");
    std::string out;
    ASSERT_EQ(channel_folder(&out), kOk);
    // The user id in the name keeps the users of the shared /tmp apart.
    EXPECT_EQ(out, "/tmp/zr70-" + std::to_string(geteuid()));
}

}  // namespace
}  // namespace zr70::platform
