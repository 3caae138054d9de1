// Test support for tests that run a whole core in this process: a private
// working folder and IPC scope, a fresh arm object for each test, and
// requests written into its block as the library writes them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/model/block_layout.hpp"
#include "core/model/parameters.hpp"
#include "core/state/core_state.hpp"
#include "core/wiring/core_lifecycle.hpp"

namespace zr70::testing {

// A fresh temporary folder as the working folder (where the core reads
// "kinema%d.dat") and a scope of our own for every named object.
class PrivateFolderAndScope {
  public:
    explicit PrivateFolderAndScope(const std::string& tag) {
        folder_ = std::filesystem::temp_directory_path() / ("zr70_" + tag + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        setenv("ZR70_IPC_SCOPE", (tag + std::to_string(getpid())).c_str(), 1);
    }
    ~PrivateFolderAndScope() {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(folder_, ec);
    }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

// The arm the environment started for the running test (nullptr between tests).
inline ArmCore*& live_arm() {
    static ArmCore* arm = nullptr;
    return arm;
}
inline ArmCore& arm() {
    return *live_arm();
}

// A fresh core for every test of the program, each in a folder and scope of
// its own, on the test clock: nothing in it runs unless the test steps it.
class LiveCoreEnvironment : public ::testing::Environment {
  public:
    LiveCoreEnvironment(int arm, std::string tag) : arm_(arm), tag_(std::move(tag)) {}
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new PerTest(this)); }
    // Runs in the private folder before each core starts (e.g. to write a parameter file).
    void before_start(std::function<void()> f) { before_start_ = std::move(f); }
    // Each core starts with the seven-axis parameter defaults (without a parameter file the arm
    // is six-axis).
    void seven_axes() {
        const int arm = arm_;
        before_start([arm] {
            Prm prm{};
            default_params(prm, 7);
            save_parameter_file(parameter_file_name(arm).c_str(), prm);
        });
    }

  private:
    class PerTest : public ::testing::EmptyTestEventListener {
      public:
        explicit PerTest(LiveCoreEnvironment* env) : env_(env) {}
        void OnTestStart(const ::testing::TestInfo&) override { env_->start_core(); }
        void OnTestEnd(const ::testing::TestInfo&) override { env_->end_core(); }

      private:
        LiveCoreEnvironment* env_;
    };

    void start_core() {
        place_ = std::make_unique<PrivateFolderAndScope>(tag_ + std::to_string(++cores_));
        if (before_start_) before_start_();
        core_ = zr70::start_core(arm_, KernelClock::test);
        if (core_ == nullptr) {
            std::fprintf(stderr, "the core of arm %d does not start\n", arm_);
            std::abort();
        }
        live_arm() = core_.get();
        core_->kernel.step_cycles(0);  // the start's own publication
    }
    void end_core() {
        stop_core(*core_);
        live_arm() = nullptr;
        core_.reset();
        place_.reset();
    }

    int arm_;
    std::string tag_;
    int cores_ = 0;
    std::unique_ptr<PrivateFolderAndScope> place_;
    std::unique_ptr<ArmCore> core_;
    std::function<void()> before_start_;
};

inline HostArea& host() {
    return arm().shm->host[0];
}
inline ReplyArea& reply() {
    return host().reply;
}
inline CoreSlot& slot0() {
    return arm().slot(0);
}

// The core's test clock.
inline int64_t step_cycles(int n) {
    return arm().kernel.step_cycles(n);
}
inline TimerState read_timer_state() {
    return arm().kernel.read_timer_state();
}

// A word of the core's state. The test's thread runs the core's tasks (the
// test clock), so it reads the arm's state as the tasks do, plainly.
template <class T>
T word(T& w) {
    return w;
}
inline int32_t ticks() {
    return word(slot0().state.tick_count);
}
inline int32_t done() {
    return load_acquire(reply().done_count);
}
inline int32_t result() {
    return load_acquire(reply().result_code);
}

struct Counts {
    int32_t ack, done, sub, result;
};
inline Counts counts() {
    return {load_acquire(reply().ack_count), load_acquire(reply().done_count),
            load_acquire(reply().sub_done_count), load_acquire(reply().result_code)};
}

// Steps the core's test clock one cycle at a time until pred holds, at most
// bound_cycles cycles (a guard against a hang, never a measure of time).
template <class Pred>
bool wait_for(Pred pred, int bound_cycles = 5000) {
    step_cycles(0);
    for (int i = 0; i < bound_cycles; ++i) {
        if (pred()) return true;
        step_cycles(1);
    }
    return pred();
}

// Runs n more cycles of the core.
inline void wait_ticks(int n) {
    step_cycles(n);
}

// Counts the request written into the block and signals it, as the library
// does; the core takes it up at once (before the next cycle).
inline void signal_request() {
    fetch_add_release(reply().req_count, 1);
    request_signal(arm(), 0);
    step_cycles(0);
}

}  // namespace zr70::testing
