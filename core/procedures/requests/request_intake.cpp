// Request intake (task 3).
#include "core/procedures/requests/request_intake.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/procedures/requests/command_dispatch.hpp"
#include "core/procedures/services/task_messages.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {
constexpr uint16_t N = kSecKnown;

struct SectionCopy {
    uint16_t flag;
    RequestSection range;
};
constexpr SectionCopy kRanges[] = {
    {kSecP, kSectionP}, {kSecT, kSectionT}, {kSecQ, kSectionQ}, {kSecJ, kSectionJ}, {kSecD, kSectionD},
    {kSecR, kSectionR}, {kSecM, kSectionM}, {kSecV, kSectionV}, {kSecO, kSectionO}, {kSecL, kSectionL},
};

// The value of req_count - repost_count when the last request was taken:
// a re-signal of the same request does not run it twice.
}  // namespace

const std::array<SectionRow, 120> kSectionTable = {{
    // nothing besides the header
    {1, 4, N},
    {6, 6, N},
    {14, 23, N},
    {25, 26, N},
    {28, 29, N},
    {34, 37, N},
    {41, 43, N},
    {45, 45, N},
    {52, 52, N},
    {54, 54, N},
    {63, 67, N},
    {69, 71, N},
    {73, 73, N},
    {76, 76, N},
    {78, 79, N},
    {87, 87, N},
    {89, 91, N},
    {100, 102, N},
    {145, 145, N},
    {148, 148, N},
    {200, 202, N},
    {215, 216, N},
    {225, 225, N},
    {231, 231, N},
    {234, 236, N},
    {240, 242, N},
    {244, 245, N},
    {301, 302, N},
    {313, 313, N},
    {500, 501, N},
    {601, 601, N},
    {611, 611, N},
    {621, 621, N},
    {668, 669, N},
    {701, 706, N},
    {711, 716, N},
    {993, 994, N},
    {997, 998, N},
    // P
    {9, 12, N | kSecP},
    {24, 24, N | kSecP},
    {27, 27, N | kSecP},
    {31, 31, N | kSecP},
    {33, 33, N | kSecP},
    {44, 44, N | kSecP},
    {46, 47, N | kSecP},
    {51, 51, N | kSecP},
    {53, 53, N | kSecP},
    {60, 62, N | kSecP},
    {68, 68, N | kSecP},
    {72, 72, N | kSecP},
    {75, 75, N | kSecP},
    {77, 77, N | kSecP},
    {92, 93, N | kSecP},
    {103, 103, N | kSecP},
    {105, 106, N | kSecP},
    {131, 140, N | kSecP},
    {144, 144, N | kSecP},
    {146, 147, N | kSecP},
    {210, 211, N | kSecP},
    {230, 230, N | kSecP},
    {232, 232, N | kSecP},
    {310, 312, N | kSecP},
    {503, 505, N | kSecP},
    {516, 516, N | kSecP},
    {522, 522, N | kSecP},
    {530, 531, N | kSecP},
    {999, 999, N | kSecP},
    // D
    {5, 5, N | kSecD},
    {50, 50, N | kSecD},
    {214, 214, N | kSecD},
    {233, 233, N | kSecD},
    // R
    {8, 8, N | kSecR},
    {48, 49, N | kSecR},
    {55, 59, N | kSecR},
    // T, Q, J
    {40, 40, N | kSecT | kSecQ | kSecJ},
    {74, 74, N | kSecT},
    {212, 212, N | kSecT},
    {80, 80, N | kSecM},
    {81, 82, N | kSecV},
    {84, 84, N | kSecV},
    {141, 143, N | kSecP | kSecM},
    {243, 243, N | kSecJ},
    {502, 502, N | kSecC},
    {514, 514, N | kSecO},
    {520, 520, N | kSecF},
    {1003, 1006, N | kSecL},
    {94, 96, N | kSecDio},
}};

uint16_t request_sections(int32_t code) {
    for (const SectionRow& row : kSectionTable) {
        if (row.last_code == 0) break;
        if (code >= row.first_code && code <= row.last_code) return row.sections;
    }
    return 0;
}

namespace {
void acknowledge(ReplyArea& reply) {
    fetch_add_release(reply.ack_count, 1);
}
}  // namespace

void swt_dispatch(int host_id, CoreSlot& s) {
    HostArea& host = host_area(s);
    InternalArea& internal = internal_area(s);
    if (host_id != kSenderHost) {
        acknowledge(host.reply);
        std::printf("[SWTTsk] Unknown host ID:%d\n", host_id);
        std::fflush(stdout);
        return;
    }

    // The library writes the request before it counts it: read the counters
    // first, then the request.
    // A re-post counts repost_count before req_count, so reading req_count
    // first can only make a re-post look older, never new; a request is new
    // when the difference has grown.
    const int32_t requests = load_acquire(host.reply.req_count);
    const int32_t sequence = static_cast<int32_t>(
        static_cast<uint32_t>(requests) - static_cast<uint32_t>(load_acquire(host.reply.repost_count)));
    const int32_t growth = static_cast<int32_t>(static_cast<uint32_t>(sequence) -
                                                static_cast<uint32_t>(s.request_sequence.last));
    if (s.request_sequence.seen && growth <= 0) {
        // A re-signal of a request that was already taken and acknowledged:
        // it must not run twice, and a second acknowledge could be mistaken
        // for that of the client's next request.
        return;
    }
    s.request_sequence.seen = true;
    s.request_sequence.last = sequence;

    // Decide from our own copy of the header, never from the live block.
    auto* src = reinterpret_cast<const uint8_t*>(&host.request);
    auto* dst = reinterpret_cast<uint8_t*>(&internal.command);
    std::memcpy(dst, src, kSectionH.size);
    int32_t code;
    std::memcpy(&code, dst + 4, sizeof code);
    const uint16_t sections = request_sections(code);

    if (sections == 0) {
        std::printf("[SWTTsk] Unknown event ID:%d\n", code);
        std::fflush(stdout);
        // A waiting client must not poll forever for a request that nothing
        // will finish: complete it with -1001 (queued before the acknowledge, as below).
        post_task(kTaskDispatch, s, kInternalUnknownCode, kTaskIntake);
        acknowledge(host.reply);
        return;
    }

    if (sections & kSecDio) {
        ReplyArea& reply = host.reply;
        // Both boards' words are copied, whichever board the client meant.
        const RequestBlock& req = host.request;
        CommandBlock& cmd = internal.command;
        if (code == kCmdOutputs) {
            std::memcpy(cmd.cmd_dio_out, req.cmd_dio_out, sizeof cmd.cmd_dio_out);
            std::memcpy(reply.rep_dio_out, cmd.cmd_dio_out, sizeof cmd.cmd_dio_out);
        } else if (code == kCmdDoMask) {
            std::memcpy(&cmd.cmd_dio_mask[2], &req.cmd_dio_mask[2], 8);
            std::memcpy(&reply.rep_dio_mask[2], &cmd.cmd_dio_mask[2], 8);
        } else {
            std::memcpy(&cmd.cmd_dio_mask[0], &req.cmd_dio_mask[0], 8);
            std::memcpy(&reply.rep_dio_mask[0], &cmd.cmd_dio_mask[0], 8);
        }
        acknowledge(reply);
        bump_sub_done(s);
        return;
    }

    for (const SectionCopy& c : kRanges) {
        if (sections & c.flag) std::memcpy(dst + c.range.offset, src + c.range.offset, c.range.size);
    }
    auto* src2 = reinterpret_cast<const uint8_t*>(&host.request2);
    auto* dst2 = reinterpret_cast<uint8_t*>(&internal.command2);
    if (sections & kSecC) std::memcpy(dst2 + kSectionC.offset, src2 + kSectionC.offset, kSectionC.size);
    if (sections & kSecF) std::memcpy(dst2 + kSectionF.offset, src2 + kSectionF.offset, kSectionF.size);
    // Task 2's message is queued before the client sees the acknowledge: a client that does not
    // wait may write and signal its next request as soon as it does, and that request's intake
    // must come after task 2 has read this one from the command block.
    post_task(kTaskDispatch, s, kInternalRequest, kTaskIntake);
    acknowledge(host.reply);
}

int SWTTsk(ArmCore& arm, int task_number) {
    return arm.kernel.run_task_loop(task_number, [&arm](const TaskMessage& m, TaskMessage*) {
        swt_dispatch(m.sender, arm.slot(m.slot));
    });
}

}  // namespace zr70
