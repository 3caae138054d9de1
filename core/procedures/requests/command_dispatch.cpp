// Command dispatch (task 2): the eleven class handlers.
#include "core/procedures/requests/command_dispatch.hpp"

#include <cstddef>
#include <cstring>

#include "core/kernel/task_kernel.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/request_floats.hpp"
#include "core/model/rotations.hpp"
#include "core/procedures/requests/command_task.hpp"
#include "core/procedures/requests/mode_admission.hpp"
#include "core/procedures/requests/mode_handlers.hpp"
#include "core/procedures/requests/teaching_requests.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/arm_parameters.hpp"
#include "core/procedures/services/arm_settings.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Task 2 turns each message it receives into one step on a slot. Requests from the intake task are
// counted, their header is copied, and after the emergency-stop and number checks their class
// picks a handler from kClassTable. Messages from the servo and motion tasks enter through the
// same table, and messages from task 2 itself carry on after a timed wait. A handler returns 0
// once it has dealt with the request or handed it to a mode handler or another task, and nonzero,
// with nothing completed, to leave error and completion to dispatch_message.
const uint8_t* command_bytes(CoreSlot& s) {
    return reinterpret_cast<const uint8_t*>(&command_of(s));
}
// Copying the bytes lets a word be read at any offset, whatever its alignment or declared type;
// the offset must leave four bytes inside the command block.
int32_t command_word(CoreSlot& s, int byte_offset) {
    int32_t v;
    std::memcpy(&v, command_bytes(s) + byte_offset, sizeof v);
    return v;
}
int32_t arg0(CoreSlot& s) {
    return command_word(s, offsetof(CommandBlock, cmd_arg0));
}
int32_t arg1(CoreSlot& s) {
    return command_word(s, offsetof(CommandBlock, cmd_arg1));
}

// A request finished by its handler: completion, and the reply post while idle.
void finish(CoreSlot& s, int post_code = 0) {
    bump_done(s);
    reply_post(s, post_code);
}
void finish_with(CoreSlot& s, int32_t error, int post_code = 0) {
    // The error is set before the done counter moves, so whoever sees the request completed finds
    // its error in place.
    set_arm_error(s, error);
    finish(s, post_code);
}

// Task 2's wait between the end of control and its message to task 4.
constexpr int kEndControlWaitMs = 10;

// 0 means that control has ended or was never started. Among the nonzero values, 2 marks a
// simulation, as the end of control below shows.
bool running(CoreSlot& s) {
    return s.state.run_state != 0;
}

// Mode admission of a motion-class code; refused: -1002, done.
int admit_or_refuse(CoreSlot& s, int code) {
    // A result of 0 means that the current mode did not take the code. Otherwise completion is
    // left to the mode's handler, and the 0 returned here keeps dispatch_message from completing
    // the request a second time.
    if (dispatch_mode_command(s, code) == 0) finish_with(s, kErrUnavailableInMode);
    return 0;
}

// A request that brings a float word that is not a number is refused with its error before any
// handler reads it: no mode changes, nothing moves, nothing is stored.
bool refuses_non_finite(CoreSlot& s, int32_t request_class, int32_t request_code) {
    const RequestFloats* row = request_floats(request_class, request_code);
    // A code without a row has no float words to check and passes.
    if (row == nullptr) return false;
    const int32_t error = check_request_floats(*row, command_of(s), internal_area(s).command2);
    if (error == 0) return false;
    set_arm_error(s, error);
    // Sub-channel requests are completed on a counter of their own; moving the main one would
    // report some other request as done.
    if (row->sub_channel != 0) {
        bump_sub_done(s);
        reply_post(s, 1);
    } else {
        finish(s);
    }
    return true;
}

// These codes go to mode admission without touching resume_blocked, unlike the codes that reach
// the default branch of exec_motion_command.
bool is_attribute_code(int code) {
    switch (code) {
        case kCmdPointTipSpeed:
        case kCmdCurrentPoint:
        case kCmdPointProfile:
        case kCmdPointSecondSpeed:
        case kCmdPointDwell:
        case kCmdRedundancyMode:
        case kCmdToolOffset:
        case kCmdHomePosture:
        case kCmdEscapePosture:
        case kCmdSafetyPosture:
        case kCmdSelectedPoint:
        case kCmdPointOutputs:
        case kCmdPointId:
        case kCmdDefineHome:
        case kCmdDefineEscape:
        case kCmdDefineSafety:
            return true;
        default:
            return false;
    }
}

}  // namespace

int dispatch_command_class(int command_class, CoreSlot& s, int code) {
    // The class comes out of the request's header, so it is checked before it indexes the table of
    // eleven handlers, 0 to 10.
    if (command_class < 0 || command_class > 10) return kErrCommandInvalid;
    return kClassTable[static_cast<size_t>(command_class)](s, code);
}

int exec_system_command(CoreSlot& s, int code) {
    ArmState& st = s.state;
    switch (code) {
        case kCmdClearError:
            clear_arm_error(s);
            finish(s);
            return 0;
        case kCmdTraxelSelect: {
            const int32_t a0 = arg0(s);
            // Selecting the value already set succeeds in every state; only a change needs state
            // 3.
            if (a0 != st.traxel_value) {
                if (arm_state_number(s) != 3) {
                    finish_with(s, kErrUnavailableInMode);
                    return 0;
                }
                st.traxel_value = a0;
            }
            finish(s);
            return 0;
        }
        case kCmdTraxelMode:
            // Here state 3 is required even when the mode would stay the same.
            if (arm_state_number(s) != 3) {
                finish_with(s, kErrUnavailableInMode);
                return 0;
            }
            st.traxel_mode = arg0(s) != 0 ? 1 : 0;
            finish(s);
            return 0;
        case kCmdCoreLoadsFile:
        case kCmdCoreSavesFile:
            // The file work is only handed over here, so the done counter is not moved.
            post_task(kTaskParamFile, s, code, kTaskDispatch);
            reply_post(s, 0);
            return 0;
        default:
            return kErrCommandFormat;
    }
}

int exec_motion_command(CoreSlot& s, int code) {
    ArmState& st = s.state;
    if (is_attribute_code(code)) {
        // The 1 makes dispatch_message complete the request with kErrControlNotStarted.
        if (!running(s)) return 1;
        return admit_or_refuse(s, code);
    }
    switch (code) {
        case kCmdSuspend:
            return admit_or_refuse(s, code);
        case kCmdResume:
            // While resuming is blocked the request completes without reaching the mode, so
            // nothing resumes.
            if (st.resume_blocked == 1) {
                finish(s);
                return 0;
            }
            return admit_or_refuse(s, code);
        case kCmdPlaybackVelocity:
            // Has to come first: the setter takes its value from the block's param_real. The other
            // codes that use param_real or param_value follow the same order.
            copy_target_words(s);
            set_arm_error(s, set_move_speed(s, s.block.param_real));
            finish(s);
            return 0;
        case kCmdConditionMasks:
            st.dio_condition_masks[0] = command_word(s, offsetof(CommandBlock, cmd_condition_masks));
            // The second mask lies four bytes after the first. This code counts as done without
            // posting a reply.
            st.dio_condition_masks[1] = command_word(s, offsetof(CommandBlock, cmd_condition_masks) + 4);
            bump_done(s);
            return 0;
        case kCmdOutputHold:
            copy_target_words(s);
            set_arm_error(s, set_dlc_mode(s, s.block.param_value));
            finish(s);
            return 0;
        case kCmdCheckingTime:
            copy_target_words(s);
            set_arm_error(s, set_checking_time(s, s.block.param_value));
            finish(s);
            return 0;
        case kCmdTimeScale: {
            // In run state 1 the request completes but the scale stays as it is.
            if (st.run_state == 1) {
                bump_done(s);
                return 0;
            }
            copy_target_words(s);
            double scale = s.block.param_real;
            const double top = 100.0 / kCycleMs;
            // Keeps scale * kCycleMs at 100 or below; the capped value is also the one remembered
            // as requested_time_scale.
            if (scale > top) scale = top;
            st.requested_time_scale = scale;
            set_arm_error(s, set_time_scale(s, scale));
            // Run state 1 has already returned above, so gains are reloaded only for the other
            // nonzero state, a simulation.
            if (st.run_state != 0) reload_simulation_gains(s);
            finish(s);
            return 0;
        }
        case kCmdSpeedOverride:
            copy_target_words(s);
            set_arm_error(s, set_speed_override(s, s.block.param_real));
            // Although it belongs to the motion class, this code completes on the sub-channel's
            // counter.
            bump_sub_done(s);
            reply_post(s, 0);
            return 0;
        default: {
            if (!running(s)) return 1;
            bool blocked_here = false;
            // The block is set before the mode sees the code. blocked_here records who set it, so
            // that a refusal takes back only a block made by this request and leaves an older one
            // standing.
            if (st.resume_blocked == 0) {
                st.resume_blocked = 1;
                blocked_here = true;
            }
            if (dispatch_mode_command(s, code) == 0) {
                if (blocked_here) st.resume_blocked = 0;
                finish_with(s, kErrUnavailableInMode);
            }
            if (code == kCmdMoveToPoint || code == kCmdRmrcMoveToPoint || code == kCmdAxisMoveToPoint)
                st.playback_key = teach_current_key(s);
            return 0;
        }
    }
}

int exec_class2_command(CoreSlot& s, int) {
    // No command: nothing is executed. Completed with -1001 so that a
    // waiting client does not poll forever.
    finish_with(s, kErrCommandFormat);
    return 0;
}

int exec_data_command(CoreSlot& s, int code) {
    switch (code) {
        case kCmdDownloadPoint:
        case kCmdUploadPoint: {
            const int n = arm_state_number(s);
            if (n != 3 && n != 23 && n != 24) {
                // Outside the transfer states no transfer is open: ending them is done at once.
                if (ends_transfers(code, arg0(s))) {
                    finish(s, 1);
                    return 0;
                }
                finish_with(s, kErrUnavailableInMode, 1);
                return 0;
            }
            // Only a download brings point data. It is staged in the slot's block before the
            // message goes out, so that kTaskCommand finds it there.
            if (code == kCmdDownloadPoint)
                std::memcpy(&s.block.download_point, command_bytes(s) + kSectionT.offset, kSectionT.size);
            post_task(kTaskCommand, s, code, kTaskDispatch);
            return 0;
        }
        case kCmdSetProject:
            // The block is kept as raw bytes; kCmdGetProject copies it back into the reply before
            // the request counts as done.
            std::memcpy(s.state.user_block, command_bytes(s) + offsetof(CommandBlock, cmd_data),
                        sizeof s.state.user_block);
            finish(s);
            return 0;
        case kCmdGetProject:
            std::memcpy(reply_of(s).rep_data, s.state.user_block, 256);
            finish(s);
            return 0;
        default:
            finish_with(s, kErrCommandFormat, 1);
            return 0;
    }
}

int exec_control_command(CoreSlot& s, int code) {
    ArmState& st = s.state;
    switch (code) {
        case kCmdStartMachine:
        case kCmdStartSimulation:
            clear_arm_error(s);
            // Starting while control already runs changes nothing apart from clearing the error,
            // and completes at once.
            if (st.run_state != 0) {
                bump_done(s);
                return 0;
            }
            // Flags 4 and 5 are the ones that the I/O check and force switches of the sub channel
            // set; each start begins with both at 0.
            set_io_flag(s, 4, 0);
            set_io_flag(s, 5, 0);
            st.alarm_armed = 1;
            post_task(kTaskServoLink, s, code, kTaskDispatch);
            return 0;
        case kCmdEndMachine:
        case kCmdEndSimulation: {
            if (st.run_state == 0) return 1;
            // A running simulation is ended as one whichever end code arrives: kCmdEndMachine in
            // run state 2 goes on as kCmdEndSimulation.
            const int end_code = (st.run_state == 2) ? kCmdEndSimulation : code;
            // The mode is told while run_state still shows control running, and it gets
            // kCmdEndMachine for a simulation too.
            dispatch_mode_command(s, kCmdEndMachine);
            bump_done(s);
            st.run_state = 0;
            // Task 2 waits before the end goes on to task 4.
            core_of(s).kernel.post_after(
                kEndControlWaitMs, kTaskDispatch, s.number,
                end_code == kCmdEndSimulation ? kResumeEndSimulation : kResumeEndMachine);
            return 0;
        }
        case kCmdDriverInit:
            // Driver data is accepted only while control is ended, and is staged in the block
            // before kTaskServoLink hears of it.
            if (st.run_state == 0) {
                std::memcpy(s.block.driver_init_block, command_bytes(s) + offsetof(CommandBlock, cmd_data),
                            sizeof s.block.driver_init_block);
                post_task(kTaskServoLink, s, kCmdDriverInit, kTaskDispatch);
            } else {
                set_arm_error(s, kErrUnavailableInMode);
                bump_done(s);
            }
            return 0;
        default:
            finish_with(s, kErrCommandFormat, 1);
            return 0;
    }
}

int exec_setting_command(CoreSlot& s, int code) {
    ArmState& st = s.state;
    switch (code) {
        case kCmdTextChunk:
            if (arm_state_number(s) != 3) {
                finish_with(s, kErrUnavailableInMode);
                return 0;
            }
            set_arm_error(s, receive_text_block(s));
            finish(s);
            return 0;
        case kCmdLoadControl: {
            // An accepted image completes after the apply's wait (kResumeClientParameters).
            const int32_t refused = load_client_parameters(s);
            // A refused image completes here with its error; an accepted one stays open until
            // resume_after_wait finishes it.
            if (refused != 0) {
                finish_with(s, refused);
                return 0;
            }
            core_of(s).kernel.post_after(kParameterApplyWaitMs, kTaskDispatch, s.number,
                                         kResumeClientParameters);
            return 0;
        }
        case kCmdJointVelocities:
        case kCmdTipVelocity:
        case kCmdOrientVelocity:
        case kCmdToolOffset:
            if (!running(s)) return 1;
            if (dispatch_mode_command(s, code) == 0) finish_with(s, kErrUnavailableInMode);
            return 0;
        case kCmdPointComment:
            set_arm_error(s, teach_set_point_comment(s));
            finish(s);
            return 0;
        case kCmdDdmWord:
            st.ddm_word = arg0(s);
            finish(s);
            return 0;
        case kCmdKeyAtIndex: {
            const int32_t k = teach_key_at_index(s, arg0(s));
            // A positive result is a key; zero or below goes into the error word as it is.
            if (k > 0) {
                clear_arm_error(s);
                // The reply task publishes the whole teaching group: stage the word there too.
                s.block.teach_group.rep_list_key = k;
                reply_of(s).rep_teach.rep_list_key = k;
            } else {
                set_arm_error(s, k);
            }
            finish(s);
            return 0;
        }
        case kCmdJumpAtIndex:
            set_arm_error(s, teach_publish_jump_at(s, arg0(s), arg1(s)));
            finish(s);
            return 0;
        case kCmdJumpEnable:
            // Stored the other way round: argument 0 gives jump_disabled 1, any other value gives
            // 0.
            st.jump_disabled = (arg0(s) == 0) ? 1 : 0;
            finish(s);
            return 0;
        case kCmdStoreJump:
            set_arm_error(s, teach_put_jump_record(s, arg0(s)));
            finish(s);
            return 0;
        case kCmdPlayMode: {
            const int32_t a = arg0(s);
            // The range is checked first, so a value such as 4 gets the range error in every
            // state.
            if (a < 0 || a > 3) {
                finish_with(s, kErrValueTooLargeOrSmall);
                return 0;
            }
            // Only a step between 0 and nonzero needs state 3. From 1 to 2, or from 0 to 0, passes
            // in any state; from 0 to 1, or from 2 to 0, does not.
            const bool needs_state3 = (st.play_mode != 0) ? (a == 0) : (a != 0);
            if (needs_state3 && arm_state_number(s) != 3) {
                finish_with(s, kErrUnavailableInMode);
                return 0;
            }
            st.play_mode = a;
            finish(s);
            return 0;
        }
        case kCmdTeachLock:
            // The lock can be changed only while play_mode is nonzero; any nonzero argument is
            // stored as 1.
            if (st.play_mode != 0) {
                st.teach_lock = arg0(s) != 0 ? 1 : 0;
                finish(s);
            } else {
                finish_with(s, kErrTeachLockOutsideTeach);
            }
            return 0;
        case kCmdOffsetSpeed:
            copy_target_words(s);
            set_arm_error(s, set_offset_speed(s, s.block.param_real));
            finish(s);
            return 0;
        case kCmdLogStart:
        case kCmdLogEnd:
            // run_log_command in the log task sets the error, counts the request done and posts
            // the reply, so finishing here as well would complete it twice.
            post_task(kTaskLog, s, code, kTaskDispatch);
            return 0;
        default:
            finish_with(s, kErrCommandFormat, 1);
            return 0;
    }
}

namespace {
// Copies the two frame records of the request when both rotations are valid.
void accept_frames(CoreSlot& s) {
    ArmPose frames[2];
    std::memcpy(frames, command_bytes(s) + offsetof(CommandBlock, cmd_matrix), sizeof frames);
    // Both frames are checked before either is stored, so a bad second frame leaves the old pair
    // untouched.
    for (const ArmPose& f : frames) {
        if (check_noa(&f.word[10]) != 0) {
            set_arm_error(s, kErrNoaInvalid);
            return;
        }
    }
    std::memcpy(s.block.frames, frames, sizeof frames);
    ReplyArea& reply = reply_of(s);
    // The reply area gets the same pair as the block, so the two must be updated together.
    reply.rep_frames[0] = frames[0];
    reply.rep_frames[1] = frames[1];
}
}  // namespace

int exec_frame_command(CoreSlot& s, int code) {
    switch (code) {
        case kCmdFrames: {
            const int n = arm_state_number(s);
            // With mode[2] at 0 the frames are taken directly. In states 15 and 21 the mode has to
            // accept code 80 first, and a refusal stores nothing.
            if (s.state.mode[2] == 0) {
                accept_frames(s);
            } else if (n == 15 || n == 21) {
                if (dispatch_mode_command(s, 80) == 0)
                    set_arm_error(s, kErrCommandInvalid);
                else
                    accept_frames(s);
            }
            finish(s);
            return 0;
        }
        case kCmdMatrixBase:
        case kCmdMatrixTip:
        case kCmdMatrixAbsolute:
            // The block on resuming and the target frame are both in place before the mode is
            // asked, so its handler can already use them.
            s.state.resume_blocked = 1;
            std::memcpy(&s.block.frame_move, command_bytes(s) + offsetof(CommandBlock, cmd_matrix),
                        sizeof(ArmPose));
            if (dispatch_mode_command(s, code) == 0) finish_with(s, kErrUnavailableInMode, 1);
            return 0;
        default:
            set_arm_error(s, kErrCommandFormat);
            bump_done(s);
            reply_post_always(s, 1);
            return 0;
    }
}

int exec_order_command(CoreSlot& s, int code) {
    if (!running(s)) return 1;
    // The motion task gets the order as it is; nothing is completed here.
    post_task(kTaskMotion, s, code, kTaskDispatch);
    return 0;
}

int exec_sub_command(CoreSlot& s, int code) {
    switch (code) {
        case kCmdPointOutputsOn:
        case kCmdPointOutputsOff:
            s.dio_switch = (code == kCmdPointOutputsOn) ? 1 : 0;
            break;
        case kCmdIoCheckSwitch:
            copy_target_words(s);
            // A nonzero result from set_io_flag means that the requested value was not accepted.
            if (set_io_flag(s, 4, s.block.param_value) != 0) set_arm_error(s, kErrOutOfRange);
            break;
        case kCmdOffsetOrder:
            post_task(kTaskMotion, s, code, kTaskDispatch);
            // Returns past the shared ending, so the sub-channel counter does not move while the
            // order is only on its way to the motion task.
            return 0;
        case kCmdForceTargets:
            // New targets are copied only while a force mode is on; otherwise the old ones stay
            // and the request ends with an error.
            if (s.force.mode != 0) {
                std::memcpy(s.force.targets, internal_area(s).command2.cmd_force_targets, 48);
            } else {
                set_arm_error(s, kErrNotInForceControl);
            }
            break;
        case kCmdForceOn:
            // Only switching on depends on this; switching off is accepted at any time.
            if (s.state.force_control_possible == 0) {
                set_arm_error(s, kErrNotInForceControl);
                break;
            }
            [[fallthrough]];
        case kCmdForceOff:
            copy_target_words(s);
            // On and off share this step: flag 5 receives the code itself, which is what tells the
            // two apart.
            set_io_flag(s, 5, code);
            break;
        default:
            set_arm_error(s, kErrCommandFormat);
            bump_sub_done(s);
            return 0;
    }
    // The shared ending of the codes that break out of the switch, with or without an error.
    bump_sub_done(s);
    reply_post(s, 1);
    return 0;
}

int exec_control_block_command(CoreSlot& s, int code) {
    if (code == kCmdControlBlock) {
        std::memcpy(&s.control_params, &internal_area(s).command2, sizeof(ControlParams));
        // The copy has replaced the whole parameter struct, so the inverse has to be worked out
        // again after it.
        update_control_block_inverse(s.control_params);
        clear_arm_error(s);
    } else {
        set_arm_error(s, kErrCommandFormat);
    }
    finish(s, 1);
    return 0;
}

int exec_class10_command(CoreSlot& s, int) {
    // Without control the request is left to dispatch_message, which reports
    // kErrControlNotStarted.
    if (!running(s)) return 1;
    // Nothing is executed; completed with -1001 so that nobody waits forever.
    finish_with(s, kErrCommandFormat);
    return 0;
}

namespace {
// The end of one of task 2's own waits: the step that follows it.
void resume_after_wait(CoreSlot& s, int code) {
    // These codes come from post_after, which sends them to task 2 under its own number; waiting
    // this way leaves the task free for other messages.
    switch (code) {
        case kResumeEndMachine:
            post_task(kTaskServoLink, s, kCmdEndMachine, kTaskDispatch);
            return;
        case kResumeEndSimulation:
            post_task(kTaskServoLink, s, kCmdEndSimulation, kTaskDispatch);
            return;
        case kResumeHoldState22:
            lMod22_hold_after_wait(s);
            return;
        case kResumeHoldState31:
            lMod31_hold_after_wait(s);
            return;
        case kResumeClientParameters:
            // The second half of kCmdLoadControl: the apply is ended before the request counts as
            // done, so a client that sees it completed can rely on the new parameters.
            end_parameter_apply(s);
            clear_arm_error(s);
            finish(s);
            return;
        default:
            return;
    }
}
}  // namespace

void dispatch_message(int sender, CoreSlot& s, int code) {
    // The sender decides how the code is read: a resume step from task 2 itself, a request from
    // the intake task, an event from the others. A sender that matches no branch is ignored.
    if (sender == kTaskDispatch) {
        resume_after_wait(s, code);
        return;
    }
    if (sender == kTaskIntake) {
        // Answered before anything is counted or copied, so the header of the last proper request
        // stays in the block.
        if (code == kInternalUnknownCode) {
            finish_with(s, kErrCommandFormat);
            return;
        }
        bump_command_count(s);
        bump_event_counter(s, kEventRequestsTaken);
        std::memcpy(s.block.header, command_bytes(s), kRequestHeaderBytes);
        // The mode word of the copied header is replaced by the arm's present state number. Class
        // and code are then read from this copy.
        s.block.header[kHeaderMode] = arm_state_number(s);
        const int32_t request_class = s.block.header[kHeaderClass];
        const int32_t request_code = s.block.header[kHeaderCode];
        // Handled before the emergency-stop check, so a completion check is answered during a stop
        // too.
        if (request_code == kCmdCompletionCheck) {
            bump_done(s);
            return;
        }
        // Remembers the done count from before this request: with 7 stored, a count of 8 shows
        // that it has completed. Sub requests use another counter and must not move this mark.
        if (request_class != kClassSub)
            s.block.event_counters[kEventDoneAtLastRequest] = event_counter(s, kEventDone);
        // During a stop no class handler runs for a request, not even the one that clears errors.
        if (s.state.emergency_stop != 0) {
            set_arm_error(s, kErrEmergencyStop);
            bump_done(s);
            reply_post(s, 1);
            return;
        }
        // Stands before the dispatch because handlers copy float words straight into the slot's
        // state.
        if (refuses_non_finite(s, request_class, request_code)) return;
        const int r = dispatch_command_class(request_class, s, request_code);
        // Nonzero means that the handler completed nothing, so it is done here. A handler that
        // finishes a request and still returns nonzero would have it counted twice.
        if (r != 0) {
            set_arm_error(s, kErrControlNotStarted);
            bump_done(s);
            reply_post_always(s, 0);
        }
        return;
    }
    if (sender == kTaskServoLink || sender == kTaskServoAlarm) {
        // Whatever code these two senders bring, it is treated as the end of control. The result
        // is nonzero when control has already ended, and then only a reply is posted.
        if (dispatch_command_class(kClassControl, s, kCmdEndMachine) != 0) reply_post_always(s, 0);
        return;
    }
    // The test relies on the order of the task numbers, so renumbering tasks changes who gets in.
    // Codes from this range are run as motion commands.
    if (sender >= kTaskServoState && sender <= kTaskMotion) {
        if (dispatch_command_class(kClassMotion, s, code) != 0) {
            set_arm_error(s, kErrControlNotStarted);
            bump_done(s);
            reply_post_always(s, 0);
        }
    }
}

int dispatch_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        // The message carries only the slot's number; the slot is looked up anew for each one.
        dispatch_message(m.sender, arm.slot(m.slot), m.code);
    });
}

}  // namespace zr70
