// The library's per-process link state: for every arm number its mutex handle
// and, once the arm is opened, its own view of the arm's block with the
// handshake snapshots. Internal to the link and the handshake.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/model/block_layout.hpp"
#include "platform/host_channel.hpp"
#include "platform/named_mutex.hpp"
#include "platform/shm.hpp"

namespace zrlib {

// One opened arm. Shared by the calls that use it, so that a close on another
// thread never unmaps a view that a call is still reading.
struct ArmView {
    int32_t arm = -1;
    zr70::platform::SharedMemory block;
    std::mutex sender_guard;
    zr70::platform::HostChannelSender sender;  // under sender_guard

    // Handshake snapshots (the arm mutex orders the request routines; readers
    // re-arm without it, so the words are atomic).
    std::atomic<int32_t> ack_snapshot{0};
    std::atomic<int32_t> done_snapshot{0};
    std::atomic<int32_t> done_armed{0};
    std::atomic<int32_t> sub_snapshot{0};
    std::atomic<int32_t> sub_armed{0};

    // The last look for the arm's host (readers and waits share it, so that a
    // host that has gone is seen within one period without a look per read).
    std::atomic<int64_t> host_check_due_ns{0};  // steady clock
    std::atomic<bool> host_gone{false};

    zr70::ArmSharedBlock& shm() const { return *reinterpret_cast<zr70::ArmSharedBlock*>(block.data()); }
    zr70::ReplyArea& reply() const { return shm().host[0].reply; }
    uint8_t* bytes() const { return block.data(); }
};

// The view of an opened arm, or nullptr (arm not opened or outside 0 to 15).
std::shared_ptr<ArmView> view_of(int32_t arm);

// The arm's mutex handle, or nullptr when MakeMutex has not made it.
std::shared_ptr<zr70::platform::NamedMutex> mutex_of(int32_t arm);

// Sends the request signal to the view's host; a lost signal is not an error
// (the passes re-post it).
void signal_host(ArmView& view);

// True while a host serves the arm (a stopped host still counts).
bool host_alive(int32_t arm);

// Whether the view's host has gone, looking for it at most once per 250 ms.
bool host_seen_gone(ArmView& view);

}  // namespace zrlib
