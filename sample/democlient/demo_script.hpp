// The demonstration script: the fixed sequence of arm-library calls on arm 0
// that the "start" button runs, reporting each step in a message box.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "sample/democlient/arm_routines.hpp"

namespace zr70::demo {

// The caption of every box of the script.
inline constexpr char kProgramTitle[] = "democlient";

inline constexpr int32_t kDemoArm = 0;
inline constexpr int32_t kFirstMoveMask = 42;      // S2, E1, W1
inline constexpr int32_t kSecondMoveMask = 85;     // S1, S3, E2, W2
inline constexpr int32_t kMatrixMoveKind = 22144;  // 0x5680
inline constexpr std::array<float, 7> kFirstJointVector = {3.141592f, 0.2617993f, 0.0f, 0.5235987f,
                                                           0.0f,      0.785398f,  0.0f};
inline constexpr float kSecondMoveS1 = -1.0471973f;  // -60 degrees
// Rows x, y, z of the columns n, o, a, p.
inline constexpr std::array<float, 12> kTargetPose = {0, 0, 1, 701.5f, 0, 1, 0, -150, -1, 0, 0, 400};
inline constexpr std::array<float, 7> kRestraintVector = {0, 0, 0, 1.570796f, 0, 0, 0};  // E1 at 90 degrees
// How long the no-wait move's completion poll waits before it reports the
// error: far beyond any move of the script.
inline constexpr int64_t kCompletionLimitMs = 60000;

// Where the script shows what it reads.
class DemoDisplay {
  public:
    virtual ~DemoDisplay() = default;
    virtual void ShowJointAngles(const std::array<float, 7>& angles_rad) = 0;
    virtual void ShowTipPosition(const std::array<float, 3>& xyz_mm) = 0;
    virtual void ShowTipPose(const std::array<float, 12>& pose) = 0;
};

enum class ScriptEnd {
    Completed,       // through the end of control
    OpenFailed,      // stopped: the arm could not be opened
    StartFailed,     // stopped: simulation did not start (the arm is closed again)
    RoutineMissing,  // a routine could not be bound: the program ends
    Busy,            // not run: the script was already running
};

// The box text of a step: "NAME : OK!" for result 0, else "NAME : Err! (n)".
QString StepReport(const char* routine_name, int32_t result);

class DemoScript {
  public:
    using Clock = std::function<int64_t()>;  // milliseconds, steady

    DemoScript(RoutineBinding& routines, DemoDisplay& display);

    // Replaces the clock of the completion poll (tests).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Runs the whole script from the first step. Its twelve steps are numbered
    // 1 to 12 in the body of Run; the tests name them by these numbers.
    ScriptEnd Run();

    // The form's one result word: the result of the last library call.
    int32_t result() const { return result_; }

  private:
    template <class Proc, class... Args>
    bool Call(Routine routine, Args... args);
    bool Report(Routine routine, int32_t result);
    bool Box(const QString& text);
    bool RefreshJointAngles();
    bool RefreshTipPosition();
    bool RunCompletionPoll();

    RoutineBinding& routines_;
    DemoDisplay& display_;
    Clock clock_;
    int32_t result_ = 0;
    std::array<float, 7> joints_{};  // sent by zr_exe_axs, overwritten by every refresh
    std::array<float, 3> position_{};
    std::array<float, 12> pose_{};
    std::array<float, 7> restraint_{};
};

}  // namespace zr70::demo
