// The servo link: framing, decoding, the start and end sequences of control,
// and the alarm and time-out watches (tasks 4, 5, 13, 16, 17).
#include "core/procedures/link/servo_link.hpp"

#include <algorithm>
#include <cstring>

#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/parameters.hpp"
#include "core/procedures/link/amplifier_model.hpp"
#include "core/procedures/reply/reply_publication.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_parameters.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/mode_table.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Codes of the timer messages with which tasks 4, 5 and 17 resume their own
// sequences (sender: the task itself).
constexpr int kResumeStartSequence = 1;  // task 4: the next axis frame, or the start frame
constexpr int kResumeDeferred = 2;       // task 4: the message kept over the driver kind 7 wait
constexpr int kResumeSimulationStart = kCmdStartSimulation;  // task 5
constexpr int kResumeWatch = 1;                              // task 17: one watch step is over

// Index of a CommandBlock byte offset within its servo-link section.
constexpr int link_word(int byte_offset) {
    // Section words are 4 bytes wide, so byte offsets 1936 and 1948 lie three indexes apart.
    return (byte_offset - kSectionL.offset) / 4;
}

// The frame is zeroed first, so callers must fill in their data after this call. The count doubles
// as the position of the trailer: sequence number at byte[count], letter right after it. The
// number belongs to the slot, is used up by each frame built here, and wraps from 255 to 0.
void frame_header(CoreSlot& s, uint8_t count, uint8_t letter, ServoFrame& frame) {
    std::memset(frame.byte, 0, sizeof frame.byte);
    frame.byte[kFrameSource] = kControllerNode;
    frame.byte[kFrameDestination] = amplifier_node(s.number);
    frame.byte[kFrameCount] = count;
    uint8_t& sequence = s.link.sequence;
    frame.byte[count] = sequence;
    frame.byte[count + 1] = letter;
    sequence = static_cast<uint8_t>(sequence + 1);
}

// The slot has one link record, which every send fills anew. The kind travels with it because
// servo_net_record uses it to tell whether a reply matters.
void send_frame(CoreSlot& s, int32_t kind, const ServoFrame& frame) {
    LinkRecord& record = s.link.record;
    record.sender = kTaskServoLink;
    record.slot = s.number;
    record.kind = kind;
    std::memcpy(record.frame, frame.byte, sizeof record.frame);
    core_of(s).kernel.send_record_message(kLinkTask, record);
}

// One step of a start: the next axis frame (driver kind 0 sends eight, axis 7
// down to 0, each followed by a 20 ms wait), then the start frame and its watch.
void start_sequence_step(CoreSlot& s) {
    ServoFrame frame;
    int32_t& axis = s.link.next_axis_frame;
    if (axis >= 0) {
        make_axis_frame(s, axis, frame);
        send_frame(s, kLinkAxisFrame, frame);
        // Stepping down before the wait makes next_axis_frame the whole state of the sequence:
        // after axis 0 it is -1, and the next resume falls through to the start frame. Driver kind
        // 0 thus passes eight frames and eight waits first.
        --axis;
        core_of(s).kernel.post_after(kAxisFrameGapMs, kTaskServoLink, s.number, kResumeStartSequence);
        return;
    }
    make_start_frame(s, frame);
    send_frame(s, kLinkStartFrame, frame);
    // This is also the code that task 17 hands to task 5 if nothing clears it before the watch
    // runs out, so it must be set before the watch is posted.
    s.state.pending_reply = 1;
    post_task(kTaskReplyTimeout, s, kStartWatchSteps, kTaskServoLink);
}

void start_sequence(CoreSlot& s, int code) {
    ArmState& st = s.state;
    std::memset(&s.link.record, 0, sizeof s.link.record);
    st.missed_replies = 0;
    st.pending_code = code;
    // The alarm check arms from the seventh reply after this start.
    st.startup_count = 0;
    // Driver kinds other than 0 begin at -1 and send the start frame at once.
    s.link.next_axis_frame = st.driver_kind == 0 ? 7 : -1;
    start_sequence_step(s);
}

// Both flags fall together: cycle_tick posts the control step for a running slot just when
// link_running is 1, and that must wait for a reply of the next run.
void end_of_control(ArmState& st) {
    st.run_state = 0;
    st.link_running = 0;
}

void link_message(CoreSlot& s, const TaskMessage& m) {
    ArmState& st = s.state;
    if (m.sender == kTaskCycle) {
        // Each tick counts one reply as missing and a reply that arrives sets the count back to 0.
        // The frame still goes out in the cycle that reports the loss, so a link that recovers can
        // answer.
        if (count_missed_replies(s) == 1) post_task(kTaskDispatch, s, kReportLinkLost, kTaskServoLink);
        ServoFrame frame;
        make_cyclic_frame(s, frame);
        send_frame(s, kLinkCyclicFrame, frame);
        return;
    }
    // Beyond the cycle tick, commands are taken from the dispatch task alone; messages from other
    // senders are dropped.
    if (m.sender != kTaskDispatch) return;
    switch (m.code) {
        case kCmdStartMachine:
            // Undoes a scale left by an earlier simulation, so that dt matches the real cycle
            // before the first frame is sent.
            set_time_scale(s, 1.0);
            load_gain_table(s, 1);
            start_sequence(s, 1);
            break;
        case kCmdEndMachine: {
            // Control ends before the end frame is queued, so no later tick of this slot starts a
            // control step.
            end_of_control(st);
            st.pending_code = kCmdEndMachine;
            ServoFrame frame;
            make_end_frame(s, frame);
            send_frame(s, kLinkEndFrame, frame);
            break;
        }
        case kCmdDriverInit: {
            st.pending_code = kCmdDriverInit;
            ServoFrame frame;
            // The block is sent as it stands: no header is built, so addresses, count and letter
            // must already be in it, and the slot's sequence number does not advance.
            std::memcpy(frame.byte, s.block.driver_init_block, sizeof frame.byte);
            send_frame(s, kLinkDriverBlock, frame);
            st.pending_reply = 50;
            post_task(kTaskReplyTimeout, s, kDriverWatchSteps, kTaskServoLink);
            break;
        }
        case kCmdStartSimulation:
            // A scale refused by set_time_scale keeps the one in force.
            set_time_scale(s, st.requested_time_scale);
            load_gain_table(s, 2);
            // A simulation start sends no axis or start frames and bypasses start_sequence, so the
            // two counters are reset here. Without that, misses from the last run would count
            // toward the limit and the alarm check would not go through its start-up replies
            // again.
            st.missed_replies = 0;
            st.startup_count = 0;
            post_task(kTaskServoState, s, kCmdStartSimulation, kTaskServoLink);
            break;
        case kCmdEndSimulation:
            // The state drops at once; task 5 just passes on the report that the simulation has
            // ended.
            end_of_control(st);
            post_task(kTaskServoState, s, kCmdEndSimulation, kTaskServoLink);
            break;
        default:
            break;
    }
}

void servo_link_message(CoreSlot& s, const TaskMessage& m) {
    // The task's own timer messages are handled before the driver kind 7 test. If they came after
    // it, the deferred message would be put off again at each resume and would not reach
    // link_message.
    if (m.sender == kTaskServoLink) {
        // The end of one of the task's own waits.
        if (m.code == kResumeStartSequence) start_sequence_step(s);
        if (m.code == kResumeDeferred) link_message(s, s.link.deferred);
        return;
    }
    core_of(s).kernel.count_task_loop(kTaskServoLink, 2);
    if (s.state.driver_kind == 7) {
        // With driver kind 7 the task waits before it handles any message.
        s.link.deferred = m;
        core_of(s).kernel.post_after(kDriver7WaitMs, kTaskServoLink, s.number, kResumeDeferred);
        return;
    }
    link_message(s, m);
}

// Arms the alarm check once, on the seventh reply after a start; the count
// stops there until the next start resets it.
void count_startup_reply(ArmState& st) {
    // Replies one to six hold the check off and the seventh arms it. At 7 neither branch runs, so
    // when alarm_end disarms the check, the following replies do not arm it again.
    const int32_t before = st.startup_count;
    if (before < 6) {
        st.startup_count = before + 1;
        st.alarm_armed = 0;
    } else if (before == 6) {
        st.startup_count = 7;
        st.alarm_armed = 1;
    }
}

void servo_state_message(CoreSlot& s, const TaskMessage& m) {
    ArmState& st = s.state;
    if (m.sender == kTaskServoState) {
        // The wait of a simulation start is over: control runs.
        if (m.code == kResumeSimulationStart) {
            st.run_state = 2;
            clear_arm_error(s);
            bump_done(s);
        }
        return;
    }
    core_of(s).kernel.count_task_loop(kTaskServoState, 2);
    // The host can switch control on directly: no wait, and neither the error word nor the done
    // counter is touched.
    if (m.sender == kSenderHost && m.code == kSetSimulationRunning) {
        st.run_state = 2;
        return;
    }
    if (m.sender == kTaskServoLink) {
        if (m.code == kCmdStartSimulation) {
            if (st.run_state != 0) {
                // A second start that class 4 let through while an earlier
                // start waited: that wait is over and control runs already.
                // Waiting again would leave the running link's replies
                // queued behind the wait, counted as missed (-3002), so it
                // completes at once, as a start of a running slot does.
                clear_arm_error(s);
                bump_done(s);
                return;
            }
            core_of(s).kernel.post_after(kSimulationStartWaitMs, kTaskServoState, s.number,
                                         kResumeSimulationStart);
        } else if (m.code == kCmdEndSimulation) {
            // Task 2 has completed the end request already: one completion per request.
            post_task(kTaskReply, s, kServoReportSimulationEnd, kTaskServoState);
        }
        return;
    }
    if (m.sender == kTaskServoNet && m.code == kLinkReplyCame) {
        const bool running = st.run_state != 0;
        if (running) {
            s.block.control_request[0] = 1;
            // A result of -1 means the teach switch has just come on while the arm state number
            // was not 3. The error is set before the stop is posted, so the dispatch task finds
            // the reason in place.
            if (external_teach_check(s) == -1) {
                set_arm_error(s, kErrExternalTeachMode);
                post_task(kTaskDispatch, s, kReportStop, kTaskServoState);
            }
            // Must follow external_teach_check, which may have changed play_mode; the speeds then
            // fit the new mode within the same reply.
            apply_play_mode_speeds(s.block.prm, s.client_prm, st.play_mode);
            // Counting comes before the alarm message, so the seventh reply is itself the first
            // one to be checked.
            count_startup_reply(st);
            post_task(kTaskServoAlarm, s, kAlarmCheck, kTaskServoState);
        }
        // Cleared even when control is not running, because cyclic frames also flow while
        // link_state alone is non-zero, and their misses are counted too.
        st.missed_replies = 0;
        // Only a reply while control runs starts the control step, so a late
        // reply after an end cannot run it before the next start's first reply.
        if (running) st.link_running = 1;
        return;
    }
    if (m.sender == kTaskReplyTimeout) {
        // The watch of task 17 ran out. The error is written before the done counter moves, so
        // whoever waits on the counter finds the error already set.
        set_arm_error(s, m.code == kCmdStartMachine ? kErrStartCommandIssue : kErrInitCommandIssue);
        bump_done(s);
    }
}

void zero_status_words(CoreSlot& s) {
    for (int k = 14; k <= 27; ++k) s.block.servo_status[k] = 0;
}

void latch_event_counter(CoreSlot& s, int k, int32_t v) {
    s.block.event_counters[k] = v;
}

// Disarming first limits an alarm to one report: later checks return at once until a new start or
// kAlarmArm. Status words are left to the caller, since which ones are cleared depends on the
// case.
void alarm_end(CoreSlot& s, int32_t error) {
    s.state.alarm_armed = 0;
    set_arm_error(s, error);
    post_task(kTaskDispatch, s, kReportAlarm, kTaskServoAlarm);
}

void alarm_check(CoreSlot& s) {
    ArmState& st = s.state;
    // Read afresh at each stage because alarm_end clears the flag. The first stage that raises an
    // alarm thereby switches off the ones below it, and their errors can't replace the first.
    auto armed = [&] { return st.alarm_armed == 1; };
    if (!armed()) return;
    const int32_t* status = s.block.servo_status;
    const uint32_t master = static_cast<uint32_t>(status[kServoMasterStatus]);
    // The code is in bits 4 to 11: a master word of 0x0110 gives 0x11, which is 17, and the
    // model's 0xC000 gives 0, no alarm.
    const uint32_t master_code = (master >> 4) & 0xFF;
    // Latched before any clearing below, so the raw words that caused an alarm can still be read
    // from the event counters after servo_status is zeroed.
    for (int i = 0; i < 7; ++i) latch_event_counter(s, kEventAmpStatus + i, status[kServoAxisStatus + i]);
    latch_event_counter(s, kEventMasterStatus, status[kServoMasterStatus]);
    const int32_t kind = st.driver_kind;
    if (kind == 0) {
        if (master_code == 17) {
            alarm_end(s, kErrEmergencyStop);
            clear_servo_words(s);
            zero_status_words(s);
        } else {
            st.emergency_stop = 0;
        }
        // Runs for both outcomes and after the clearing, so on an emergency stop it works from the
        // zeroed words.
        publish_status_words(s);
    }
    if ((kind == 7 || kind == 8) && armed()) {
        // The sense is inverted here, a missing bit means stop: bit 15 clear for kind 7, bits 0
        // and 2 both clear for kind 8.
        const bool emergency = (kind == 7) ? (master & 0x8000) == 0 : (master & 0x5) == 0;
        if (emergency) {
            alarm_end(s, kErrEmergencyStop);
            clear_servo_words(s);
        } else {
            st.emergency_stop = 0;
        }
        publish_status_words(s);
    }
    // Code 17 has been dealt with above and has disarmed the check, so this takes the remaining
    // non-zero codes.
    if (kind == 0 && armed() && master_code != 0) {
        alarm_end(s, kErrMasterStatus);
        clear_servo_words(s);
        zero_status_words(s);
        publish_status_words(s);
    }
    if (kind == 0 && armed()) {
        for (int i = 0; i < 7; ++i) {
            const uint32_t c = (static_cast<uint32_t>(status[kServoAxisStatus + i]) >> 4) & 0xFF;
            if (c == 0) continue;
            // The axis is encoded in the error by counting down: a fault on index 3 gives
            // kErrDriverStatusFirst - 3. Code 17 on an axis is an emergency stop whichever axis
            // shows it. The scan ends at the first faulty axis.
            alarm_end(s, c == 17 ? kErrEmergencyStop : kErrDriverStatusFirst - i);
            zero_status_words(s);
            break;
        }
    }
    if ((kind == 7 || kind == 8) && armed()) {
        for (int i = 0; i < 7; ++i) {
            // Unlike the kind 0 scan, this one neither disarms nor breaks off. With indexes 1 and
            // 4 flagged it posts two reports and the error word ends as kErrDriverStatusFirst - 4;
            // the next reply is checked again.
            if ((static_cast<uint32_t>(status[kServoAxisStatus + i]) & 0x779C) == 0) continue;
            set_arm_error(s, kErrDriverStatusFirst - i);
            post_task(kTaskDispatch, s, kReportAlarm, kTaskServoAlarm);
        }
    }
}

void servo_alarm_message(CoreSlot& s, const TaskMessage& m) {
    if (m.code == kAlarmArm) {
        // Old status words go first, so that they can't raise an alarm as soon as the check is
        // armed.
        zero_status_words(s);
        s.state.alarm_armed = 1;
    } else if (m.code == kAlarmCheck) {
        alarm_check(s);
    }
}

void servo_net_record(CoreSlot& s, const LinkRecord& record) {
    ServoFrame frame;
    std::memcpy(frame.byte, record.frame, sizeof frame.byte);
    ServoFrame reply;
    ServoTransport* transport = core_of(s).transport;
    // Without a transport the amplifier model answers, so the rest of the path is the same for
    // real and simulated drives.
    const int32_t answered = transport != nullptr ? transport->carry(s.number, record.kind, frame, &reply)
                                                  : carry_by_amplifier_model(s, record.kind, frame, &reply);
    // Start, end, axis and driver frames are carried too, but an answer to them is dropped. The
    // order of the tests matters: the reply is looked at only after the carrier says it filled
    // one.
    if (record.kind != kLinkCyclicFrame || answered != 1 || !is_reply_frame(s, reply)) return;
    s.link.last_reply = reply;
    const int32_t run = s.state.run_state;
    // In state 1 the reply is kept in last_reply but goes no further. Task 5 is not told, so the
    // missed count is not reset by it.
    if (run == 1 || s.state.link_state == 1) return;
    // Decoding comes before the post, so task 5 and the alarm check work on this reply's status.
    // With control off, the reply still proves the link alive but leaves servo_status alone.
    if (run != 0) decode_reply_frame(s, reply);
    post_task(kTaskServoState, s, kLinkReplyCame, kTaskServoNet);
}

// Task 17's watch of n 30 ms steps: it ends early once the awaited reply has
// cleared pending_reply, and otherwise reports the pending code to task 5.
void reply_timeout_message(CoreSlot& s, const TaskMessage& m) {
    ArmState& st = s.state;
    if (m.sender == kTaskServoLink) {
        // At least one step is waited, whatever the code. Ten steps of 30 ms make 300 ms; a new
        // watch for the slot replaces the steps left of the old one.
        s.link.watch_steps_left = std::max(m.code, 1);
        core_of(s).kernel.post_after(kWatchStepMs, kTaskReplyTimeout, s.number, kResumeWatch);
        return;
    }
    if (m.sender != kTaskReplyTimeout || m.code != kResumeWatch) return;
    const int32_t pending = st.pending_reply;
    // Zero means the awaited answer came, so the watch stops with no report and no further timer.
    if (pending == 0) return;
    if (--s.link.watch_steps_left > 0) {
        core_of(s).kernel.post_after(kWatchStepMs, kTaskReplyTimeout, s.number, kResumeWatch);
        return;
    }
    // All three are cleared before task 5 hears of it, so the code to report has to come from the
    // copy taken above.
    st.pending_code = 0;
    st.pending_reply2 = 0;
    st.pending_reply = 0;
    post_task(kTaskServoState, s, pending, kTaskReplyTimeout);
}

}  // namespace

// Returns 1 when the reply was filled. Other frame kinds and a null reply pointer give 0, which
// servo_net_record treats as no answer.
int32_t carry_by_amplifier_model(CoreSlot& s, int32_t kind, const ServoFrame& frame, ServoFrame* reply) {
    if (kind != kLinkCyclicFrame || reply == nullptr) return 0;
    simulate_servo_reply(s, frame, *reply);
    return 1;
}

// A null transport selects the amplifier model. The previous pointer is returned so that the
// caller can put it back; nothing is deleted here, so a transport must outlive its use by the
// core.
ServoTransport* set_servo_transport(ArmCore& arm, ServoTransport* transport) {
    ServoTransport* before = arm.transport;
    arm.transport = transport;
    return before;
}

void make_start_frame(CoreSlot& s, ServoFrame& frame) {
    frame_header(s, kStartFrameCount, kLetterStart, frame);
}

void make_end_frame(CoreSlot& s, ServoFrame& frame) {
    frame_header(s, kEndFrameCount, kLetterEnd, frame);
}

void make_axis_frame(CoreSlot& s, int axis, ServoFrame& frame) {
    frame_header(s, kAxisFrameCount, kLetterAxis, frame);
    // Has to come after frame_header, which zeroes the whole frame.
    frame.byte[254] = static_cast<uint8_t>(axis);
}

void make_cyclic_frame(CoreSlot& s, ServoFrame& frame) {
    frame_header(s, kCyclicFrameCount, kLetterCyclic, frame);
    fill_cyclic_frame(s, frame);
}

void fill_cyclic_frame(CoreSlot& s, ServoFrame& frame) {
    const ServoCommandImage& image = s.block.servo_command;
    const int32_t* link = command_of(s).cmd_link;
    for (int i = 0; i < 7; ++i) {
        // Per axis, mask_a gives bit 0, servo_on bit 1 and mask_c bit 2: an axis set in servo_on
        // and mask_c but not in mask_a sends 6.
        uint32_t flags = ((static_cast<uint32_t>(image.mask_a) >> i) & 1u) |
                         (((static_cast<uint32_t>(image.servo_on) >> i) & 1u) << 1) |
                         (((static_cast<uint32_t>(image.mask_c) >> i) & 1u) << 2);
        flags &= 0x17;
        put_u16(frame, kCyclicAxisWords + 6 * i, flags);
        // The low 16 bits are sent, so -5 travels as 0xFFFB. A command outside the 16-bit range
        // would wrap, so the image must already hold values that fit.
        put_u16(frame, kCyclicAxisWords + 6 * i + 2, static_cast<uint32_t>(image.axis_command[i]) & 0xFFFF);
        put_u16(frame, kCyclicAxisWords + 6 * i + 4, static_cast<uint32_t>(image.joint_velocity[i]) & 0xFFFF);
    }
    for (int k = 0; k < 3; ++k)
        put_u16(frame, kCyclicAuxWords + 2 * k,
                static_cast<uint32_t>(link[link_word(1936 + 4 * k)]) & 0xFFFF);
    // The last word has three sources: the client's link word for driver kind 8, 0 for kind 7, and
    // the slot's ddm_word for the others.
    uint32_t last = 0;
    if (s.state.driver_kind == 8) {
        last = static_cast<uint32_t>(link[link_word(1948)]);
    } else if (s.state.driver_kind != 7) {
        last = static_cast<uint32_t>(s.state.ddm_word);
    }
    put_u16(frame, kCyclicLastWord, last & 0xFFFF);
    // The auxiliary axis's velocity input of the model, rad/slot.
    set_model_velocity(s, 7, static_cast<double>(link[link_word(1944)]) / 5000.0);
}

// Source and destination are the reverse of what frame_header writes, so a frame of our own or one
// from another slot's amplifier is not taken for a reply.
int32_t is_reply_frame(CoreSlot& s, const ServoFrame& reply) {
    return reply.byte[kFrameSource] == amplifier_node(s.number) &&
           reply.byte[kFrameDestination] == kControllerNode && reply.byte[kFrameCount] == kReplyCount &&
           reply.byte[kReplyCount + 1] == 'C';
}

void decode_reply_frame(const ServoFrame& reply, int32_t axes, int32_t status[35]) {
    // Words that the reply doesn't supply end as 0 instead of keeping what the caller's array
    // held.
    for (int k = 0; k < kServoStatusWords; ++k) status[k] = 0;
    for (int i = 0; i < 7; ++i) {
        const int at = kReplyAxisRecords + kReplyAxisRecordBytes * i;
        status[kServoAxisStatus + i] = get_u16(reply, at);
        // The count is 2 bytes into the record and the axis value 8 bytes in. Status is read
        // unsigned because its bits are tested, while the value is signed.
        status[kServoJointCounts + i] = get_i32(reply, at + 2);
        status[kServoAxisValues + i] = get_i16(reply, at + 8);
    }
    status[kServoMasterStatus] = get_u16(reply, kReplyMasterStatus);
    // A six-axis arm has no axis at index 2. Its words are forced to 0 and the others keep their
    // places, so indexes mean the same joint for both arms.
    if (axes == 6) {
        status[kServoJointCounts + 2] = 0;
        status[kServoAxisValues + 2] = 0;
        status[kServoAxisStatus + 2] = 0;
    }
}

void decode_reply_frame(CoreSlot& s, const ServoFrame& reply) {
    int32_t status[kServoStatusWords];
    decode_reply_frame(reply, s.state.axes, status);
    // Decoded aside and copied in one go, so servo_status is not itself zeroed and refilled word
    // by word.
    std::memcpy(s.block.servo_status, status, sizeof status);
    if (s.state.driver_kind == 8) {
        int32_t* link = command_of(s).cmd_link;
        link[link_word(1984)] = get_i16(reply, kReplyWord246);
        for (int k = 0; k < 4; ++k) link[link_word(1988) + k] = get_i16(reply, kReplyAnalog + 2 * k);
    }
}

int32_t count_missed_replies(CoreSlot& s) {
    ArmState& st = s.state;
    const int32_t missed = st.missed_replies;
    // With a limit of N, N + 1 calls in a row are let pass and the next one reports. The count
    // then starts from 0, so a dead link is reported again only after another full run of misses.
    if (missed <= kMissedReplyLimit) {
        st.missed_replies = missed + 1;
        return 0;
    }
    st.missed_replies = 0;
    set_arm_error(s, kErrArcnetCommunication);
    return 1;
}

int32_t external_teach_check(CoreSlot& s) {
    const bool on = (static_cast<uint32_t>(s.block.servo_status[kServoMasterStatus]) & 0x1000u) != 0;
    s.state.teach_switch = on ? 1 : 0;
    int32_t& previous = core_of(s).teach_switch_previous;
    // Acts on the change from off to on, so holding the switch does not repeat the stop. The
    // previous state is kept in the core, not in the slot.
    const bool rising = on && previous == 0;
    previous = on ? 1 : 0;
    // The play mode changes even when -1 is returned; the caller then raises the error. Switching
    // off again does not restore the mode here.
    if (rising && s.state.play_mode == 0) {
        s.state.play_mode = 1;
        return arm_state_number(s) != 3 ? -1 : 0;
    }
    return 0;
}

// Joint counts and axis values are kept, so the position stays readable after an alarm.
void clear_servo_words(CoreSlot& s) {
    for (int i = 0; i < 7; ++i) s.block.servo_status[kServoAxisStatus + i] = 0;
    if (s.state.driver_kind == 8) s.block.servo_status[21] = 0;
}

// One task serves all slots and finds the slot from the message. State that must last between
// messages therefore belongs in CoreSlot, and waits are posted as timer messages so that other
// slots are not held up.
int servo_link_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(
        task_number, [&arm](const TaskMessage& m, TaskMessage*) { servo_link_message(arm.slot(m.slot), m); });
}

int servo_state_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        servo_state_message(arm.slot(m.slot), m);
    });
}

int servo_alarm_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        servo_alarm_message(arm.slot(m.slot), m);
    });
}

// This task receives whole link records instead of task messages, because the frame itself has to
// travel with them.
int servo_net_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_link_task_loop(
        task_number, [&arm](const LinkRecord& r, TaskMessage*) { servo_net_record(arm.slot(r.slot), r); });
}

// The handler holds the core by reference, so the core must outlive the task loop and the handler
// installed in it.
int reply_timeout_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        reply_timeout_message(arm.slot(m.slot), m);
    });
}

}  // namespace zr70
