// The recording stand-in for the arm library in console tests: while it
// lives, every routine the console calls through Zr() is recorded and
// answered by the handler the test set for it (on.get_agl = ...), or by the
// default result with its outputs left as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "console/core/arm_routines.hpp"

namespace zr70::console::testing {

// The handlers a test sets: one member per routine, of the routine's own signature.
struct StandInHandlers {
#define ZR70_STANDIN_HANDLER(name) std::function<std::remove_pointer_t<decltype(&::zr_##name)>> name;
    ZR70_ARM_ROUTINES(ZR70_STANDIN_HANDLER)
#undef ZR70_STANDIN_HANDLER
};

// One argument of a recorded call: a number (integers and reals), the text
// of a const char* argument, or a pointer the routine writes through (its
// contents are not recorded).
struct RecordedArg {
    double number = 0.0;
    std::string text;
    bool pointer = false;
};

struct RecordedCall {
    std::string routine;  // "zr_set_sim"
    std::vector<RecordedArg> args;
    double Number(std::size_t i) const { return i < args.size() ? args[i].number : 0.0; }
    const std::string& Text(std::size_t i) const;
};

class StandInLibrary {
  public:
    // Installs the stand-in as the console's table of routines.
    StandInLibrary();
    // Puts back the table it replaced.
    ~StandInLibrary();
    StandInLibrary(const StandInLibrary&) = delete;
    StandInLibrary& operator=(const StandInLibrary&) = delete;

    StandInHandlers on;

    // The result of a routine without a handler (0 unless set).
    void SetDefaultResult(int32_t result) { default_result_ = result; }
    int32_t default_result() const { return default_result_; }

    // Every call since the start (or the last Clear), in order.
    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<RecordedCall> CallsOf(const std::string& routine) const;
    int32_t Count(const std::string& routine) const;
    void Clear() { calls_.clear(); }

    // The stand-in now installed (one at a time).
    static StandInLibrary& Active();

    // The table entries' common path: records the call.
    void Record(ArmRoutineId id, std::vector<RecordedArg> args);

  private:
    ArmRoutines previous_;
    int32_t default_result_ = 0;
    std::vector<RecordedCall> calls_;
};

// A handler that writes value into the routine's one output and answers result:
// lib.on.get_com = Writes(2).
template <class T>
auto Writes(T value, int32_t result = 0) {
    return [value, result](int32_t, auto* out) {
        *out = static_cast<std::remove_pointer_t<decltype(out)>>(value);
        return result;
    };
}

}  // namespace zr70::console::testing
