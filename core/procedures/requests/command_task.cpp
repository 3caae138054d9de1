// Task 11, the teaching-data task: downloads and uploads from the dispatch task (codes 40 and
// 41), and the teaching codes that the motion task forwards after a mode handler admitted them.
#include "core/procedures/requests/command_task.hpp"

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/procedures/motion/direct_teaching.hpp"
#include "core/procedures/motion/interference_areas.hpp"
#include "core/procedures/motion/redundancy.hpp"
#include "core/procedures/services/arm_error.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/procedures/services/teaching.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

ArcPhase phase_of(CoreSlot& s) {
    ArmState& st = s.state;
    return ArcPhase{st.at_arc_end, st.at_point};
}

// ---------------------------------------------------------------------------------------------
// Download

// A download builds its points apart from every key (TeachStore's download list): until its
// end phase the keys, the active key and its points stay as they were, so a download that its
// client gives up part-way (a -4 while the host was stopped, a client that died) leaves no
// partial key behind, neither a new one nor a replaced one.

// The unfinished download goes; the keys are untouched by it.
void drop_unfinished_download(CoreSlot& s) {
    int32_t* tw = s.state.transfer_words;
    teach_store(s).discard_download(s.number);
    core_of(s).download.key_word = 0;
    tw[kTransferAppended] = 0;
    tw[kTransferCircle] = 0;
    tw[kTransferArc] = 0;
}

// The preparation of a first point: a new download never continues an unfinished one.
void start_download(CoreSlot& s, int32_t k) {
    drop_unfinished_download(s);
    core_of(s).download.key_word = k;
}

int32_t append_teach_batch(CoreSlot& s) {
    int32_t* tw = s.state.transfer_words;
    if (tw[kTransferAppended] < INT32_MAX) ++tw[kTransferAppended];
    const PointImage image = s.block.download_point;
    const PointPose& pose = command_of(s).cmd_point_pose;
    const bool ptp = image.data.kind == kPointKindPtp;
    const TeachArmContext ctx = teach_arm_context(s);
    TeachStore& store = teach_store(s);

    int32_t selector = 0;
    int32_t r = 0;
    auto sub_point = [&](int32_t& counter, int32_t main_type, int32_t noap_type) {
        const int32_t n = ++counter;
        if (counter > 2) counter = 0;
        const int32_t type = ptp ? main_type : noap_type;
        if (n == 1) return store.download_insert_after(s.number, type, ctx);
        selector = n - 1;
        return store.download_make_aux(s.number, selector, type, ctx);
    };
    switch (image.data.interpolation) {
        case kInterpOutput:
            tw[kTransferCircle] = tw[kTransferArc] = 0;
            r = store.download_insert_after(s.number, 0, ctx);
            break;
        case kInterpEach:
            tw[kTransferCircle] = tw[kTransferArc] = 0;
            r = store.download_insert_after(s.number, 4, ctx);
            break;
        case kInterpLine:
            tw[kTransferCircle] = tw[kTransferArc] = 0;
            r = store.download_insert_after(s.number, ptp ? 1 : 5, ctx);
            break;
        case kInterpCircle:
            tw[kTransferArc] = 0;
            r = sub_point(tw[kTransferCircle], 3, 6);
            break;
        case kInterpArc:
            tw[kTransferCircle] = 0;
            r = sub_point(tw[kTransferArc], 2, 7);
            break;
        default:
            return 0;  // an image of another interpolation adds nothing
    }
    if (r != 0) return r;
    return store.download_load_image(s.number, selector, image, ptp ? nullptr : &pose);
}

// The end phase: the downloaded list becomes the key (replacing a key of its number with its
// JUMP records), goes to its head and is numbered. When its last point failed, the download is
// dropped and the keys stay as they were.
int32_t finish_download(CoreSlot& s, int32_t last_result) {
    TeachStore& store = teach_store(s);
    const int32_t key = core_of(s).download.key_word;
    int32_t r = last_result;
    if (r == 0 && store.download_count(s.number) > 0) {
        r = store.commit_download(s.number, key);
        if (r == 0) {
            store.teach_go_head(s.number, phase_of(s));
            store.renumber_points(s.number);
        }
    }
    drop_unfinished_download(s);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Upload

void send_point_image(CoreSlot& s) {
    int32_t& sub = s.state.transfer_words[kTransferUploadSub];
    TeachStore& store = teach_store(s);
    TeachNodeCopy n;
    if (store.copy_current_node(s.number, n) != 0) return;
    if (sub < 0 || sub > 2 || n.node[sub].present == 0) sub = 0;  // the list changed meanwhile
    const PointNodeCopy& node = n.node[sub];
    s.upload_image.data = node.data;
    std::memcpy(s.upload_image.comment, n.comment, kCommentSize);
    if (node.data.kind == kPointKindNoap) reply_of(s).rep_point_pose = node.pose;
    if (sub < 2 && n.node[sub + 1].present != 0) {
        ++sub;  // the current point stays until its auxiliary points are sent
    } else {
        sub = 0;
        store.teach_next(s.number, phase_of(s));
    }
}

// ---------------------------------------------------------------------------------------------
// Other teaching codes

// After a step is deleted: the list is kept in the active key, or the key goes when no point is
// left and the slot is deselected.
void keep_or_drop_key(CoreSlot& s) {
    TeachStore& store = teach_store(s);
    if (store.teach_point_count(s.number) > 0) {
        store.save_key_state(s.number);
        return;
    }
    const int32_t k = store.active_key(s.number);
    if (k != 0) store.remove_key(k);
    store.select_key(s.number, 0);
}

void copy_joints_to_prm(CoreSlot& s, int first_word) {
    ReplyArea& reply = reply_of(s);
    for (int j = 0; j < kAxisCount; ++j) {
        const float angle = static_cast<float>(s.block.servo_status[kServoJointCounts + j] * kRadPerCount);
        s.block.prm.entry(first_word + j) = angle;
        s.client_prm.entry(first_word + j) = angle;
        reply.rep_prm.entry(first_word + j) = angle;
    }
}

void take_tool_words(CoreSlot& s) {
    const Prm& image = command_of(s).cmd_prm;
    ReplyArea& reply = reply_of(s);
    for (int w = kPrmToolOffset; w <= kPrmHandZOffset; ++w) {
        s.block.prm.entry(w) = image.entry(w);
        s.client_prm.entry(w) = image.entry(w);
        reply.rep_prm.entry(w) = image.entry(w);
    }
}

int32_t delete_key_command(CoreSlot& s, int32_t a0) {
    TeachStore& store = teach_store(s);
    ArmState& st = s.state;
    const int32_t k = a0 != 0 ? a0 : store.active_key(s.number);
    if (k == 0) return kErrNoPlaybackData;
    st.transfer_active = 1;
    store.delete_key(s.number, k);
    store.renumber_points(s.number);
    const int32_t total = store.key_count();
    if (total > 0) {
        store.select_key(s.number, store.key_at_index(s.number, total - 1));
        store.teach_go_head(s.number, phase_of(s));
    }
    st.transfer_active = 0;
    return 0;
}

// Codes 701 to 716: an arc or circle main point and its two auxiliary points.
int32_t arc_command(CoreSlot& s, int code) {
    TeachStore& store = teach_store(s);
    const int32_t base = code >= kCmdCirclePoint1 ? kCmdCirclePoint1 : kCmdArcPoint1;
    const int32_t step = (code - base) % 3;  // 0 main point, 1 first, 2 second auxiliary point
    const bool noap = (code - base) >= 3;
    const int32_t type = base == kCmdArcPoint1 ? (noap ? 7 : 2) : (noap ? 6 : 3);
    const TeachArmContext ctx = teach_arm_context(s);
    int32_t r;
    if (step == 0) {
        if (store.point_generation_blocked(s.number, code) == 0) return kErrGenerationBlocked;
        r = store.teach_insert_after(s.number, 0, 1, type, ctx);
    } else {
        r = store.make_aux_points(s.number, step, 1, type, ctx);
    }
    if (r == 0) store.renumber_points(s.number);
    return r;
}

}  // namespace

bool ends_transfers(int32_t code, int32_t arg0) {
    return code == kCmdDownloadPoint && (arg0 & 0xFF) == kPhaseEndTransfers;
}

int32_t receive_teach_batch(CoreSlot& s) {
    const CommandBlock& cmd = command_of(s);
    const int32_t phase = cmd.cmd_arg0 & 0xFF;
    const int32_t k = cmd.cmd_arg1;
    ArmState& st = s.state;
    // A key number no key can have is refused before anything changes.
    const bool starts = phase == kPhaseStart || ((phase == kPhaseEnd || phase == kPhaseContinue) &&
                                                 st.transfer_words[kTransferAppended] == 0);
    if (starts && k < 0) return kErrKeyNumber;
    switch (phase) {
        case kPhaseEndTransfers:
            drop_unfinished_download(s);
            st.transfer_words[kTransferUploadIndex] = 0;
            st.transfer_words[kTransferUploadSub] = 0;
            return 0;
        case kPhaseStart:
            start_download(s, k);
            return append_teach_batch(s);
        case kPhaseContinue:
            // A further point without a first one starts the download here.
            if (st.transfer_words[kTransferAppended] == 0) start_download(s, k);
            return append_teach_batch(s);
        case kPhaseEnd: {
            // A single point, or a last point without a first: the key starts here.
            if (st.transfer_words[kTransferAppended] == 0) start_download(s, k);
            const int32_t r = append_teach_batch(s);
            return finish_download(s, r);
        }
        default:
            return 0;
    }
}

int32_t send_teach_batch(CoreSlot& s) {
    TeachStore& store = teach_store(s);
    const int32_t count = store.teach_point_count(s.number);
    if (count == 0) return kErrNoPlaybackData;
    int32_t& index = s.state.transfer_words[kTransferUploadIndex];
    // A key that shrank since the last request starts its upload again.
    if (index < 0 || index >= count) index = 0;
    if (index == 0) {
        store.save_key_state(s.number);
        store.teach_go_head(s.number, phase_of(s));
        s.state.transfer_words[kTransferUploadSub] = 0;
    }
    const bool last = count == index + 1;
    s.block.header[kHeaderTransferPhase] = last ? kPhaseEnd : (index == 0 ? kPhaseStart : kPhaseContinue);
    s.block.header[kHeaderTransferIndex] = index + 1;
    s.block.header[kHeaderTransferTotal] = count;
    send_point_image(s);
    if (last) {
        index = 0;
        store.teach_go_head(s.number, phase_of(s));
    } else {
        ++index;
    }
    return 0;
}

int32_t copy_point_for_host(CoreSlot& s, int32_t code, int32_t selector) {
    TeachStore& store = teach_store(s);
    TeachNodeCopy n;
    if (store.copy_current_node(s.number, n) != 0) return kErrNoPlaybackData;
    ReplyArea& reply = reply_of(s);
    PointImage image{};
    if (code == kCmdCurrentPoint) {
        image.data = n.node[0].data;
        std::memcpy(image.comment, n.comment, kCommentSize);
        reply.rep_point = image;
        if (image.data.kind == kPointKindNoap) reply.rep_point_pose = n.node[0].pose;
    } else {
        const int32_t interpolation = n.node[0].data.interpolation;
        if ((interpolation != kInterpCircle && interpolation != kInterpArc) || selector < 1 || selector > 3)
            return kErrCommandInvalid;
        // The selected node's own image: an auxiliary point shows its own comment.
        PointPose pose{};
        store.copy_point_data(s.number, PointRef::kCurrent, selector - 1, image);
        store.copy_point_pose(s.number, PointRef::kCurrent, selector - 1, pose);
        reply.rep_point = image;
        reply.rep_point_pose = pose;
    }
    if (image.data.jump_number != 0) {
        JumpRecord record{};
        store.copy_jump_record(s.number, 0, image.data.jump_number, record);
        reply.rep_jump = record;
    }
    return 0;
}

int32_t run_teach_command(CoreSlot& s, int code) {
    ArmState& st = s.state;
    TeachStore& store = teach_store(s);
    const CommandBlock& cmd = command_of(s);
    const int32_t a0 = cmd.cmd_arg0;
    const int32_t a1 = cmd.cmd_arg1;
    const int32_t v = s.block.param_value;
    const float r = s.block.param_real;
    switch (code) {
        case kCmdGoFirstPoint:
            return store.teach_go_head(s.number, phase_of(s));
        case kCmdPointTipSpeed:
        case kCmdPointProfile:
        case kCmdPointSecondSpeed:
        case kCmdPointDwell:
        case kCmdPointPositionAccuracy:
        case kCmdPointJointAccuracy:
        case kCmdPointJumpNumber:
        case kCmdPointOutputs:
        case kCmdPointId:
            return store.set_point_attribute(s.number, code, v, r, a0, a1, s.block.prm);
        case kCmdGoLastPoint:
            return store.teach_go_tail(s.number, phase_of(s));
        case kCmdDeleteNextStep:
        case kCmdDeleteStep: {
            if (code == kCmdDeleteStep) st.transfer_active = 1;
            const int32_t result =
                code == kCmdDeleteNextStep ? store.delete_next_step(s.number) : store.delete_step(s.number);
            if (result == 0) {
                keep_or_drop_key(s);
                store.renumber_points(s.number);
            }
            st.transfer_active = 0;
            return result;
        }
        case kCmdDeleteKey:
            return delete_key_command(s, a0);
        case kCmdCurrentPoint:
            return copy_point_for_host(s, 42, 0);
        case kCmdRedundancyMode:
            return set_redundancy_mode(s, v);
        case kCmdRedundancyReset:
            return set_redundancy_mode(s, 0);
        case kCmdToolOffset:
            take_tool_words(s);
            return 0;
        case kCmdReplacePoint:
            return store.replace_point(s.number, teach_arm_context(s));
        case kCmdGoNextMain:
            return store.teach_next_main(s.number, phase_of(s));
        case kCmdGoPreviousMain:
            return store.teach_prev_main(s.number, phase_of(s));
        case kCmdGoPointId:
            return store.teach_goto_id(s.number, v, phase_of(s));
        case kCmdSelectedPoint:
            return copy_point_for_host(s, 76, v);
        case kCmdMounting:
            set_gravity_sign(s, v);
            return 0;
        case kCmdRenumberPoints:
            return store.renumber_points(s.number);
        case kCmdSelectKey:
            if (store.select_key(s.number, v) != 0) return v != 0 ? kErrNoKeyData : 0;
            return 0;
        case kCmdRenumberKey:
            if (v < 1) return kErrKeyChange;
            return store.renumber_key(s.number, v);
        case kCmdJumpToComment: {
            char text[kCommentSize + 1] = {};
            std::memcpy(text, cmd.cmd_comment, kCommentSize);
            return store.teach_goto_comment(s.number, a0, text, phase_of(s));
        }
        case kCmdPointJump: {
            JumpRecord record{};
            const int32_t result = store.find_key_point(s.number, a0, a1, record);
            ReplyArea& reply = reply_of(s);
            if (result == 0) {
                reply.rep_jump = record;
            } else if (result == kErrJumpMissing || result == kErrNoJumpData) {
                reply.rep_jump.number = result;  // the answer is the record's first word
                return 0;
            }
            return result;
        }
        case kCmdCubeDefine:
        case kCmdCubeTeach:
        case kCmdCubeSides:
        case kCmdCubeComment:
        case kCmdCubeClear:
        case kCmdCubeEnable:
        case kCmdCubeRead:
            return run_cube_command(s, code);
        case kCmdDeleteJump:
            return store.delete_jump_record(s.number, a0, a1);
        case kCmdDefineHome:
            copy_joints_to_prm(s, kPrmHomePosture);
            return 0;
        case kCmdDefineEscape:
            copy_joints_to_prm(s, kPrmEscapePosture);
            return 0;
        case kCmdDefineSafety:
            copy_joints_to_prm(s, kPrmSafetyPosture);
            return 0;
        case kCmdArcPoint1:
        case kCmdArcPoint2:
        case kCmdArcPoint3:
        case kCmdNoapArcPoint1:
        case kCmdNoapArcPoint2:
        case kCmdNoapArcPoint3:
        case kCmdCirclePoint1:
        case kCmdCirclePoint2:
        case kCmdCirclePoint3:
        case kCmdNoapCirclePoint1:
        case kCmdNoapCirclePoint2:
        case kCmdNoapCirclePoint3:
            return arc_command(s, code);
        default:
            return 0;
    }
}

namespace {
constexpr int kToolWordsPauseMs = 2;
// Task 11's own timer message: the pause after the tool words is over.
constexpr int kResumeToolWords = kCmdToolOffset;

void finish_teach_command(CoreSlot& s, int32_t result) {
    s.state.transfer_words[kTransferPointCount] = teach_store(s).teach_point_count(s.number);
    if (result != 0) set_arm_error(s, result);
    bump_done(s);
}
}  // namespace

void command_task_message(int sender, CoreSlot& s, int code) {
    ArmState& st = s.state;
    if (sender == kTaskDispatch) {
        int32_t result = 0;
        // Ending the transfers of a client that has gone leaves the arm's error word as it is.
        const bool keeps_error = ends_transfers(code, command_of(s).cmd_arg0);
        if (code == kCmdDownloadPoint)
            result = receive_teach_batch(s);
        else if (code == kCmdUploadPoint)
            result = send_teach_batch(s);
        st.transfer_words[kTransferPointCount] = teach_store(s).teach_point_count(s.number);
        if (result != 0)
            set_arm_error(s, result);
        else if (!keeps_error)
            clear_arm_error(s);
        // The reply task publishes the answer (and the upload image) and signals completion.
        post_task(kTaskReply, s, code, kTaskCommand);
        return;
    }
    if (sender == kTaskMotion) {
        const int32_t result = run_teach_command(s, code);
        if (code == kCmdToolOffset) {
            // The tool words are followed by a pause; the command completes on its end.
            core_of(s).kernel.post_after(kToolWordsPauseMs, kTaskCommand, s.number, kResumeToolWords);
            return;
        }
        finish_teach_command(s, result);
        return;
    }
    if (sender == kTaskCommand && code == kResumeToolWords) {
        finish_teach_command(s, 0);
        return;
    }
    set_arm_error(s, kErrUnexpectedSender);
    bump_done(s);
}

int command_task_proc(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        if (m.slot < 0 || m.slot >= kArmSlots) return;
        command_task_message(m.sender, arm.slot(m.slot), m.code);
    });
}

}  // namespace zr70
