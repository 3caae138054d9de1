// Request intake (task 3).
#include "core/runtime/request_intake.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/runtime/block_layout.hpp"
#include "core/runtime/core_state.hpp"
#include "core/runtime/core_tasks.hpp"
#include "core/runtime/task_kernel.hpp"

namespace zr70 {

namespace {
constexpr uint16_t N = kSecKnown;

struct ByteRange {
    uint16_t section;
    uint16_t first;
    uint16_t last;  // inclusive
};
constexpr ByteRange kRanges[] = {
    {kSecP, 60, 123},    {kSecT, 124, 239},   {kSecQ, 240, 287},  {kSecJ, 288, 515},
    {kSecD, 516, 771},   {kSecR, 772, 1491},  {kSecM, 1492, 1691}, {kSecV, 1692, 1791},
    {kSecO, 1792, 1867}, {kSecL, 1908, 2023},
};

// The value of req_count - repost_count when the last request was taken:
// a re-signal of the same request does not run it twice.
int32_t g_last_sequence[2] = {0, 0};
bool g_have_sequence[2] = {false, false};
}  // namespace

const std::array<SectionRow, 120> kSectionTable = {{
    // nothing besides the header
    {1, 4, N}, {6, 6, N}, {14, 23, N}, {25, 26, N}, {28, 29, N}, {34, 37, N}, {41, 43, N}, {45, 45, N},
    {52, 52, N}, {54, 54, N}, {63, 67, N}, {69, 71, N}, {73, 73, N}, {76, 76, N}, {78, 79, N},
    {87, 87, N}, {89, 91, N}, {100, 102, N}, {145, 145, N}, {148, 148, N}, {200, 202, N},
    {215, 216, N}, {225, 225, N}, {231, 231, N}, {234, 236, N}, {240, 242, N}, {244, 245, N},
    {301, 302, N}, {313, 313, N}, {500, 501, N}, {601, 601, N}, {611, 611, N}, {621, 621, N},
    {668, 669, N}, {701, 706, N}, {711, 716, N}, {993, 994, N}, {997, 998, N},
    // P
    {9, 12, N | kSecP}, {24, 24, N | kSecP}, {27, 27, N | kSecP}, {31, 31, N | kSecP},
    {33, 33, N | kSecP}, {44, 44, N | kSecP}, {46, 47, N | kSecP}, {51, 51, N | kSecP},
    {53, 53, N | kSecP}, {60, 62, N | kSecP}, {68, 68, N | kSecP}, {72, 72, N | kSecP},
    {75, 75, N | kSecP}, {77, 77, N | kSecP}, {92, 93, N | kSecP}, {103, 103, N | kSecP},
    {105, 106, N | kSecP}, {131, 140, N | kSecP}, {144, 144, N | kSecP}, {146, 147, N | kSecP},
    {210, 211, N | kSecP}, {230, 230, N | kSecP}, {232, 232, N | kSecP}, {310, 312, N | kSecP},
    {503, 505, N | kSecP}, {516, 516, N | kSecP}, {522, 522, N | kSecP}, {530, 531, N | kSecP},
    {999, 999, N | kSecP},
    // D
    {5, 5, N | kSecD}, {50, 50, N | kSecD}, {214, 214, N | kSecD}, {233, 233, N | kSecD},
    // R
    {8, 8, N | kSecR}, {48, 49, N | kSecR}, {55, 59, N | kSecR},
    // T, Q, J
    {40, 40, N | kSecT | kSecQ | kSecJ},
    {74, 74, N | kSecT}, {212, 212, N | kSecT},
    {80, 80, N | kSecM},
    {81, 82, N | kSecV}, {84, 84, N | kSecV},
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

void reset_request_intake() {
    g_have_sequence[0] = g_have_sequence[1] = false;
    g_last_sequence[0] = g_last_sequence[1] = 0;
}

namespace {
void acknowledge(ReplyArea& reply) { fetch_add_release(reply.ack_count, 1); }
}  // namespace

void swt_dispatch(int host_id, int slot) {
    slot &= 1;
    HostArea& host = core().shm->host[slot];
    InternalArea& internal = core().shm->internal[slot];
    if (host_id != -2) {
        acknowledge(host.reply);
        std::printf("[SWTTsk] Unknown host ID:%d\n", host_id);
        std::fflush(stdout);
        return;
    }

    // The library writes the request before it counts it: read the counters
    // first, then the request.
    const int32_t sequence = load_acquire(host.reply.req_count) - load_acquire(host.reply.repost_count);
    if (g_have_sequence[slot] && sequence == g_last_sequence[slot]) {
        // A re-signal of a request that was already taken and acknowledged:
        // it must not run twice, and a second acknowledge could be mistaken
        // for that of the client's next request.
        return;
    }
    g_have_sequence[slot] = true;
    g_last_sequence[slot] = sequence;

    // Decide from our own copy of the header, never from the live block.
    auto* src = reinterpret_cast<const uint8_t*>(&host.request);
    auto* dst = reinterpret_cast<uint8_t*>(&internal.command);
    std::memcpy(dst, src, 60);
    int32_t code;
    std::memcpy(&code, dst + 4, sizeof code);
    const uint16_t sections = request_sections(code);

    if (sections == 0) {
        acknowledge(host.reply);
        std::printf("[SWTTsk] Unknown event ID:%d\n", code);
        std::fflush(stdout);
        // A waiting client must not poll forever for a request that nothing
        // will finish: complete it with -1001.
        post_task(2, slot, kInternalUnknownCode, 3);
        return;
    }

    if (sections & kSecDio) {
        ReplyArea& reply = host.reply;
        if (code == 94) {
            std::memcpy(dst + 1892, src + 1892, 8);
            std::memcpy(reply.rep_dio_out, dst + 1892, 8);
        } else if (code == 95) {
            std::memcpy(dst + 1876, src + 1876, 8);
            std::memcpy(&reply.rep_dio_mask[2], dst + 1876, 8);
        } else {
            std::memcpy(dst + 1868, src + 1868, 8);
            std::memcpy(&reply.rep_dio_mask[0], dst + 1868, 8);
        }
        acknowledge(reply);
        bump_sub_done(slot);
        return;
    }

    for (const ByteRange& r : kRanges) {
        if (sections & r.section) std::memcpy(dst + r.first, src + r.first, r.last - r.first + 1u);
    }
    if (sections & kSecC) {
        std::memcpy(&internal.command2, &host.request2, 636);
    }
    if (sections & kSecF) {
        std::memcpy(reinterpret_cast<uint8_t*>(&internal.command2) + 668,
                    reinterpret_cast<const uint8_t*>(&host.request2) + 668, 48);
    }
    acknowledge(host.reply);
    post_task(2, slot, 0, 3);
}

int SWTTsk(int task_number) {
    TaskMessage msg{};
    for (;;) {
        count_task_loop(task_number);
        receive_task_message(task_number, msg);
        if (msg.sender == 19) return 0;
        swt_dispatch(msg.sender, msg.slot);
    }
}

}  // namespace zr70
