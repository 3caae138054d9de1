// The reply words a core publishes on every cycle are the same whether its
// publication reuses the work of an unchanged pose or works every word out
// afresh: one run of a fresh core each way (idle, simulation started, moves,
// a stop part-way, idle again, simulation ended), compared cycle by cycle on
// the test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/model/command_codes.hpp"
#include "core/procedures/reply/reply_publication.hpp"
#include "core/wiring/tests/live_core.hpp"

namespace zr70 {
namespace {

using testing::done;
using testing::host;
using testing::reply;
using testing::wait_for;

constexpr int kArm = 5;
constexpr double kDeg = 3.14159265359 / 180.0;

const ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new testing::LiveCoreEnvironment(kArm, "pskip"));

// What a client sees after one cycle: the reply area and the force words of the mirror.
struct Published {
    ReplyArea reply;
    float force_tail[30];
};

class RecordedRun {
  public:
    // One cycle, then a copy of what is published.
    void cycle() {
        testing::step_cycles(1);
        Published p;
        std::memcpy(&p.reply, &reply(), sizeof p.reply);
        std::memcpy(p.force_tail, host().mirror.force_tail, sizeof p.force_tail);
        cycles_.push_back(p);
    }
    void cycles(int n) {
        for (int i = 0; i < n; ++i) cycle();
    }
    // Writes a request as the library does and runs cycles until it is complete (bounded).
    void request(int32_t cls, int32_t code, float s1_deg = 0.0f, float e1_deg = 0.0f) {
        RequestBlock& q = host().request;
        q.cmd_class = cls;
        q.cmd_code = code;
        q.cmd_axis_mask = 127;
        for (float& v : q.cmd_axis_values) v = 0.0f;
        q.cmd_axis_values[0] = static_cast<float>(s1_deg * kDeg);
        q.cmd_axis_values[3] = static_cast<float>(e1_deg * kDeg);
        const int32_t before = done();
        testing::signal_request();
        for (int i = 0; i < 30000 && done() == before; ++i) cycle();
        ASSERT_NE(done(), before) << "class " << cls << " code " << code << " did not complete";
    }
    // A motion that is stopped after `cycles_before_stop` cycles.
    void stopped_move(float s1_deg, int cycles_before_stop) {
        RequestBlock& q = host().request;
        q.cmd_class = 1;
        q.cmd_code = 9;
        q.cmd_axis_mask = 127;
        for (float& v : q.cmd_axis_values) v = 0.0f;
        q.cmd_axis_values[0] = static_cast<float>(s1_deg * kDeg);
        testing::signal_request();
        cycles(cycles_before_stop);
        request(1, kCmdStop);
    }

    const std::vector<Published>& published() const { return cycles_; }

  private:
    std::vector<Published> cycles_;
};

void scenario(RecordedRun& run) {
    run.cycles(40);       // idle before control
    run.request(4, 301);  // simulation
    run.cycles(60);       // running, still
    run.request(1, 9, 10.0f, 5.0f);
    run.cycles(30);  // arrived, still
    run.stopped_move(-8.0f, 300);
    run.cycles(60);  // stopped part-way, still
    run.request(1, 9, 0.0f, 0.0f);
    run.request(4, 302);  // simulation ended
    run.cycles(40);       // idle after control
}

// The word offset of the first difference, or -1.
int first_difference(const Published& a, const Published& b) {
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof(Published); ++i)
        if (x[i] != y[i]) return static_cast<int>(i / 4) * 4;
    return -1;
}

TEST(PublicationSkipping, PublishesTheSameWordsAsWorkingEveryWordOutAfresh) {
    RecordedRun skipping;
    set_publication_skipping(testing::arm(), true);
    scenario(skipping);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // A second core from the same start, in a scope and folder of its own.
    ArmCore& first = testing::arm();
    stop_core(first);
    // Kept until the program ends, as the environment keeps the first core's folder.
    static auto place = std::make_unique<testing::PrivateFolderAndScope>("pskip_afresh");
    std::unique_ptr<ArmCore> second = start_core(kArm, KernelClock::test);
    ASSERT_NE(second, nullptr);
    testing::live_arm() = second.get();  // the helpers reach the second core
    testing::step_cycles(0);
    RecordedRun afresh;
    set_publication_skipping(*second, false);
    scenario(afresh);
    stop_core(*second);
    testing::live_arm() = &first;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const std::vector<Published>& a = skipping.published();
    const std::vector<Published>& b = afresh.published();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 2000u) << "the moves ran";
    // The run moved: the published tip angles changed along it.
    EXPECT_NE(std::memcmp(a.front().reply.rep_ypr, a[a.size() / 2].reply.rep_ypr, 12) |
                  std::memcmp(a.front().reply.rep_xyz, a[a.size() / 2].reply.rep_xyz, 12),
              0);
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int at = first_difference(a[i], b[i]);
        if (at >= 0 && differing++ < 5)
            ADD_FAILURE() << "cycle " << i << ": first different byte offset " << at;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace zr70
