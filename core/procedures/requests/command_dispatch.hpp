// Task 2: executes requests by command class and the internal codes of the
// motion side.
#pragma once

#include <array>
#include <cstdint>

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// Codes of the messages task 3 posts to task 2: a request waits in the command
// block, or a request's code is unknown (task 2 completes it with -1001).
constexpr int kInternalRequest = 0;
constexpr int kInternalUnknownCode = 1;

// Codes of task 2's timer messages (sender 2), with which its timed sequences
// resume after their waits.
enum DispatchResume : int {
    kResumeEndMachine = 1,    // the end of control goes on to task 4 with its end code
    kResumeEndSimulation,     //
    kResumeHoldState22,       // the hold of a suspend in state 22 (lMod22_hold_after_wait)
    kResumeHoldState31,       // the same in state 31
    kResumeClientParameters,  // class 5 code 8: the rest of the parameter apply, then the completion
};

using ClassHandler = int (*)(CoreSlot& s, int code);

int exec_system_command(CoreSlot& s, int code);
int exec_motion_command(CoreSlot& s, int code);
int exec_class2_command(CoreSlot& s, int code);
int exec_data_command(CoreSlot& s, int code);
int exec_control_command(CoreSlot& s, int code);
int exec_setting_command(CoreSlot& s, int code);
int exec_frame_command(CoreSlot& s, int code);
int exec_order_command(CoreSlot& s, int code);
int exec_sub_command(CoreSlot& s, int code);
int exec_control_block_command(CoreSlot& s, int code);
int exec_class10_command(CoreSlot& s, int code);

inline constexpr std::array<ClassHandler, 11> kClassTable = {
    exec_system_command,  exec_motion_command,        exec_class2_command,  exec_data_command,
    exec_control_command, exec_setting_command,       exec_frame_command,   exec_order_command,
    exec_sub_command,     exec_control_block_command, exec_class10_command,
};

int dispatch_command_class(int command_class, CoreSlot& s, int code);
void dispatch_message(int sender, CoreSlot& s, int code);
int dispatch_task_proc(ArmCore& arm, int task_number);

}  // namespace zr70
