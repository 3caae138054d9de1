// Interference-area routines of the arm library: define an area by numbers,
// teach its corners or centre, set its side lengths and comment, delete it,
// switch it valid or invalid, and read it back.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "zrlib/argument_checks.hpp"
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

using zrlib::RequestFrame;
using zrlib::WaitKind;

// The client's record is the core's 64-byte record field for field: the first
// corner is the core's upper corner, the second its lower corner.
static_assert(std::is_standard_layout_v<::CubeInfo> && std::is_trivially_copyable_v<::CubeInfo>);
// The static_asserts down to the comment size stop the build when either side moves a field, and
// the total of 64 bytes catches a field added at the end, which the offset checks alone would
// miss.
static_assert(sizeof(::CubeInfo) == sizeof(zr70::CubeInfo) && sizeof(::CubeInfo) == 64);
static_assert(offsetof(::CubeInfo, valid) == offsetof(zr70::CubeInfo, enabled));
static_assert(offsetof(::CubeInfo, state) == offsetof(zr70::CubeInfo, state));
static_assert(offsetof(::CubeInfo, first_corner) == offsetof(zr70::CubeInfo, upper));
static_assert(offsetof(::CubeInfo, second_corner) == offsetof(zr70::CubeInfo, lower));
static_assert(offsetof(::CubeInfo, comment) == offsetof(zr70::CubeInfo, comment));
// Both directions rely on this size: zr_cub_cmt fills kCommentSize bytes of the request, and
// zr_inf_cub copies the size of the client's own field out of the reply.
static_assert(sizeof(::CubeInfo::comment) == zr70::kCommentSize);

// Carries the commands that need an area number and one further word; zr_get_cub and zr_ena_cub
// differ only in the code they pass. What a1 means depends on that code, and both words are sent
// as the caller gave them.
int32_t send_area(int32_t arm, int32_t code, int32_t area, int32_t a1) {
    return zrlib::run_command(arm, zr70::kClassMotion, code, WaitKind::kCompletion,
                              [area, a1](RequestFrame& f) {
                                  f.request.cmd_arg0 = area;
                                  f.request.cmd_arg1 = a1;
                                  return zrlib::kOk;
                              });
}

}  // namespace

extern "C" {

// Defines an area by two opposite corners. All checks come before run_command, so a refused call
// writes no request word. The lambda captures the two pointers and not the six floats, so the
// caller's arrays must stay valid and unchanged until the call returns.
int32_t zr_set_cub(int32_t arm, int32_t area, const float first[3], const float second[3]) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    // A null array gives the same code as a bad arm number, so a caller cannot tell the two apart
    // by the result. This test has to precede all_finite, which reads through the pointers.
    if (first == nullptr || second == nullptr) return zrlib::kErrNoArm;
    if (!zrlib::all_finite(first, 3) || !zrlib::all_finite(second, 3)) return zrlib::kErrNotFinite;
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdCubeDefine, WaitKind::kCompletion,
                              [=](RequestFrame& f) {
                                  f.request.cmd_arg0 = area;
                                  for (int i = 0; i < 3; ++i) {
                                      // The request has no words of its own for corners, so the
                                      // position words take the first and the angle words the
                                      // second. With first = {300, 200, 100} and second = {0, -50,
                                      // 20}, cmd_xyz holds 300, 200, 100 and cmd_ypr holds 0, -50,
                                      // 20, which are coordinates here and not angles.
                                      f.request.cmd_xyz[i] = first[i];
                                      f.request.cmd_ypr[i] = second[i];
                                  }
                                  return zrlib::kOk;
                              });
}

// Teaches a corner or the centre, despite the name; reading an area back is the work of
// zr_inf_cub. The selector which travels in cmd_arg1.
int32_t zr_get_cub(int32_t arm, int32_t area, int32_t which) {
    return send_area(arm, zr70::kCmdCubeTeach, area, which);
}

// Only finiteness is checked on this side, so a zero or negative length is sent on to the core.
// The lengths use the same cmd_xyz words as the first corner in zr_set_cub, and the command code
// tells the two uses apart.
int32_t zr_cub_len(int32_t arm, int32_t area, const float lengths[3]) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (lengths == nullptr) return zrlib::kErrNoArm;
    if (!zrlib::all_finite(lengths, 3)) return zrlib::kErrNotFinite;
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdCubeSides, WaitKind::kCompletion,
                              [=](RequestFrame& f) {
                                  f.request.cmd_arg0 = area;
                                  for (int i = 0; i < 3; ++i) f.request.cmd_xyz[i] = lengths[i];
                                  return zrlib::kOk;
                              });
}

// Takes a terminated text of any length, or an unterminated buffer of at least kCommentSize bytes,
// because the copy stops at whichever end comes first.
int32_t zr_cub_cmt(int32_t arm, int32_t area, const char* text) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (text == nullptr) return zrlib::kErrNoArm;
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdCubeComment, WaitKind::kCompletion,
                              [=](RequestFrame& f) {
                                  f.request.cmd_arg0 = area;
                                  // The core keeps the 32 bytes as they come: the bytes after a short
                                  // text's terminator are zero, not what an earlier request left there.
                                  char* field = f.request.cmd_data;
                                  std::memset(field, 0, zr70::kCommentSize);
                                  // The bound is tested before text[i], so no byte past the
                                  // field's length is read. A 5-character text leaves 27 zero
                                  // bytes behind it; a 40-character text is cut to its first 32
                                  // and the field then holds no terminator.
                                  for (int i = 0; i < zr70::kCommentSize && text[i] != '\0'; ++i)
                                      field[i] = text[i];
                                  return zrlib::kOk;
                              });
}

// The area number is the only argument, so cmd_arg1 is not written here.
int32_t zr_del_cub(int32_t arm, int32_t area) {
    return zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdCubeClear, WaitKind::kCompletion,
                              [area](RequestFrame& f) {
                                  f.request.cmd_arg0 = area;
                                  return zrlib::kOk;
                              });
}

// The value of on is passed as it is and not reduced to 0 or 1.
int32_t zr_ena_cub(int32_t arm, int32_t area, int32_t on) {
    return send_area(arm, zr70::kCmdCubeEnable, area, on);
}

// Works in two steps: the command makes the core put the record into the reply area, then
// run_reader copies it from there. The order matters, since before the command completes rep_cube
// does not yet answer this request.
int32_t zr_inf_cub(int32_t arm, int32_t area, CubeInfo* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    const int32_t rc = zrlib::run_command(arm, zr70::kClassMotion, zr70::kCmdCubeRead, WaitKind::kCompletion,
                                          [area](RequestFrame& f) {
                                              f.request.cmd_arg0 = area;
                                              return zrlib::kOk;
                                          });
    // A failed command ends here, before the reader runs, so out keeps what the caller had in it.
    if (rc != zrlib::kOk) return rc;
    return zrlib::run_reader(arm, [out](const zr70::ReplyArea& reply) {
        const zr70::CubeInfo& cube = reply.rep_cube;
        out->valid = zr70::load_acquire(cube.enabled);
        out->state = zr70::load_acquire(cube.state);
        for (int i = 0; i < 3; ++i) {
            // The names change sides here as the asserts at the top pair them: upper becomes
            // first_corner and lower becomes second_corner, one acquire load for each float.
            out->first_corner[i] = zr70::load_acquire(cube.upper[i]);
            out->second_corner[i] = zr70::load_acquire(cube.lower[i]);
        }
        // All 32 bytes are copied and no terminator is added, so a client must limit its reading
        // to the field's size when the comment fills it.
        std::memcpy(out->comment, cube.comment, sizeof out->comment);
        return zrlib::kOk;
    });
}

}  // extern "C"
