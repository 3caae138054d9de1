// The 256-byte servo-link frame (an ARCNET short packet) and the little-endian
// word access that framing and decoding share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zr70 {

inline constexpr int kServoFrameBytes = 256;
inline constexpr uint8_t kControllerNode = 255;  // the amplifiers of slot s are node 254 - s

// Byte 0 source node, byte 1 destination node, byte 2 COUNT (offset of the
// first data byte); at COUNT the sequence byte, at COUNT + 1 the command letter.
struct ServoFrame {
    uint8_t byte[kServoFrameBytes];
};
static_assert(std::is_standard_layout_v<ServoFrame> && std::is_trivially_copyable_v<ServoFrame>);
static_assert(sizeof(ServoFrame) == 256);

inline constexpr int kFrameSource = 0;
inline constexpr int kFrameDestination = 1;
inline constexpr int kFrameCount = 2;

inline constexpr uint8_t amplifier_node(int slot) {
    return static_cast<uint8_t>(254 - (slot & 1));
}

inline void put_u16(ServoFrame& f, int at, uint32_t v) {
    f.byte[at] = static_cast<uint8_t>(v & 0xFF);
    f.byte[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void put_i32(ServoFrame& f, int at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) f.byte[at + k] = static_cast<uint8_t>((u >> (8 * k)) & 0xFF);
}
inline uint16_t get_u16(const ServoFrame& f, int at) {
    return static_cast<uint16_t>(f.byte[at] | (f.byte[at + 1] << 8));
}
inline int16_t get_i16(const ServoFrame& f, int at) {
    return static_cast<int16_t>(get_u16(f, at));
}
inline int32_t get_i32(const ServoFrame& f, int at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(f.byte[at + k]) << (8 * k);
    return static_cast<int32_t>(u);
}

}  // namespace zr70
