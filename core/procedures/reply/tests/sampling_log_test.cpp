// The sampling log: period and duration of a request, the line format, the errors of start and
// end, and the samples task 1 takes on its ticks (driven here tick by tick).
#include "core/procedures/reply/sampling_log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/motion/tick_cycle.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/tests/arm_fixture.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

// These tests take the sampling log from request to text file with no task running. The period,
// duration and format functions are called directly. The fixture tests put start and end requests
// into slot 0, step task 1's tick by hand, and read back the log's state, the error word and the
// file. They share the arm's log and the process's current directory, since the log is written
// under a relative name. The usual order is start, ticks, end, and each result is read right after
// its call, so the write must have finished by then.
constexpr int kArm = 3;

// Each test in its own folder, with a block and a fresh log; no tasks run.
class SamplingLog : public testing::ArmFixture {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("zr70_log_test_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        // The log's name has no folder in it, so the current directory decides where the file
        // lands.
        std::filesystem::current_path(folder_);
        // This number goes into the file name: arm 3 writes "kinema3.log", the name log_lines
        // opens.
        arm().global_arm_number = kArm;
        reset_slot(slot_of(0));
        reset_sampling_log(arm());
    }
    void TearDown() override {
        reset_sampling_log(arm());
        // The working directory is left before its folder is deleted; a test may also have ended
        // inside a folder that is gone.
        std::filesystem::current_path(previous_);
        std::error_code ec;
        // With the error_code overload a failed removal does not throw out of the teardown.
        std::filesystem::remove_all(folder_, ec);
    }

    // Codes 668 and 669 as task 2 forwards them.
    void request(int code, int32_t period_ms = 0, int32_t duration_s = 0) {
        // A start reads its period and duration from these two words; an end ignores them.
        block().internal[0].command.cmd_arg0 = period_ms;
        block().internal[0].command.cmd_arg1 = duration_s;
        run_log_command(slot_of(0), code);
    }
    void ticks(int n) {
        // The log counts period_ms / 2 ticks per sample, so one tick stands for 2 ms: 5 ticks a
        // sample at 10 ms, 25 at 50 ms.
        for (int i = 0; i < n; ++i) sampling_log_tick(slot_of(0));
    }
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        // A log that does not exist gives an empty list, and getline drops the "\n" of each line.
        std::ifstream in(log_file_name(kArm));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path folder_, previous_;
};

// Covers both ends and the steps between: 10 stays 10, 11 passes over 10 and stops at 20, and
// anything above 1000 falls back to the last period, 1000.
TEST(SamplingLogRequest, PeriodRounding) {
    const struct {
        int32_t requested, period;
    } cases[] = {{-5, 10},   {0, 10},    {9, 10},     {10, 10},     {11, 20},
                 {15, 20},   {20, 20},   {21, 50},    {50, 50},     {99, 100},
                 {101, 200}, {499, 500}, {501, 1000}, {1000, 1000}, {5000, 1000}};
    for (const auto& c : cases) EXPECT_EQ(log_period_ms(c.requested), c.period) << c.requested;
}

// 1 and 30 are the outermost durations taken as they are. 31, 0 and -3 get the maximum instead,
// period / 10 * 60: 60 s at 10 ms, 1200 s at 200 ms.
TEST(SamplingLogRequest, DurationAndItsMaximum) {
    const struct {
        int32_t requested_s, period_ms, duration_s;
    } cases[] = {{30, 10, 30},     {1, 10, 1},   {31, 10, 60},  {0, 10, 60},     {-3, 10, 60},
                 {31, 1000, 6000}, {0, 20, 120}, {12, 500, 12}, {100, 200, 1200}};
    for (const auto& c : cases) {
        EXPECT_EQ(log_duration_s(c.requested_s, c.period_ms), c.duration_s)
            << c.requested_s << " " << c.period_ms;
        // The maximum is always 6000 records.
        EXPECT_EQ(log_max_duration_s(c.period_ms) * 1000 / c.period_ms, 6000);
    }
}

// The line as printf in the C locale would write it with the log's pieces.
std::string printf_line(const LogRecord& r) {
    char buf[512];
    const float* j = r.joints_deg;
    const float* p = r.position;
    const float* m = r.rotation;
    // Seven joints and three positions have 3 decimals, nine rotation terms have 7. snprintf
    // follows the process's numeric locale, so this is a valid reference only while the C locale
    // is in force.
    std::snprintf(buf, sizeof buf,
                  "%5d,%2d,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,%10.3f,"
                  "%10.7f,%10.7f,%10.7f,%10.7f,%10.7f,%10.7f,%10.7f,%10.7f,%10.7f\n",
                  r.time_ms, r.state_number, j[0], j[1], j[2], j[3], j[4], j[5], j[6], p[0], p[1], p[2], m[0],
                  m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    return buf;
}

TEST(SamplingLogFormat, LineOfTwentyOneFieldsAsTheCLocaleWritesIt) {
    LogRecord r{};
    r.time_ms = 0;
    r.state_number = 2;
    // Five characters of time, a comma, two of state and a comma make up these nine.
    EXPECT_EQ(format_log_line(r).substr(0, 9), "    0, 2,");
    EXPECT_EQ(format_log_line(r), printf_line(r));

    // Picks signed zeros, small negatives that round to "-0.000", values close to a rounding step,
    // and 1e9, which outgrows the ten-character field.
    const float awkward[] = {0.0f,        -0.0f,       1.0005f,     -1.0005f, 0.00049f, -0.0004f,
                             123456.789f, -9999.9999f, 0.99999995f, 1e-8f,    -1e-8f,   3.14159265f,
                             1e9f,        -179.99951f, 0.5f,        2.25f};
    for (size_t k = 0; k < std::size(awkward); ++k) {
        LogRecord q{};
        // From the second round on the time has six or seven digits, and the state runs from -40
        // to 155, so both outgrow their widths of 5 and 2; widths pad but never cut.
        q.time_ms = static_cast<int32_t>(k * 123457);
        q.state_number = static_cast<int32_t>(k * 13) - 40;
        // The three loops start at different places in the 16 values, and over the 16 rounds each
        // value passes through each field.
        for (int i = 0; i < 7; ++i)
            q.joints_deg[i] = awkward[(k + static_cast<size_t>(i)) % std::size(awkward)];
        for (int i = 0; i < 3; ++i)
            q.position[i] = awkward[(k + 7 + static_cast<size_t>(i)) % std::size(awkward)];
        for (int i = 0; i < 9; ++i)
            q.rotation[i] = awkward[(k + 3 + static_cast<size_t>(i)) % std::size(awkward)];
        const std::string line = format_log_line(q);
        EXPECT_EQ(line, printf_line(q)) << k;
        int commas = 0;
        for (char c : line) commas += (c == ',');
        // 2 + 7 + 3 + 9 = 21 fields need 20 commas; a decimal comma would raise the count.
        EXPECT_EQ(commas, 20);
    }
}

TEST(SamplingLogFormat, DecimalPointDoesNotFollowTheLocale) {
    LogRecord r{};
    r.joints_deg[0] = 1.5f;
    // The reference has to be built before the locale changes, because snprintf would follow the
    // new one.
    const std::string expected = printf_line(r);
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (set == nullptr) set = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    const std::string line = format_log_line(r);
    // Restored before the skip and the check, so that no way out of the test leaves a foreign
    // locale to the tests after it.
    std::setlocale(LC_NUMERIC, "C");
    if (set == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_EQ(line, expected);
}

TEST_F(SamplingLog, EndWithoutRecordsAndStartDuringALog) {
    request(kLogEndCode);
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrLogEmpty);
    // A refused request still counts as done.
    EXPECT_EQ(event_counter(slot_of(0), kEventDone), 1);
    EXPECT_FALSE(std::filesystem::exists(log_file_name(kArm)));

    clear_arm_error(slot_of(0));
    // 15 ms rounds up to 20 ms, so 5 s need 5 * 1000 / 20 = 250 records, and the maximum is 20 /
    // 10 * 60 = 120 s.
    request(kLogStartCode, 15, 5);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
    SamplingLogState st = sampling_log_state(arm());
    EXPECT_EQ(st.logging, 1);
    EXPECT_EQ(st.period_ms, 20);
    EXPECT_EQ(st.duration_s, 5);
    EXPECT_EQ(st.max_duration_s, 120);
    EXPECT_EQ(st.capacity, 250);

    // Ended before the first tick: -1503 and the log goes on.
    request(kLogEndCode);
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrLogEmpty);
    // The end looks at sample_count before it clears logging, so a refusal leaves the flag set.
    EXPECT_EQ(sampling_log_state(arm()).logging, 1);

    ticks(25);  // samples on ticks 0, 10 and 20
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 3);

    // A second start is refused and does not restart the running log.
    clear_arm_error(slot_of(0));
    // The refusal comes before the old records are released, which is why period and count stay as
    // they were.
    request(kLogStartCode, 10, 30);
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrLogRunning);
    st = sampling_log_state(arm());
    EXPECT_EQ(st.logging, 1);
    EXPECT_EQ(st.period_ms, 20);
    EXPECT_EQ(st.sample_count, 3);
    EXPECT_EQ(event_counter(slot_of(0), kEventDone), 4);  // every request completes

    clear_arm_error(slot_of(0));
    request(kLogEndCode);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    // Record 2 at 20 ms carries the time 40, padded to five characters.
    EXPECT_EQ(lines[2].substr(0, 6), "   40,");
    st = sampling_log_state(arm());
    EXPECT_EQ(st.logging, 0);
    // After a successful write the buffer is released and its figures go back to 0.
    EXPECT_EQ(st.sample_count, 0);
    EXPECT_EQ(st.period_ms, 0);
    EXPECT_EQ(st.capacity, 0);
}

TEST_F(SamplingLog, ASampleOnEveryFifthTickAtTenMilliseconds) {
    CoreSlot& s = slot_of(0);
    request(kLogStartCode, 10, 1);  // 100 records
    ASSERT_EQ(get_arm_error(slot_of(0)), 0);
    // The last sample falls on tick 495; the hundred ticks from 500 on show that a full log takes
    // no more.
    for (int tick = 0; tick < 600; ++tick) {
        // The pose moves every tick, so each record shows the tick it was taken on.
        s.block.current_pose.joints[0] = static_cast<float>(tick) * 0.001f;
        s.block.current_pose.position[0] = static_cast<float>(tick);
        const int32_t before = sampling_log_state(arm()).sample_count;
        cycle_tick(slot_of(0));  // task 1's whole tick; its cycle messages go nowhere without tasks
        const int32_t after = sampling_log_state(arm()).sample_count;
        const bool sample_tick = tick % 5 == 0 && tick < 500;
        EXPECT_EQ(after - before, sample_tick ? 1 : 0) << tick;
    }
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 100);
    EXPECT_EQ(sampling_log_state(arm()).logging, 0);  // stopped by itself when full

    request(kLogEndCode);
    ASSERT_EQ(get_arm_error(slot_of(0)), 0);
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 100u);
    for (int n : {0, 1, 57, 99}) {
        LogRecord expect{};
        expect.time_ms = n * 10;
        expect.state_number = arm_state_number(slot_of(0));
        const int tick = 5 * n;
        // Takes the same float angle through the same conversion as log_sample, so the texts agree
        // to the last digit.
        expect.joints_deg[0] = static_cast<float>(rad_to_deg(static_cast<float>(tick) * 0.001f));
        expect.position[0] = static_cast<float>(tick);
        std::string line = printf_line(expect);
        // log_lines returns its lines without the "\n".
        line.pop_back();
        EXPECT_EQ(lines[static_cast<size_t>(n)], line);
    }
}

TEST_F(SamplingLog, TheConsolesThirtySecondLogAtTenMilliseconds) {
    request(kLogStartCode, 10, 30);
    ASSERT_EQ(sampling_log_state(arm()).capacity, 3000);
    // 3000 samples at 5 ticks each, and 50 ticks more to show that nothing is taken beyond the
    // capacity.
    ticks(3000 * 5 + 50);
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 3000);
    EXPECT_EQ(sampling_log_state(arm()).logging, 0);
    request(kLogEndCode);
    ASSERT_EQ(get_arm_error(slot_of(0)), 0);
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 3000u);
    // stoi skips the padding and stops at the first comma, so it reads just the time, index * 10.
    for (size_t i = 0; i < lines.size(); i += 499) EXPECT_EQ(std::stoi(lines[i]), static_cast<int>(i) * 10);
    EXPECT_EQ(lines.back().substr(0, 6), "29990,");
}

TEST_F(SamplingLog, AFileThatCannotBeWrittenKeepsTheRecords) {
    request(kLogStartCode, 50, 2);  // 40 records
    // At 50 ms a sample is taken on the first of every 25 ticks.
    ticks(25 * 7);                  // 7 samples
    ASSERT_EQ(sampling_log_state(arm()).sample_count, 7);

    // A folder that no longer exists refuses every new file, whoever runs the test.
    const std::filesystem::path gone = folder_ / "gone";
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    request(kLogEndCode);
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrLogFile);
    SamplingLogState st = sampling_log_state(arm());
    // The end stops the sampling even when its write fails; only the records are kept.
    EXPECT_EQ(st.logging, 0);
    EXPECT_EQ(st.sample_count, 7);
    ticks(50);  // logging is off: no more samples
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 7);

    std::filesystem::current_path(folder_);
    clear_arm_error(slot_of(0));
    // The second end works although logging is already 0, since it asks only for a sample count
    // above 0.
    request(kLogEndCode);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
    EXPECT_EQ(log_lines().size(), 7u);
    EXPECT_FALSE(std::filesystem::exists(log_file_name(kArm) + ".tmp"));
}

// Links planted at the log's temporary and final names make the core write nowhere but its own
// new file: the files they point at keep their bytes and their mode, the final name becomes the
// log itself, and the planted temporary link is left as it was.
TEST_F(SamplingLog, LinksPlantedAtTheLogsNamesAreNotFollowed) {
    namespace fs = std::filesystem;
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    // The order matters: entry 0 is the temporary name, and the checks after the loop use it by
    // index.
    const struct {
        std::string link, target, bytes;
    } planted[] = {
        {log_file_name(kArm) + ".tmp", (elsewhere / "kept-by-tmp").string(), "the temporary's victim\n"},
        {log_file_name(kArm), (elsewhere / "kept-by-log").string(), "the log's victim\n"},
    };
    for (const auto& p : planted) {
        std::ofstream(p.target) << p.bytes;
        // Set explicitly, so that the comparison of modes below does not depend on the umask.
        fs::permissions(p.target, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink(p.target, p.link);
    }
    request(kLogStartCode, 10, 1);
    ticks(5 * 12);  // 12 samples
    request(kLogEndCode);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);

    for (const auto& p : planted) {
        SCOPED_TRACE(p.link);
        std::ifstream in(p.target);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, p.bytes);
        EXPECT_EQ(fs::status(p.target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_TRUE(fs::is_symlink(planted[0].link));
    EXPECT_EQ(fs::read_symlink(planted[0].link), planted[0].target);
    // symlink_status does not follow links, so a link still standing at the final name would fail
    // here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log_file_name(kArm))));
    EXPECT_EQ(log_lines().size(), 12u);
}

TEST_F(SamplingLog, ANewStartDiscardsKeptRecordsAndSamplesOnItsFirstTick) {
    request(kLogStartCode, 10, 1);
    // The hundredth sample falls on the 496th tick, after which the phase stands at 1.
    ticks(496);  // full on this tick: 100 records, the phase counter left mid-period
    ASSERT_EQ(sampling_log_state(arm()).logging, 0);
    request(kLogStartCode, 20, 1);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 0);
    // The tick sees that starts has changed and sets the phase to 0. With the leftover 1 the first
    // sample would come only on the tenth tick.
    ticks(1);
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 1);
    ticks(10);
    EXPECT_EQ(sampling_log_state(arm()).sample_count, 2);
}

}  // namespace
}  // namespace zr70

namespace zr70 {
namespace {

// Starts and ends of task 18 between task 1's ticks, at every point of a log's life: every end
// writes exactly the records taken, full or not.
TEST_F(SamplingLog, StartsAndEndsBetweenTheTicks) {
    for (int round = 0; round < 60; ++round) {
        const int32_t duration_s = 1 + round % 2;
        // Every third round fills the log, 100 or 200 records; the others stop after 1 to 7
        // samples while it still runs.
        const int32_t wanted = round % 3 == 0 ? 100 * duration_s : 1 + round % 7;
        ASSERT_EQ(start_sampling_log(arm(), 10, duration_s), 0);
        // The bound on k ends the loop if samples stop coming; 200 records need only 996 ticks.
        for (int k = 0; k < 100000 && sampling_log_state(arm()).sample_count < wanted; ++k) ticks(1);
        ASSERT_EQ(sampling_log_state(arm()).sample_count, wanted) << round;
        EXPECT_EQ(sampling_log_state(arm()).logging, round % 3 == 0 ? 0 : 1) << round;
        ASSERT_EQ(end_sampling_log(arm()), 0);
        // Round 0 leaves 100 lines and round 1 writes 2, so lines left over from a longer log
        // would show here.
        EXPECT_EQ(log_lines().size(), static_cast<size_t>(wanted)) << round;
    }
}

}  // namespace
}  // namespace zr70
