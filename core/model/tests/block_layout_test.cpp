// The shared block's layout as the library addresses it by byte offset, the indexed and named views
// of the same words, the start-up clearing, and the cross-process counter helpers.
#include "core/model/block_layout.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace zr70 {
namespace {

// A block that lives on the heap, as large as the mapping.
std::unique_ptr<ArmSharedBlock> make_block(unsigned char fill) {
    // The memset overwrites the whole object after construction, padding included, so a later
    // byte-by-byte comparison can rely on one known fill value.
    auto block = std::make_unique<ArmSharedBlock>();
    std::memset(block.get(), fill, sizeof(ArmSharedBlock));
    return block;
}

// Copies the four bytes out with memcpy, so the read breaks no aliasing or alignment rule. The
// offset counts bytes from the start of the whole block, not of a slot, and nothing checks it
// against the block's size.
int32_t int_at(const ArmSharedBlock& block, int offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof v);
    return v;
}

// The float twin of int_at. Callers compare with exact equality, which works because the stored
// values, such as 0.5 and 12.5, have exact float representations.
float float_at(const ArmSharedBlock& block, int offset) {
    float v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof v);
    return v;
}

// Words written through their names are found at the byte offsets that a reader of the raw
// block uses (slot 0, block offsets).
TEST(BlockLayout, NamedWordsLieAtTheirBlockOffsets) {
    auto block = make_block(0);
    ReplyArea& r = block->host[0].reply;
    struct Case {
        const char* name;
        int32_t* word;
        int offset;
    };
    // The offsets are literal numbers rather than the header's constants, so a layout change fails
    // here even if the constants move along with it. Slots are 9216 bytes apart: slot 1 of the
    // host area starts at 9216, and the two internal slots start at 18432 and 27648.
    const Case cases[] = {
        {"ack_count", &r.ack_count, 5028},
        {"req_count", &r.req_count, 5032},
        {"repost_count", &r.repost_count, 5036},
        {"done_count", &r.done_count, 4936},
        {"sub_done_count", &r.sub_done_count, 4892},
        {"result_code", &r.result_code, 4940},
        {"rep_mode", &r.rep_mode, 2748},
        {"rep_servo", &r.rep_servo(), 2944},
        {"axis_count", &r.axis_count, 5248},
        {"ctl_running", &r.rep_status.ctl_running, 5356},
        {"rep_pdo", &r.rep_status.rep_pdo, 5340},
        {"rep_rmd", &r.rep_status.rep_rmd, 5364},
        {"rep_key", &r.rep_teach.rep_key, 5456},
        {"rep_cur", &r.rep_teach.rep_cur, 5472},
        {"rep_smd", &r.rep_teach.rep_smd, 5492},
        {"monitor id", &r.rep_teach.rep_monitor_point.data.id, 5576},
        {"rep_debug elapsed", &r.rep_debug_elapsed_ms, 5912},
        {"cmd_class", &block->host[0].request.cmd_class, 0},
        {"cmd_code", &block->host[0].request.cmd_code, 4},
        {"cmd_axis_mask", &block->host[0].request.cmd_axis_mask, 60},
        {"cmd_value", &block->host[0].request.cmd_value, 116},
        {"cmd_dio_out[1]", &block->host[0].request.cmd_dio_out[1], 1896},
        {"slot 1 ack_count", &block->host[1].reply.ack_count, 9216 + 5028},
        {"slot 0 command code", &block->internal[0].command.cmd_code, 18432 + 4},
        {"slot 1 command code", &block->internal[1].command.cmd_code, 27648 + 4},
    };
    // Each case writes a new value, 1001 for the first and 1002 for the next, so a read at a wrong
    // offset cannot match a value left by an earlier case.
    int32_t value = 1000;
    for (const Case& c : cases) {
        *c.word = ++value;
        EXPECT_EQ(int_at(*block, c.offset), value) << c.name;
    }

    // Float words get the same check. Entry 179 of the parameter table lies at 4160 + 4 * 179 =
    // 4876, ahead of the counters at 4892 and 4936.
    r.core_version = 3.0f;
    r.rep_status.rep_pvl = 0.5f;
    r.rep_teach.rep_monitor_pose.position[0] = 12.5f;
    r.rep_prm.entry(179) = 7.0f;
    EXPECT_EQ(float_at(*block, 5264), 3.0f);
    EXPECT_EQ(float_at(*block, 5400), 0.5f);
    EXPECT_EQ(float_at(*block, 5636), 12.5f);
    EXPECT_EQ(float_at(*block, 4160 + 4 * 179), 7.0f);
}

// Where a word is an element of an array, the array and the name are one word.
TEST(BlockLayout, IndexedAndNamedViewsAgree) {
    auto block = make_block(0);
    ReplyArea& r = block->host[0].reply;

    // Writes go through the index and reads through the name, so an index constant that no longer
    // matches its member's position fails here.
    r.event_counters[kEventDone] = 14;
    r.event_counters[kEventResult] = -1046;
    r.event_counters[kEventSubDone] = 3;
    r.event_counters[kEventMasterStatus] = 0xC000;
    EXPECT_EQ(r.done_count, 14);
    EXPECT_EQ(r.result_code, -1046);
    EXPECT_EQ(r.sub_done_count, 3);
    EXPECT_EQ(r.master_status, 0xC000);

    r.shared_counters[kSharedAck] = 5;
    r.shared_counters[kSharedRequest] = 6;
    r.shared_counters[kSharedRepost] = 7;
    EXPECT_EQ(r.ack_count, 5);
    EXPECT_EQ(r.req_count, 6);
    EXPECT_EQ(r.repost_count, 7);

    // Every word holds its own index, so the value read through another view tells which word that
    // view starts at: joint angles from 0, tip position from 7, rotation from 10 and the extra
    // words from 19.
    for (int i = 0; i < kPoseWords; ++i) r.rep_current_pose.word[i] = static_cast<float>(i);
    EXPECT_EQ(r.rep_angles[6], 6.0f);
    EXPECT_EQ(r.rep_pose[0], 7.0f);   // tip x
    EXPECT_EQ(r.rep_pose[3], 10.0f);  // rotation row 0, column 0
    EXPECT_EQ(r.rep_current_pose.rotation[8], 18.0f);
    EXPECT_EQ(r.rep_pose_extra[0], 19.0f);

    // Six consecutive words are written as one tip, and the last three must appear as the angles,
    // so rep_ypr[0] is the fourth word.
    const float tip[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(r.rep_tip, tip, sizeof tip);
    EXPECT_EQ(r.rep_xyz[2], 3.0f);
    EXPECT_EQ(r.rep_ypr[0], 4.0f);

    r.rep_status.word[kLevelEmergencyStop] = 1;
    r.rep_status.word[kLevelDdm] = 9;
    EXPECT_EQ(r.rep_status.emergency_stop, 1);
    EXPECT_EQ(r.rep_status.rep_ddm, 9);
    // The float levels share the status group with the integer ones, so this one is read back by
    // its byte offset, at four bytes per level index.
    r.rep_status.rep_lmt = 2.0f;
    EXPECT_EQ(float_at(*block, kOffStatusGroup + 4 * kLevelFloatFirst), 2.0f);

    // Parameter entries are reached through accessors taking a named index. The raw indices 175
    // and 110 pin where those names land in the integer and float arrays.
    Prm& p = r.rep_prm;
    p.spa(kSpaArmAxes) = 6;
    EXPECT_EQ(p.i[175], 6);
    p.entry(kPrmLinkLength) = 317.0f;
    EXPECT_EQ(p.f[110], 317.0f);
}

// The start-up clearing empties the request blocks, the reply area, the control mirror and the
// command blocks of both slots, and nothing else.
TEST(BlockLayout, ClearCoreAreasClearsTheCoreRegionsOfBothSlots) {
    // A nonzero fill is essential: on a zeroed block the test would pass even if the clearing did
    // nothing.
    auto block = make_block(0xAB);
    clear_core_areas(*block);

    auto all_bytes = [](const void* p, size_t n, unsigned char v) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            if (b[i] != v) return false;
        }
        return true;
    };
    // The two unused regions must keep 0xAB, which catches a clear that runs past the end of an
    // area as well as one that stops short.
    for (int slot = 0; slot < kArmSlots; ++slot) {
        const HostArea& host = block->host[slot];
        const InternalArea& internal = block->internal[slot];
        EXPECT_TRUE(all_bytes(&host.request, sizeof host.request, 0)) << slot;
        EXPECT_TRUE(all_bytes(&host.request2, sizeof host.request2, 0)) << slot;
        EXPECT_TRUE(all_bytes(&host.reply, sizeof host.reply, 0)) << slot;
        EXPECT_TRUE(all_bytes(&host.mirror, sizeof host.mirror, 0)) << slot;
        EXPECT_TRUE(all_bytes(&internal.command, sizeof internal.command, 0)) << slot;
        EXPECT_TRUE(all_bytes(&internal.command2, sizeof internal.command2, 0)) << slot;
        EXPECT_TRUE(all_bytes(host.unused, sizeof host.unused, 0xAB)) << slot;
        EXPECT_TRUE(all_bytes(internal.unused, sizeof internal.unused, 0xAB)) << slot;
    }
    EXPECT_EQ(int_at(*block, kOffAckCount), 0);
    EXPECT_EQ(int_at(*block, kOffDoneCount), 0);
    EXPECT_EQ(int_at(*block, kOffResultCode), 0);
    EXPECT_EQ(float_at(*block, kOffCoreVersion), 0.0f);
}

// A reader that sees a counter move with load_acquire also sees what the writer stored before it
// moved the counter with a release; concurrent increments are never lost.
TEST(BlockLayout, CounterHelpersOrderAndCountAcrossThreads) {
    auto block = make_block(0);
    ReplyArea& r = block->host[0].reply;
    constexpr int kRounds = 2000;

    // The writer waits for the acknowledgement before starting the next round. Without that wait
    // it could overwrite result_code with the next round's value before the reader had checked the
    // current one.
    std::thread writer([&] {
        for (int i = 1; i <= kRounds; ++i) {
            // The result must be stored before the counter moves, because the counter is what
            // tells the reader that the result is ready.
            store_release(r.result_code, -i);
            fetch_add_release(r.done_count);
            while (load_acquire(r.ack_count) != i) std::this_thread::yield();
        }
    });
    int seen = 0;
    bool ordered = true;
    while (seen < kRounds) {
        const int32_t done = load_acquire(r.done_count);
        if (done == seen) {
            std::this_thread::yield();
            continue;
        }
        seen = done;
        // In round 3 the reader sees done_count 3 and expects -3. A mismatch is only recorded, and
        // the loop goes on acknowledging, so the writer is never left spinning and join can
        // return.
        ordered = ordered && load_acquire(r.result_code) == -seen;
        // Acknowledging comes last, since it allows the writer to replace result_code.
        store_release(r.ack_count, seen);
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(seen, kRounds);

    // Four threads add 10000 each to a counter that starts at zero. An increment made of a
    // separate load and store could lose updates and end below 40000.
    std::vector<std::thread> adders;
    for (int t = 0; t < 4; ++t) {
        adders.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) fetch_add_release(r.req_count);
        });
    }
    for (auto& t : adders) t.join();
    EXPECT_EQ(load_acquire(r.req_count), 40000);

    // The helpers must also accept a float word, and the load must work through a const reference.
    store_release(r.core_version, 3.0f);
    EXPECT_EQ(load_acquire(static_cast<const ReplyArea&>(r).core_version), 3.0f);
}

}  // namespace
}  // namespace zr70
