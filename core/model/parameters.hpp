// The arm's machine parameters (prm) and control parameters: their defaults, what the core derives
// from them, the check of a client's parameter image, and the parameter file "kinema%d.dat".
// Pure functions over explicit records; the parameter task and the start-up call them for a slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/model/block_layout.hpp"
#include "core/model/error_codes.hpp"
#include "core/model/records.hpp"

namespace zr70 {

// Numeric helpers of the core, in double precision with the system's own value of pi.
inline constexpr double kCorePi = 3.14159265359;
constexpr double deg_to_rad(double deg) {
    return deg * kCorePi / 180.0;
}
constexpr double rad_to_deg(double rad) {
    return rad * 180.0 / kCorePi;
}
// A joint-velocity command word (rad/s x 5000) for a speed in degrees/s, truncated.
constexpr int32_t deg_to_command(double deg) {
    return static_cast<int32_t>(deg_to_rad(deg) * 5000.0);
}

// Result codes of these routines.
inline constexpr int kParamLoaded = 0;
inline constexpr int kParamDefaultsUsed = 1;  // no valid file: defaults and the message

// ---------------------------------------------------------------------------------------------
// Defaults

// The defaults the core builds when no valid file exists: a six-axis arm (spa[2] = 6), or with
// axis_count 7 the seven-axis values where the two differ (spa[2] = 7).
void default_params(Prm& prm, int axis_count = 6);
void default_control_params(ControlParams& control);

// ---------------------------------------------------------------------------------------------
// Derived values

// The joint limits of the control step's record, in rad and rad/s.
struct JointLimits {
    float max_speed[kAxisCount];
    float upper[kAxisCount];
    float lower[kAxisCount];
    float soft_upper[kAxisCount];  // 3 degrees inside the upper limit
    float soft_lower[kAxisCount];  // 3 degrees inside the lower limit
};
JointLimits derive_joint_limits(const Prm& prm);

// What the configuration words and link lengths of prm give the slot.
struct ArmConfig {
    int32_t cycle_ms;                    // 2
    double cycle_s;                      // 0.002
    int32_t active_slot_count;           // 1
    double link_lengths[kPrmLinkCount];  // L0..L6, mm
    double sphere_radius;                // L1 + L3 - 7
    double outer_radius;                 // sphere_radius + 2
    int32_t driver_kind;                 // 7, 8, or 0 for any other spa[0]
    int32_t axes;                        // 6 when spa[2] is 6, else 7
    int32_t traxel_mode;                 // 1 when spa[6] is 2 (normal), else 0 (calibration)
};
ArmConfig config_from_params(const Prm& prm);

// The configuration lines of the core's console: "===" and the "> " lines of driver, arm axes and
// TRAXEL calibration mode.
void print_config_lines(const ArmConfig& config, std::FILE* out);

// Publishes the configuration into the reply area: link lengths, work-sphere radius, driver kind
// and axis count.
void publish_config(const ArmConfig& config, ReplyArea& reply);

// ---------------------------------------------------------------------------------------------
// Client images and working speeds

// For the nine speed groups j = 0..8, the image's limit prm[14 + j] must not be below its speed
// prm[23 + j]; a value that is not a number fails too. 0 or -1350.
int check_param_velocity(const Prm& image);

// The whole check of a parameter image a client sends (class 5 code 8): refused while control
// runs (-1002); values that are not finite, a lower joint limit above its upper one, a negative
// link length, a maximum speed or speed limit (entries 14 to 22) of zero or below, an arm axis
// count (spa[2]) other than 6 or 7, or lengths and limits whose derived values (work sphere,
// farthest reach, joint range) are not finite as floats give -1051; then check_param_velocity
// (-1350). 0 when the image may be taken.
int check_param_image(const Prm& image, bool control_running);

// Sets the working limits (entries 14 to 22) and working speeds (23 to 31) of the working copy
// from the clients' copy rep_prm by the playback mode: 0 play, 1 teaching Low, 2 Mid, 3 High.
// A speed above its limit is cut to the limit. Any other mode leaves them unchanged.
void apply_play_mode_speeds(Prm& working, const Prm& rep_prm, int play_mode);

// ---------------------------------------------------------------------------------------------
// Parameter file: int16 magic 1298 at byte 0, 52 header bytes the core writes as zeros, then the
// 180 entries, all little-endian; 774 bytes.

inline constexpr int kParamFileMagic = 1298;  // 0x0512
inline constexpr int kParamFileHeaderSize = 54;
inline constexpr int kParamFileSize = kParamFileHeaderSize + static_cast<int>(sizeof(Prm));
static_assert(kParamFileSize == 774);

// "kinema%d.dat" formed with the arm number (in the current directory).
std::string parameter_file_name(int arm);

// The file's bytes for prm, header words zero.
void encode_parameter_file(const Prm& prm, uint8_t (&out)[kParamFileSize]);

// Reads prm from a file image: 0, or -1 when it is broken (shorter than 774 bytes, a wrong magic,
// or a float entry that is not finite); `out` is untouched then. Bytes 2 to 53 and any bytes after
// 774 are ignored.
int decode_parameter_file(const uint8_t* data, size_t size, Prm& out);

// Loads the parameter file. A valid file gives its prm and all-zero control parameters
// (kParamLoaded). Valid is a regular file (opened without waiting) owned by this process's user
// or root and not writable by others, of exactly 774 bytes, that decodes and passes
// check_param_image. Any other file prints the message captioned "ARM%d" to `messages` (after a
// line that says why, for a file of another owner or writable by others) and gives the six-axis
// defaults and the default control parameters (kParamDefaultsUsed). The file itself is never
// changed.
int load_parameter_file(const char* path, Prm& out, ControlParams& control_out, int arm,
                        std::FILE* messages = stdout);

// Saves prm with a zero header (owner read and write). The bytes go to a temporary file in the
// same folder that then replaces the file, so a failed save leaves the old file as it was and a
// killed one leaves no temporary file for good. 0, or -3 when the file cannot be written.
int save_parameter_file(const char* path, const Prm& prm);

}  // namespace zr70
