// Digital I/O and direct-control routines of the arm library: the readers of
// the two boards' images and masks, the output and mask requests of the sub
// channel, and the direct-teaching, mounting and direct-position requests.
#include <cstring>

#include "zrlib/argument_checks.hpp"
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

using zr70::load_acquire;
using zrlib::RequestFrame;
using zrlib::WaitKind;

using zr70::kErrBoard;
using zr70::kErrChannel;
using zr70::kErrDiOrDo;
using zr70::kErrDirectKind;
using zr70::kErrPort;

constexpr int32_t kDirectArgument = 2;
// 127 is 0x7F, the low seven bits set, one for each axis of a seven-axis arm.
constexpr int32_t kAllAxes = 127;
// Bit 2 of an axis mask, the third axis; it matches index 2 of the per-axis arrays.
constexpr int32_t kS3Bit = 4;
constexpr int32_t kSixAxes = 6;

constexpr int32_t kBoards = 2;
// An image word has 32 bits, so one board's image holds four ports of eight channels each.
constexpr int32_t kPortsPerImage = 4;
constexpr int32_t kImages = 3;  // input, output, third image
constexpr int32_t kChannels = 8;

bool valid_board(int32_t board) {
    return board >= 0 && board < kBoards;
}
bool valid_channel(int32_t channel) {
    return channel >= 0 && channel < kChannels;
}

// Works only for boards 0 and 1, so callers check the board first; a board of 2 would give index
// -1.
int32_t other_board(int32_t board) {
    return 1 - board;
}

// One byte of a 4-byte image word: byte j is port j.
uint8_t image_byte(int32_t word, int32_t port) {
    // The copy follows the host's byte order, so port 0 is the first byte in memory, not
    // necessarily the lowest bits of the number.
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    return bytes[port];
}

// Returns the word with one channel bit of one port set or cleared and the other 31 bits kept.
// From a word of 0, port 1, channel 3 and on, byte 1 becomes 0x08. Port and channel must already
// be in range, since neither is checked here.
int32_t with_byte_bit(int32_t word, int32_t port, int32_t channel, bool on) {
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    const auto bit = static_cast<uint8_t>(1u << channel);
    // The bit operators widen their operands to int, so ~bit has high bits set; the cast brings
    // the result back to one byte.
    bytes[port] = on ? static_cast<uint8_t>(bytes[port] | bit) : static_cast<uint8_t>(bytes[port] & ~bit);
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The core takes both boards' output words from every output request, so the
// board not addressed gets the image it has now and stays as it is.
void fill_outputs(RequestFrame& f, int32_t board, int32_t word) {
    f.request.cmd_dio_out[board] = word;
    f.request.cmd_dio_out[other_board(board)] = load_acquire(f.reply.rep_dio_out[other_board(board)]);
}

// Shared body of zr_set_dio and zr_rst_dio. The request carries whole output words, not single
// bits, so one bit is changed by reading the board's present image, altering the bit and sending
// the full word back.
int32_t change_output_bit(int32_t arm, int32_t board, int32_t port, int32_t channel, bool on) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdOutputs, WaitKind::kSubChannel,
                              [=](RequestFrame& f) {
                                  // The first failing check decides the code: channel, then board,
                                  // then port, as in zr_get_dio. All three must pass before the
                                  // image is indexed or a bit is shifted.
                                  if (!valid_channel(channel)) return kErrChannel;
                                  if (!valid_board(board)) return kErrBoard;
                                  if (port < 0 || port >= kPortsPerImage) return kErrPort;
                                  // The image is read inside the request callback, from the same
                                  // frame that is being filled, and not before run_command is
                                  // entered.
                                  const int32_t image = load_acquire(f.reply.rep_dio_out[board]);
                                  fill_outputs(f, board, with_byte_bit(image, port, channel, on));
                                  return zrlib::kOk;
                              });
}

}  // namespace

extern "C" {

// Delivers the board's whole input word, all four ports at once. When an argument check fails,
// *out is left unwritten. A null out gets the same code as an arm that does not exist.
int32_t zr_inp_dio(int32_t arm, int32_t board, int32_t* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    if (!valid_board(board)) return kErrBoard;
    return zrlib::run_reader(arm, [board, out](const zr70::ReplyArea& reply) {
        *out = load_acquire(reply.rep_dio_in[board]);
        return zrlib::kOk;
    });
}

// Reads one channel from any of the three images. The port number runs from 0 to 11 and also picks
// the image: 0 to 3 input, 4 to 7 output, 8 to 11 the third. The result is the bit in its place,
// not 0 or 1: channel 3 gives 8 when on, so callers should test for nonzero.
int32_t zr_get_dio(int32_t arm, int32_t board, int32_t port, int32_t channel, int32_t* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    if (!valid_channel(channel)) return kErrChannel;
    if (!valid_board(board)) return kErrBoard;
    if (port < 0 || port >= kPortsPerImage * kImages) return kErrPort;
    return zrlib::run_reader(arm, [=](const zr70::ReplyArea& reply) {
        const int32_t* images[kImages] = {reply.rep_dio_in, reply.rep_dio_out, reply.rep_dio_aux};
        // Port 5, for example, selects image 1, the outputs, and then byte 1 of the board's word.
        const int32_t word = load_acquire(images[port / kPortsPerImage][board]);
        *out = image_byte(word, port % kPortsPerImage) & (1 << channel);
        return zrlib::kOk;
    });
}

int32_t zr_get_msk(int32_t arm, int32_t which, int32_t board, int32_t* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    if (!valid_board(board)) return kErrBoard;
    if (which != 0 && which != 1) return kErrDiOrDo;
    return zrlib::run_reader(arm, [=](const zr70::ReplyArea& reply) {
        // The two boards' masks of one kind lie next to each other, so the board number is added
        // to the index of board 0.
        const int index = (which == 0 ? zr70::kDioMaskDiBoard0 : zr70::kDioMaskDoBoard0) + board;
        *out = load_acquire(reply.rep_dio_mask[index]);
        return zrlib::kOk;
    });
}

// Replaces all 32 outputs of one board. The value must point to at least four readable bytes, with
// port 0 first.
int32_t zr_oup_dio(int32_t arm, int32_t board, const void* value) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (value == nullptr) return zrlib::kErrNoArm;
    if (!valid_board(board)) return kErrBoard;
    // Copying bytes instead of casting the pointer lets the caller pass an address with any
    // alignment.
    int32_t word;
    std::memcpy(&word, value, sizeof word);
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdOutputs, WaitKind::kSubChannel,
                              [=](RequestFrame& f) {
                                  fill_outputs(f, board, word);
                                  return zrlib::kOk;
                              });
}

int32_t zr_set_dio(int32_t arm, int32_t board, int32_t port, int32_t channel) {
    return change_output_bit(arm, board, port, channel, true);
}

int32_t zr_rst_dio(int32_t arm, int32_t board, int32_t port, int32_t channel) {
    return change_output_bit(arm, board, port, channel, false);
}

// Sets the mask of one board for inputs (which 0) or outputs (which 1). It uses run_request and
// not run_command because the command code depends on which, and that is checked only while the
// frame is filled.
int32_t zr_dio_msk(int32_t arm, int32_t which, int32_t board, int32_t mask) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (!valid_board(board)) return kErrBoard;
    return zrlib::run_request(arm, WaitKind::kSubChannel, [=](RequestFrame& f) {
        f.request.cmd_class = zr70::kClassMotion;
        if (which != 0 && which != 1) return kErrDiOrDo;
        f.request.cmd_code = which == 0 ? zr70::kCmdDiMask : zr70::kCmdDoMask;
        // Both boards' masks of the kind travel together: the other board's
        // keeps the value the core holds.
        const int first = which == 0 ? zr70::kDioMaskDiBoard0 : zr70::kDioMaskDoBoard0;
        f.request.cmd_dio_mask[first + board] = mask;
        f.request.cmd_dio_mask[first + other_board(board)] =
            load_acquire(f.reply.rep_dio_mask[first + other_board(board)]);
        return zrlib::kOk;
    });
}

// Any nonzero value switches on, unlike zr_mod_dir, which accepts only 0 and 1.
int32_t zr_swt_dio(int32_t arm, int32_t on) {
    return zrlib::run_command(arm, zr70::kClassSub,
                              on != 0 ? zr70::kCmdPointOutputsOn : zr70::kCmdPointOutputsOff,
                              WaitKind::kSubChannel);
}

int32_t zr_chg_dio(int32_t arm, const unsigned char bits[4]) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (bits == nullptr) return zrlib::kErrNoArm;
    // The value is built with bits[0] as the lowest byte whatever the host's byte order: {1, 2, 0,
    // 0} gives 1 + 2 * 256 = 513. Widening to unsigned first keeps the shift by 24 from running
    // into a sign bit.
    const int32_t value =
        static_cast<int32_t>(static_cast<uint32_t>(bits[0]) | (static_cast<uint32_t>(bits[1]) << 8) |
                             (static_cast<uint32_t>(bits[2]) << 16) | (static_cast<uint32_t>(bits[3]) << 24));
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdPointOutputs, WaitKind::kCompletion,
                              [value](RequestFrame& f) {
                                  f.request.cmd_value = value;
                                  return zrlib::kOk;
                              });
}

int32_t zr_wet_ded(int32_t arm, int32_t mask) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdWeightCompensation, WaitKind::kCompletion,
                              [mask](RequestFrame& f) {
                                  int32_t axes = mask;
                                  // A six-axis arm has no S3, so its bit is dropped from the
                                  // request: a mask of 127 is sent as 123. The axis count comes
                                  // from the reply area, so the caller need not know the arm type.
                                  if (load_acquire(f.reply.axis_count) == kSixAxes) axes &= ~kS3Bit;
                                  f.request.cmd_arg0 = kDirectArgument;
                                  f.request.cmd_axis_mask = axes;
                                  return zrlib::kOk;
                              });
}

int32_t zr_mod_dir(int32_t arm, int32_t on) {
    return zrlib::run_request(arm, WaitKind::kCompletion, [on](RequestFrame& f) {
        f.request.cmd_class = zr70::kClassMotion;
        // A value other than 0 or 1 is refused, not taken as on. The axis mask below covers all
        // seven bits, whichever way the mode is switched.
        if (on != 0 && on != 1) return kErrDirectKind;
        f.request.cmd_code = on == 1 ? zr70::kCmdDirectOn : zr70::kCmdDirectOff;
        f.request.cmd_arg0 = kDirectArgument;
        f.request.cmd_axis_mask = kAllAxes;
        return zrlib::kOk;
    });
}

int32_t zr_get_amp(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdAmplifier, WaitKind::kCompletion);
}

int32_t zr_drt_ded(int32_t arm, int32_t direction) {
    // Only -1 selects the negative direction. Every other value, 0 and -2 included, is sent as 1
    // and not rejected.
    const int32_t value = direction == -1 ? -1 : 1;
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdMounting, WaitKind::kCompletion,
                              [value](RequestFrame& f) {
                                  f.request.cmd_value = value;
                                  return zrlib::kOk;
                              });
}

int32_t zr_mod_dpd(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdDirectPosition, WaitKind::kCompletion,
                              [](RequestFrame& f) {
                                  f.request.cmd_arg0 = kDirectArgument;
                                  return zrlib::kOk;
                              });
}

// Sends a tip pose and axis values in one order of 19 floats: seven axes, three positions, nine
// rotation values. The pose has three rows of four, with the rotation in columns 0 to 2 and the
// position in column 3.
int32_t zr_odr_dpd(int32_t arm, const float pose[12], const float axes[7]) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (pose == nullptr || axes == nullptr) return zrlib::kErrNoArm;
    // A single NaN or infinity in either array refuses the order before a request is started. This
    // includes the S3 value, even on a six-axis arm where it would be replaced by 0.
    if (!zrlib::all_finite(pose, 12) || !zrlib::all_finite(axes, zr70::kAxisCount))
        return zrlib::kErrNotFinite;
    return zrlib::run_command(arm, zr70::kClassOrder, zr70::kCmdDirectPositionOrder, WaitKind::kAcknowledge,
                              [pose, axes](RequestFrame& f) {
                                  float* order = f.request.cmd_velocity;
                                  for (int i = 0; i < zr70::kAxisCount; ++i) order[i] = axes[i];
                                  // A six-axis arm has no S3: it is sent as 0, the
                                  // caller's array left as it is.
                                  if (load_acquire(f.reply.axis_count) == kSixAxes) order[2] = 0.0f;
                                  // p, then the rotation row by row (n, o, a of rows x, y, z).
                                  for (int row = 0; row < 3; ++row) {
                                      // For row 1, pose[7] goes to order[8] and pose[4] to pose[6]
                                      // go to order[13] to order[15]. The position column is thus
                                      // taken out of the rows and placed ahead of the rotation.
                                      order[7 + row] = pose[4 * row + 3];
                                      for (int col = 0; col < 3; ++col)
                                          order[10 + 3 * row + col] = pose[4 * row + col];
                                  }
                                  return zrlib::kOk;
                              });
}

}  // extern "C"
