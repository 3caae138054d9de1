// The servo link: frames for the amplifiers (start, end, axis initialisation,
// raw driver block, one cyclic command frame per tick), their decoding, and
// tasks 4, 5, 13, 16 and 17. Frames travel over one transport interface; the
// amplifier model is its only implementation in this system.
#pragma once

#include <cstdint>

#include "core/model/command_codes.hpp"
#include "core/model/servo_frame.hpp"

namespace zr70 {

struct CoreSlot;
struct ArmCore;

// Frame layouts of the controller.
inline constexpr uint8_t kStartFrameCount = 254;
inline constexpr uint8_t kEndFrameCount = 254;
inline constexpr uint8_t kAxisFrameCount = 252;
inline constexpr uint8_t kCyclicFrameCount = 204;
inline constexpr uint8_t kLetterStart = 'S';
inline constexpr uint8_t kLetterEnd = 'E';
inline constexpr uint8_t kLetterAxis = 'A';
inline constexpr uint8_t kLetterCyclic = 'C';
inline constexpr int kCyclicAxisWords = 206;  // 206 + 6 i: flags, command A, command B of axis i
inline constexpr int kCyclicAuxWords = 248;   // 248, 250, 252: auxiliary-axis group
inline constexpr int kCyclicLastWord = 254;

// Watches of task 17, in 30 ms steps.
inline constexpr int32_t kStartWatchSteps = 15;    // 450 ms
inline constexpr int32_t kDriverWatchSteps = 200;  // 6 s
inline constexpr int kWatchStepMs = 30;
// The waits of the link's tasks: after each axis frame of an actual-machine
// start, before every message of task 4 with driver kind 7, and task 5's
// before it declares a simulation running.
inline constexpr int kAxisFrameGapMs = 20;
inline constexpr int kDriver7WaitMs = 10;
inline constexpr int kSimulationStartWaitMs = 100;
// db_set_sim's message to task 5, from the host's thread (sender -2): control
// runs in simulation, without the start sequence.
inline constexpr int kSetSimulationRunning = kCmdStartSimulation;
// Task 16 tells task 5 that the amplifiers' reply to a cyclic frame came.
inline constexpr int kLinkReplyCame = 2;
// Task 5's messages to task 13: check the amplifiers' alarms (on every reply
// while control runs), or clear the status words and arm the check.
inline constexpr int kAlarmCheck = 0;
inline constexpr int kAlarmArm = 1;
// Task 5's report to task 14 that a simulation has ended.
inline constexpr int kServoReportSimulationEnd = 2;
inline constexpr int32_t kMissedReplyLimit = 10;  // the error comes on the twelfth tick without a reply

// Carries frames to the amplifiers and brings back their answer.
class ServoTransport {
  public:
    virtual ~ServoTransport() = default;
    // Carries one frame of a LinkRecord kind (kLinkStartFrame ... kLinkAxisFrame).
    // Returns 1 with *reply filled when the amplifiers answered, 0 without an answer.
    virtual int32_t carry(int slot, int32_t kind, const ServoFrame& frame, ServoFrame* reply) = 0;
};

// The amplifier model at the link's other end, the core's transport unless one
// is installed: it answers every cyclic frame of the slot and carries no other
// frame. 1 with *reply filled, or 0.
int32_t carry_by_amplifier_model(CoreSlot& s, int32_t kind, const ServoFrame& frame, ServoFrame* reply);
// Installs the core's transport (nullptr: the amplifier model) and returns the one in force before;
// on the executor, or before the tasks run, as any change of the arm's state.
ServoTransport* set_servo_transport(ArmCore& arm, ServoTransport* transport);

// Frame builders; each takes the slot's frame counter and increments it.
void make_start_frame(CoreSlot& s, ServoFrame& frame);
void make_end_frame(CoreSlot& s, ServoFrame& frame);
void make_axis_frame(CoreSlot& s, int axis, ServoFrame& frame);
void make_cyclic_frame(CoreSlot& s, ServoFrame& frame);
// The cyclic payload from the slot's servo command image and link words.
void fill_cyclic_frame(CoreSlot& s, ServoFrame& frame);

// 1 when the frame has the amplifiers' reply header (source 254 - slot,
// destination 255, COUNT 162, letter 'C').
int32_t is_reply_frame(CoreSlot& s, const ServoFrame& reply);
// Servo status words from a reply; a six-axis arm (axes 6) reports S3 as 0.
void decode_reply_frame(const ServoFrame& reply, int32_t axes, int32_t status[35]);
// Slot form: into the ArmBlock servo status (and, for driver kind 8, the
// link section of the command block).
void decode_reply_frame(CoreSlot& s, const ServoFrame& reply);

// 0, or 1 (with -3002) on the twelfth tick in a row without a reply.
int32_t count_missed_replies(CoreSlot& s);
// 0, or -1 when the external teach switch came on outside brake stop.
int32_t external_teach_check(CoreSlot& s);
void clear_servo_words(CoreSlot& s);

int servo_link_task_proc(ArmCore& arm, int task_number);     // 4
int servo_state_task_proc(ArmCore& arm, int task_number);    // 5
int servo_alarm_task_proc(ArmCore& arm, int task_number);    // 13
int servo_net_task_proc(ArmCore& arm, int task_number);      // 16
int reply_timeout_task_proc(ArmCore& arm, int task_number);  // 17

}  // namespace zr70
