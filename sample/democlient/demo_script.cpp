// The demonstration script, step by step. Every box has the OK button alone
// and the program's title as caption; the script goes on once it is confirmed.
// Each step reports its routine's result: "OK!" only for 0, else "Err! (n)".
#include "sample/democlient/demo_script.hpp"

#include <chrono>

#include "qtclient/message_box.hpp"

namespace zr70::demo {
namespace {

int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QString kTaskBeingRun = QStringLiteral("task being run");

}  // namespace

QString StepReport(const char* routine_name, int32_t result) {
    const QString name = QString::fromLatin1(routine_name);
    if (result == 0) return name + QStringLiteral(" : OK!");
    return name + QStringLiteral(" : Err! (") + QString::number(result) + QStringLiteral(")");
}

DemoScript::DemoScript(RoutineBinding& routines, DemoDisplay& display)
    : routines_(routines), display_(display), clock_(steady_ms) {}

// Calls a routine, binding it first when this is its first call. A routine
// that cannot be bound ends the script with the binding's error, shown as the
// toolkit shows an untrapped error.
template <class Proc, class... Args>
bool DemoScript::Call(Routine routine, Args... args) {
    void* address = routines_.Get(routine);
    if (address == nullptr) {
        forms::ShowMessageBox(QString::fromStdString(routines_.error()), QString::fromLatin1(kProgramTitle),
                              forms::MsgIcon::Critical, forms::MsgButtons::Ok);
        return false;
    }
    result_ = reinterpret_cast<Proc>(address)(args...);
    return true;
}

bool DemoScript::Box(const QString& text) {
    forms::ShowMessageBox(text, QString::fromLatin1(kProgramTitle), forms::MsgIcon::None,
                          forms::MsgButtons::Ok);
    return true;
}

bool DemoScript::Report(Routine routine, int32_t result) {
    return Box(StepReport(RoutineName(routine), result));
}

bool DemoScript::RefreshJointAngles() {
    if (!Call<ReadFloatsProc>(Routine::GetAgl, kDemoArm, joints_.data())) return false;
    display_.ShowJointAngles(joints_);
    return true;
}

bool DemoScript::RefreshTipPosition() {
    if (!Call<ReadFloatsProc>(Routine::GetXyz, kDemoArm, position_.data())) return false;
    display_.ShowTipPosition(position_);
    return true;
}

// The move of S1, S3, E2 and W2 that returns at once, then a poll of the
// completion counter until it moves, showing the arm on the way. The poll is
// bounded: a completion that never comes ends it with the error after a
// generous time.
bool DemoScript::RunCompletionPoll() {
    joints_[0] = kSecondMoveS1;
    joints_[2] = 0.0f;
    joints_[4] = 0.0f;
    joints_[6] = 0.0f;
    int32_t start_count = 0;
    if (!Call<CounterProc>(Routine::GetCnt, kDemoArm, &start_count)) return false;
    if (!Call<EachAxisProc>(Routine::ExeAxs, kDemoArm, kSecondMoveMask, joints_.data(), int32_t{1}))
        return false;
    if (result_ != 0) return Report(Routine::ExeAxs, result_);

    const QString failed = QStringLiteral("zr_exe_axs : Error!");
    const int64_t started_ms = clock_();
    QString closing;
    for (;;) {
        int32_t count = start_count;
        if (!Call<CounterProc>(Routine::GetCnt, kDemoArm, &count)) return false;
        if (result_ != 0) {
            closing = failed;
            break;
        }
        if (count != start_count) {
            closing = StepReport(RoutineName(Routine::ExeAxs), 0);
            break;
        }
        if (clock_() - started_ms > kCompletionLimitMs) {
            closing = failed;
            break;
        }
        if (!RefreshTipPosition() || !RefreshJointAngles()) return false;
        Box(kTaskBeingRun);
    }
    return Box(closing);
}

ScriptEnd DemoScript::Run() {
    const ScriptEnd missing = ScriptEnd::RoutineMissing;

    // 1. Open the arm and start simulation; the script stops when either fails.
    if (!Call<SystemProc>(Routine::IniSys)) return missing;
    if (!Call<ArmProc>(Routine::OpnArm, kDemoArm)) return missing;
    if (result_ != 0) {
        Report(Routine::OpnArm, result_);
        return ScriptEnd::OpenFailed;
    }
    if (!Call<ArmProc>(Routine::StaSim, kDemoArm)) return missing;
    if (result_ != 0) {
        Report(Routine::StaSim, result_);
        // The arm was opened: give its view back before stopping.
        if (!Call<ArmProc>(Routine::ClsArm, kDemoArm)) return missing;
        if (!Call<SystemProc>(Routine::TerSys)) return missing;
        return ScriptEnd::StartFailed;
    }

    // 2. Each-axis move of S2, E1 and W1, waiting for its end.
    joints_ = kFirstJointVector;
    if (!Call<EachAxisProc>(Routine::ExeAxs, kDemoArm, kFirstMoveMask, joints_.data(), int32_t{0}))
        return missing;
    Report(Routine::ExeAxs, result_);

    // 3. and 4. Read the joint angles and the tip position.
    if (!RefreshJointAngles()) return missing;
    Report(Routine::GetAgl, result_);
    if (!RefreshTipPosition()) return missing;
    Report(Routine::GetXyz, result_);

    // 5. Tip to Y 150, Z 700 by a deviation in base coordinates.
    if (!Call<TipMoveProc>(Routine::MovXYZ, kDemoArm, 0.0f, 150.0f - position_[1], 700.0f - position_[2],
                           int32_t{0}))
        return missing;
    int32_t move_result = result_;
    if (!RefreshTipPosition()) return missing;
    Report(Routine::MovXYZ, move_result);

    // 6. Tip to X 701.5 by a deviation along the tip's own z axis.
    if (!Call<TipMoveProc>(Routine::MovXYZ0, kDemoArm, 0.0f, 0.0f, 701.5f - position_[0], int32_t{0}))
        return missing;
    move_result = result_;
    if (!RefreshTipPosition()) return missing;
    Report(Routine::MovXYZ0, move_result);

    // 7. Read the tip pose.
    if (!Call<ReadFloatsProc>(Routine::GetNoa, kDemoArm, pose_.data())) return missing;
    display_.ShowTipPose(pose_);
    Report(Routine::GetNoa, result_);

    // 8. Move to the pose matrix with E1 restrained at 90 degrees.
    restraint_ = kRestraintVector;
    if (!Call<MatrixMoveProc>(Routine::MovMat, kDemoArm, kMatrixMoveKind, kTargetPose.data(),
                              restraint_.data(), int32_t{0}))
        return missing;
    Report(Routine::MovMat, result_);

    // 9. 100 mm back along the base X axis.
    if (!Call<TipMoveProc>(Routine::MovXYZ, kDemoArm, -100.0f, 0.0f, 0.0f, int32_t{0})) return missing;
    Report(Routine::MovXYZ, result_);

    // 10. The each-axis move that returns at once, with its completion poll.
    if (!RunCompletionPoll()) return missing;

    // 11. Home, safety, escape and home again, each waiting for its end.
    for (Routine posture : {Routine::ExeHom, Routine::ExeSaf, Routine::ExeEsc, Routine::ExeHom}) {
        if (!Call<PostureProc>(posture, kDemoArm, int32_t{0})) return missing;
        Report(posture, result_);
    }

    // 12. End control and close the arm; the window stays open.
    if (!Call<ArmProc>(Routine::ExtArm, kDemoArm)) return missing;
    if (!Call<ArmProc>(Routine::ClsArm, kDemoArm)) return missing;
    if (!Call<SystemProc>(Routine::TerSys)) return missing;
    return ScriptEnd::Completed;
}

}  // namespace zr70::demo
