// The simulator host: its command line, its refusals, and a real host that
// serves requests of its arm's block and ends cleanly on the end signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/model/block_layout.hpp"
#include "platform/errors.hpp"
#include "platform/host_channel.hpp"
#include "platform/names.hpp"
#include "platform/process.hpp"
#include "platform/shm.hpp"
#include "simhost/host_arguments.hpp"
#include "simhost/start_token.hpp"
#include "zrlib/tests/host_process.hpp"

namespace {

using zr70::testing::eventually;
using zr70::testing::HostScope;
using zr70::testing::run_capture;
using zr70::testing::simhost_path;

// The table fixes how lenient the parser is: leading blanks, a plus sign, leading zeros and text
// after the digits are accepted, so "3x" gives 3, while input without a digit gives -1 and not arm
// 0. The two huge values guard against overflow: 4294967299 is 2^32 + 3, which would pass as arm 3
// if it were cut to 32 bits. The 21 characters of the last entry show that the value counts, not
// the length.
TEST(HostArguments, ArmNumbersParseAsDecimalLongs) {
    const std::pair<const char*, int32_t> cases[] = {
        {"3", 3},
        {"03", 3},
        {"  15", 15},
        {"+7", 7},
        {"0", 0},
        {"-0", 0},
        {"3x", 3},
        {"16", -1},
        {"-1", -1},
        {"x3", -1},
        {"", -1},
        {"+", -1},
        {" ", -1},
        {"4294967299", -1},
        {"99999999999999999999", -1},
        {"000000000000000000015", 15},
    };
    for (const auto& [text, arm] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(zr70::simhost::parse_arm_number(text), arm);
    }
    // A null pointer is refused like text without digits, so callers can tell it from arm 0.
    EXPECT_EQ(zr70::simhost::parse_arm_number(nullptr), -1);
}

// The parser keeps both the number and the text of the arm: "03" yields arm 3, but the title is
// made from the text and stays "ARM03".
TEST(HostArguments, ExactlyTheTokenAndAnArm) {
    zr70::simhost::HostArguments args;
    const char* token = zr70::kSimhostStartToken;
    const char* good[] = {"simhost", token, "03"};
    ASSERT_EQ(zr70::simhost::parse_host_arguments(3, good, &args), zr70::simhost::kArgsOk);
    EXPECT_EQ(args.arm, 3);
    EXPECT_EQ(zr70::simhost::host_title(args.arm_text), "ARM03");

    const char* none[] = {"simhost"};
    // This token differs from the right one only in the case of its last letter, and the next one
    // only lacks that letter, so a comparison that ignored case or accepted a prefix would fail
    // here.
    const char* wrong_token[] = {"simhost", "ZR70SimRuN", "3"};
    const char* token_prefix[] = {"simhost", "ZR70SimRu", "3"};
    const char* extra[] = {"simhost", token, "3", "4"};
    const char* bad_arm[] = {"simhost", token, "16"};
    EXPECT_EQ(zr70::simhost::parse_host_arguments(1, none, &args), zr70::simhost::kArgsNoToken);
    EXPECT_EQ(zr70::simhost::parse_host_arguments(3, wrong_token, &args), zr70::simhost::kArgsNoToken);
    EXPECT_EQ(zr70::simhost::parse_host_arguments(3, token_prefix, &args), zr70::simhost::kArgsNoToken);
    // A surplus argument gives the same result as a missing token although the token itself is
    // right; kArgsBadArm is expected only once count and token both fit.
    EXPECT_EQ(zr70::simhost::parse_host_arguments(4, extra, &args), zr70::simhost::kArgsNoToken);
    EXPECT_EQ(zr70::simhost::parse_host_arguments(3, bad_arm, &args), zr70::simhost::kArgsBadArm);
}

// Each refusal is run as a real process. The exit code is 0 in these cases too, so a caller can't
// recognise a refusal by it, and the test has to compare the whole output.
TEST(HostRefusals, WithoutTheTokenOrWithABadArmNothingStarts) {
    HostScope scope("sha");
    const std::string independent = std::string(zr70::simhost::kIndependentStartText) + "\n";
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {{}, independent},
        {{"3"}, independent},
        {{"wrongtoken", "3"}, independent},
        {{zr70::kSimhostStartToken, "3", "extra"}, independent},
        {{zr70::kSimhostStartToken, "16"}, "ARM16: the arm number must be 0 to 15.\n"},
    };
    for (const Case& c : cases) {
        const zr70::testing::Captured run = run_capture(simhost_path(), c.args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output, c.output);
    }
    // Arm 3 is the number given in the refused command lines with a valid arm, so a host that had
    // started in spite of its message would show up here by its channel.
    EXPECT_EQ(zr70::platform::host_channel_find(3), zr70::platform::kErrNotFound);
}

// A host started as the library starts it: ready once its core runs.
class RunningHost {
  public:
    // The block is opened only after the host has started successfully. If the start or the name
    // lookup fails, block_rc_ keeps its -1 and ok() is false. Nothing in this class ends the
    // process: the object only holds the pid and its own view of the block.
    explicit RunningHost(int arm) : arm_(arm) {
        rc_ = zr70::platform::start_process(simhost_path(), {zr70::kSimhostStartToken, std::to_string(arm)},
                                            5000, &pid_);
        std::string name;
        if (rc_ == 0 && zr70::platform::block_name(arm, &name) == 0)
            block_rc_ = block_.open(name.c_str(), zr70::platform::kArmBlockSize);
    }
    // Must be checked before reply() or request() is used, since both reinterpret the mapped
    // memory without testing that there is any.
    bool ok() const { return rc_ == 0 && block_rc_ == 0; }
    pid_t pid() const { return pid_; }
    zr70::ReplyArea& reply() { return reinterpret_cast<zr70::ArmSharedBlock*>(block_.data())->host[0].reply; }
    zr70::RequestBlock& request() {
        return reinterpret_cast<zr70::ArmSharedBlock*>(block_.data())->host[0].request;
    }

  private:
    int arm_;
    int rc_ = -1;
    int block_rc_ = -1;
    pid_t pid_ = -1;
    zr70::platform::SharedMemory block_;
};

TEST(RunningHostTest, ServesRequestsOfItsArmAndRefusesASecondHost) {
    HostScope scope("shb");
    RunningHost host(7);
    ASSERT_TRUE(host.ok());
    EXPECT_FLOAT_EQ(zr70::load_acquire(host.reply().core_version), 3.0f);

    // "+7" is a different text for the same arm, so the refusal must go by the parsed number and
    // not by the spelling. The message still repeats the text as it was typed.
    const zr70::testing::Captured second = run_capture(simhost_path(), {zr70::kSimhostStartToken, "+7"});
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.output, "ARM+7 simulator is already started.\n");
    EXPECT_TRUE(zr70::testing::process_running(host.pid()));

    // A request as the library writes it, signalled over the channel.
    host.request().cmd_class = 0;
    host.request().cmd_code = 100;
    // Both counters are read before the request is counted. Read afterwards, they might already
    // include this request, and the waits for exactly one more would never succeed.
    const int32_t ack = zr70::load_acquire(host.reply().ack_count);
    const int32_t done = zr70::load_acquire(host.reply().done_count);
    // The count is raised with release order after the command fields are written, so a host that
    // sees the new count also sees the class and code that belong to it. The signal on the channel
    // follows last, when there is something to find.
    zr70::fetch_add_release(host.reply().req_count, 1);
    zr70::platform::HostChannelSender sender;
    ASSERT_EQ(sender.open(7), 0);
    ASSERT_EQ(sender.signal(), 0);
    EXPECT_TRUE(eventually([&] { return zr70::load_acquire(host.reply().ack_count) == ack + 1; }));
    EXPECT_TRUE(eventually([&] { return zr70::load_acquire(host.reply().done_count) == done + 1; }));

    // The channel of another arm is not this host's.
    EXPECT_EQ(zr70::platform::host_channel_find(6), zr70::platform::kErrNotFound);
}

// The same arm is used for all three signals, so every round after the first also needs the
// previous host to have given the arm up.
TEST(RunningHostTest, EndSignalsStopTheCoreAndFreeTheArm) {
    HostScope scope("shc");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        RunningHost host(2);
        ASSERT_TRUE(host.ok());
        ASSERT_EQ(kill(host.pid(), sig), 0);
        // The wait for the process to end comes first, because the version and the channel are
        // only settled then. The version can still be read afterwards, as the test holds its own
        // mapping of the block.
        ASSERT_TRUE(eventually([&] { return !zr70::testing::process_running(host.pid()); }));
        // The core was stopped (it withdraws its version), then the channel freed.
        EXPECT_EQ(zr70::load_acquire(host.reply().core_version), 0.0f);
        EXPECT_EQ(zr70::platform::host_channel_find(2), zr70::platform::kErrNotFound);
    }
}

// The host loads only a core that no one but its user or root could have put beside it: a link
// under the core's name, a core others may write or one of another user ends the host before it
// is ready, with the reason; the same core as a plain file of this user is loaded.
TEST(HostCore, ACoreThatAnotherUserCouldHavePlantedIsNotLoaded) {
    HostScope scope("shp");
    const std::string bin = zr70::testing::bin_folder();
    struct Case {
        const char* what;
        bool link;
        uid_t owner;
        mode_t mode;
        const char* why;  // nullptr: loaded
    };
    // Each refused case breaks one rule alone. Mode 0646 gives write access to others but not to
    // the group, and 0665 to the group but not to others, so a check of just one of the two bits
    // would let one case through.
    const Case cases[] = {
        {"a link to the real core", true, ::geteuid(), 0755, "is a link"},
        {"writable by others", false, ::geteuid(), 0646, "may be written by other users"},
        {"writable by the group", false, ::geteuid(), 0665, "may be written by other users"},
        {"of another user", false, 65534, 0755, "belongs to another user"},
        {"this user's own", false, ::geteuid(), 0755, nullptr},
    };
    // Every case gets its own arm, from 10 upwards, and a folder named after it, so neither a
    // running host nor leftover files of one case can influence the next. The skipped case has to
    // advance the number as well.
    int arm = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = scope.folder() / ("host" + std::to_string(arm));
        std::filesystem::create_directories(folder);
        const std::string program = (folder / "simhost").string();
        const std::string core = (folder / "libmotcore.so").string();
        // The host is copied too, because it looks for the core beside its own executable; started
        // from the bin folder it would find the real one.
        std::filesystem::copy_file(bin + "/simhost", program);
        if (c.link) {
            std::filesystem::create_symlink(bin + "/libmotcore.so", core);
        } else {
            std::filesystem::copy_file(bin + "/libmotcore.so", core);
            // A group of -1 leaves the group unchanged. Giving a file to another user needs
            // privileges, so without them just this case is left out and the loop goes on.
            if (::chown(core.c_str(), c.owner, static_cast<gid_t>(-1)) != 0) {
                std::printf("[ SKIPPED  ] %s: the owner cannot be changed by this user\n", c.what);
                ++arm;
                continue;
            }
            // The mode is set explicitly, since chmod is not subject to the umask and the copy's
            // own permissions would not give the case's bits.
            ASSERT_EQ(::chmod(core.c_str(), c.mode), 0);
        }
        // The host's messages go to a file in place of this test's standard error.
        const std::string messages = (folder / "messages").string();
        const int saved = ::dup(2);
        // Close-on-exec applies to this descriptor but not to the duplicate made on 2, so the
        // started host inherits the file only as its standard error. The original is put back
        // before the checks, so that their failures don't land in the file.
        const int into = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(into, 0);
        ::dup2(into, 2);
        ::close(into);
        pid_t pid = -1;
        const int rc = zr70::platform::start_process(program, {zr70::kSimhostStartToken, std::to_string(arm)},
                                                     20000, &pid);
        ::dup2(saved, 2);
        ::close(saved);
        if (c.why == nullptr) {
            EXPECT_EQ(rc, zr70::platform::kOk);
        } else {
            EXPECT_EQ(rc, zr70::platform::kErrEnded);
            const std::string expected = "ARM" + std::to_string(arm) +
                                         ": the controller core cannot be loaded: \"" + core + "\" " + c.why +
                                         "\n";
            // The whole file is compared, so the reason must be the only thing the host wrote.
            EXPECT_EQ(zr70::testing::read_file(messages), expected);
            EXPECT_EQ(zr70::platform::host_channel_find(arm), zr70::platform::kErrNotFound);
        }
        // Only a case that left a pid has a process to end; the loaded core's host would otherwise
        // go on running.
        if (pid > 0) zr70::testing::end_host(pid);
        ++arm;
    }
}

}  // namespace
