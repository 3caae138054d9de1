// Start-up clearing of the arm's shared block.
#include "core/model/block_layout.hpp"

namespace zr70 {
namespace {

// Clears a region of the block word by word: clients of the block may be reading it at the same time,
// so every word is written whole, as they read it, and in order with what the core writes next.
template <typename Region>
void clear_words(Region& region) {
    static_assert(sizeof(Region) % sizeof(int32_t) == 0);
    auto* words = reinterpret_cast<int32_t*>(&region);
    for (size_t i = 0; i < sizeof(Region) / sizeof(int32_t); ++i) {
        std::atomic_ref<int32_t>(words[i]).store(0, std::memory_order_release);
    }
}

}  // namespace

void clear_core_areas(ArmSharedBlock& block) {
    for (int slot = 0; slot < kArmSlots; ++slot) {
        HostArea& host = block.host[slot];
        clear_words(host.request);
        clear_words(host.request2);
        clear_words(host.reply);
        clear_words(host.mirror);
        InternalArea& internal = block.internal[slot];
        clear_words(internal.command);
        clear_words(internal.command2);
    }
}

}  // namespace zr70
