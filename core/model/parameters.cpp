// Machine and control parameters: defaults, derivations, the client-image check and the
// parameter file.
#include "core/model/parameters.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace zr70 {
namespace {

float deg(double degrees) {
    return static_cast<float>(deg_to_rad(degrees));
}

void fill(Prm& prm, int first, std::initializer_list<float> values) {
    int n = first;
    for (float v : values) prm.f[n++] = v;
}

void fill(ControlParams& c, int first, int last, float value) {
    for (int n = first; n <= last; ++n) c.word[n] = value;
}

// The nine speeds of a speed group: seven joints (rad/s), tip (mm/s), orientation (degrees/s).
void fill_speed_group(Prm& prm, int first, float joint01, float joint23, float joint456, float tip_mm_s,
                      double orient_deg_s) {
    fill(prm, first,
         {joint01, joint01, joint23, joint23, joint456, joint456, joint456, tip_mm_s, deg(orient_deg_s)});
}

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

constexpr char kBrokenFileText[] =
    "There is no parameter file or the file has broken.\nDefault parameter was restore.";

}  // namespace

// ---------------------------------------------------------------------------------------------

void default_params(Prm& prm, int axis_count) {
    const bool seven = axis_count == 7;
    std::memset(&prm, 0, sizeof prm);

    // Joint limits, S1 to W2.
    const double upper[kAxisCount] = {177, seven ? 94.0 : 124.0, 174, seven ? 137.0 : 167.0, 255, 165, 255};
    for (int i = 0; i < kAxisCount; ++i) {
        prm.f[kPrmUpperLimit + i] = deg(upper[i]);
        prm.f[kPrmLowerLimit + i] = deg(i == 1   ? (seven ? -94.0 : -64.0)
                                        : i == 3 ? (seven ? -137.0 : -107.0)
                                                 : -upper[i]);
    }
    // Play: maximum joint speeds, tip and orientation limits, default speeds.
    fill(prm, kPrmMaxJointSpeed, {1, 1, 2, 2, 6.2831855f, 6.2831855f, 6.2831855f});
    prm.f[kPrmTipSpeedLimit] = 1000;
    prm.f[kPrmOrientSpeedLimit] = deg(360);
    for (int i = 0; i < kAxisCount; ++i) prm.f[kPrmJointSpeed + i] = deg(50);
    prm.f[kPrmTipSpeed] = 200;
    prm.f[kPrmOrientSpeed] = deg(20);
    // Teaching: limits, then the speeds of High, Mid and Low.
    fill_speed_group(prm, kPrmTeachLimit, 0.243f, 0.431f, 2.5f, 250, 30);
    fill_speed_group(prm, kPrmTeachHigh, 0.243f, 0.431f, 2.5f, 250, 30);
    fill_speed_group(prm, kPrmTeachMid, 0.146f, 0.26f, 1.5f, 150, 18);
    fill_speed_group(prm, kPrmTeachLow, 0.048f, 0.086f, 0.5f, 50, 6);
    // Gain rows.
    fill(prm, kPrmGainBase, {7, 7, 7, 7, 7, 7, 0});
    fill(prm, kPrmGainHold, {8, 4, 8, 5, 14, 13, 10});
    fill(prm, kPrmGainTool, {7, 7, 7, 7, 7, 7, 0});
    // Tolerances and rate-control settings.
    for (int i = 0; i < 3; ++i) prm.f[kPrmInPosition + i] = deg(25);
    prm.f[99] = 100;
    prm.f[kPrmMaxOrientDeviation] = deg(25);
    prm.f[kPrmSpeedRatio] = 0.3f;
    prm.f[kPrmSingularRatioFloor] = 0.15f;
    fill(prm, kPrmTransAccel, {0.15f, 0.15f, 1, 1});
    prm.f[kPrmTorqueDivisor] = 50;
    prm.f[kPrmWristSingularAngle] = 3;  // degrees: compared with the W1 angle in degrees
    prm.f[kPrmBaseSingularRadius] = 10;
    // Link lengths L0 to L6.
    if (seven) {
        fill(prm, kPrmLinkLength, {315, 450, 0, 500, 0, 80, 0});
    } else {
        fill(prm, kPrmLinkLength, {317, 450, 0, 480, 0, 70, 0});
    }
    fill(prm, kPrmGravityModel, {0, 156, -67, 333, 0, 0, 0, 0, 3.41f, 6.45f, 6.52f, 0, 0, 0});
    // Stored postures; the home posture is all zeros.
    const double safety[kAxisCount] = {0, 45, 0, 90, 0, -45, 0};
    const double escape[kAxisCount] = {0, 45, 0, 90, 0, 45, 0};
    for (int i = 0; i < kAxisCount; ++i) {
        prm.f[kPrmSafetyPosture + i] = deg(safety[i]);
        prm.f[kPrmEscapePosture + i] = deg(escape[i]);
    }
    prm.f[kPrmIntegralLimitTrans] = 200;
    prm.f[kPrmIntegralLimitRot] = 20;  // degrees: converted where it is used
    prm.f[kPrmW2RunCycles] = 500;
    prm.f[163] = 50;
    prm.spa(kSpaArmAxes) = seven ? 7 : 6;
}

void default_control_params(ControlParams& c) {
    std::memset(&c, 0, sizeof c);
    c.word[2] = 30;
    c.word[8] = 10;
    c.word[9] = 13.5f;
    static constexpr float kCalibration[kControlCalibrationWords] = {
        0.11965f,  0.130275f, 0.348125f, -13.7408f, 14.2458f,  -0.64413f, 0.644025f, -14.1995f, -0.03068f,
        -0.25655f, -0.05475f, -0.28133f, 19.1732f,  0.3426f,   20.3218f,  -0.6232f,  0.37955f,  20.3542f,
        1.23925f,  -1.1838f,  78.1289f,  -0.9045f,  -3.39605f, -78.0874f, 77.2612f,  0.536f,    0.0607f,
        0.67585f,  3.55035f,  0.6057f,   -2.2282f,  38.1146f,  -2.04445f, 35.9468f,  37.8792f,  -1.33555f};
    std::memcpy(c.calibration, kCalibration, sizeof kCalibration);
    for (int w : {48, 55, 62, 69, 76, 83, 84, 88, 92}) c.word[w] = 1;
    fill(c, 93, 95, 0.9813f);
    fill(c, 96, 98, 0.8281f);
    fill(c, 99, 101, 0.371f);
    fill(c, 102, 104, 0.33f);
    fill(c, 117, 128, 1);
    fill(c, 129, 131, 0.00980665f);
    fill(c, 132, 134, 0.0000980665f);
    c.word[135] = 300;
    c.word[136] = 22756;
    c.word[kControlRampRateWord] = 3;
    fill(c, 147, 149, 0.2f);
    fill(c, 150, 152, 1);
    c.word[153] = 3;
}

// ---------------------------------------------------------------------------------------------

JointLimits derive_joint_limits(const Prm& prm) {
    JointLimits lim{};
    const double margin = deg_to_rad(3);
    for (int i = 0; i < kAxisCount; ++i) {
        lim.max_speed[i] = prm.f[kPrmMaxJointSpeed + i];
        lim.upper[i] = prm.f[kPrmUpperLimit + i];
        lim.lower[i] = prm.f[kPrmLowerLimit + i];
        lim.soft_upper[i] = static_cast<float>(prm.f[kPrmUpperLimit + i] - margin);
        lim.soft_lower[i] = static_cast<float>(prm.f[kPrmLowerLimit + i] + margin);
    }
    return lim;
}

ArmConfig config_from_params(const Prm& prm) {
    ArmConfig c{};
    c.cycle_ms = 2;
    c.cycle_s = 0.002;
    c.active_slot_count = 1;
    for (int i = 0; i < kPrmLinkCount; ++i) c.link_lengths[i] = prm.f[kPrmLinkLength + i];
    c.sphere_radius = c.link_lengths[1] + c.link_lengths[3] - 7.0;
    c.outer_radius = c.sphere_radius + 2.0;
    const int32_t driver = prm.spa(kSpaDriverAxes);
    c.driver_kind = (driver == 7 || driver == 8) ? driver : 0;
    c.axes = prm.spa(kSpaArmAxes) == 6 ? 6 : 7;
    c.traxel_mode = prm.spa(kSpaTraxelMode) == 2 ? 1 : 0;
    return c;
}

void print_config_lines(const ArmConfig& config, std::FILE* out) {
    std::fputs("===\n", out);
    switch (config.driver_kind) {
        case 7:
            std::fputs("> Communicate with 7-axis driver.(prm.spa[0]==7)\n", out);
            break;
        case 8:
            std::fputs("> Communicate with 8-axis driver.(prm.spa[0]==8)\n", out);
            break;
        default:
            std::fputs("> Communicate with 6,7-axis driver.(prm.spa[0]!=8 & !=7)\n", out);
            break;
    }
    if (config.axes == 6) {
        std::fputs("> 6-AXIS arm control (prm.spa[2]==6)\n", out);
    } else {
        std::fputs("> 7-AXIS arm control (prm.spa[2]!=6)\n", out);
    }
    if (config.traxel_mode == 0) std::fputs("> Traxel calibration mode.\n", out);
    std::fflush(out);
}

void publish_config(const ArmConfig& config, ReplyArea& reply) {
    for (int i = 0; i < kPrmLinkCount; ++i)
        reply.rep_link_lengths[i] = static_cast<float>(config.link_lengths[i]);
    reply.rep_sphere_radius = static_cast<float>(config.sphere_radius);
    reply.rep_driver_kind = config.driver_kind;
    reply.axis_count = config.axes;
}

// ---------------------------------------------------------------------------------------------

int check_param_velocity(const Prm& image) {
    for (int j = 0; j < kPrmSpeedGroup; ++j) {
        // Written so that a NaN on either side fails.
        if (!(image.f[kPrmMaxJointSpeed + j] >= image.f[kPrmJointSpeed + j])) return kErrParamVelocity;
    }
    return 0;
}

int check_param_image(const Prm& image, bool control_running) {
    // The control step reads the parameters every cycle; they are not replaced under a running arm.
    if (control_running) return kErrUnavailableInMode;
    for (int n = 0; n < kPrmFirstInt; ++n) {
        if (!std::isfinite(image.f[n])) return kErrParamValue;
    }
    for (int i = 0; i < kAxisCount; ++i) {
        if (image.f[kPrmLowerLimit + i] > image.f[kPrmUpperLimit + i]) return kErrParamValue;
    }
    for (int i = 0; i < kPrmLinkCount; ++i) {
        if (image.f[kPrmLinkLength + i] < 0) return kErrParamValue;
    }
    // The maximum speeds and the speed limits divide the speed ratios and move times.
    // So do the limits of the teaching modes, and the rate control divides by
    // the commanded speed ratio.
    for (int j = 0; j < kPrmSpeedGroup; ++j) {
        if (image.f[kPrmMaxJointSpeed + j] <= 0) return kErrParamValue;
        if (image.f[kPrmTeachLimit + j] <= 0) return kErrParamValue;
    }
    if (image.f[kPrmSpeedRatio] <= 0) return kErrParamValue;
    return check_param_velocity(image);
}

void apply_play_mode_speeds(Prm& working, const Prm& rep_prm, int play_mode) {
    int limit_first;
    int speed_first;
    switch (play_mode) {
        case 0:
            limit_first = kPrmMaxJointSpeed;
            speed_first = kPrmJointSpeed;
            break;
        case 1:
            limit_first = kPrmTeachLimit;
            speed_first = kPrmTeachLow;
            break;
        case 2:
            limit_first = kPrmTeachLimit;
            speed_first = kPrmTeachMid;
            break;
        case 3:
            limit_first = kPrmTeachLimit;
            speed_first = kPrmTeachHigh;
            break;
        default:
            return;
    }
    for (int j = 0; j < kPrmSpeedGroup; ++j) {
        const float limit = rep_prm.f[limit_first + j];
        const float speed = rep_prm.f[speed_first + j];
        working.f[kPrmMaxJointSpeed + j] = limit;
        // The source speed itself is compared with its limit, so the working speed stays steady
        // from cycle to cycle instead of alternating between the speed and the limit.
        working.f[kPrmJointSpeed + j] = speed > limit ? limit : speed;
    }
}

// ---------------------------------------------------------------------------------------------

std::string parameter_file_name(int arm) {
    char name[32];
    std::snprintf(name, sizeof name, "kinema%d.dat", arm);
    return name;
}

void encode_parameter_file(const Prm& prm, uint8_t (&out)[kParamFileSize]) {
    std::memset(out, 0, sizeof out);
    out[0] = static_cast<uint8_t>(kParamFileMagic & 0xFF);
    out[1] = static_cast<uint8_t>(kParamFileMagic >> 8);
    for (int n = 0; n < kPrmEntries; ++n) {
        put_u32(out + kParamFileHeaderSize + 4 * n, static_cast<uint32_t>(prm.i[n]));
    }
}

int decode_parameter_file(const uint8_t* data, size_t size, Prm& out) {
    if (data == nullptr || size < static_cast<size_t>(kParamFileSize)) return -1;
    const int magic = data[0] | data[1] << 8;
    if (magic != kParamFileMagic) return -1;
    Prm prm;
    for (int n = 0; n < kPrmEntries; ++n) {
        prm.i[n] = static_cast<int32_t>(get_u32(data + kParamFileHeaderSize + 4 * n));
    }
    for (int n = 0; n < kPrmFirstInt; ++n) {
        if (!std::isfinite(prm.f[n])) return -1;
    }
    out = prm;
    return 0;
}

int load_parameter_file(const char* path, Prm& out, ControlParams& control_out, int arm,
                        std::FILE* messages) {
    uint8_t image[kParamFileSize];
    size_t got = 0;
    if (path != nullptr) {
        if (std::FILE* f = std::fopen(path, "rb")) {
            got = std::fread(image, 1, sizeof image, f);
            std::fclose(f);
        }
    }
    Prm prm;
    if (decode_parameter_file(image, got, prm) == 0) {
        out = prm;
        // The file carries no control parameters: a valid file leaves them all zero.
        std::memset(&control_out, 0, sizeof control_out);
        return kParamLoaded;
    }
    if (messages != nullptr) {
        std::fprintf(messages, "ARM%d: %s\n", arm, kBrokenFileText);
        std::fflush(messages);
    }
    default_params(out, 6);
    default_control_params(control_out);
    return kParamDefaultsUsed;
}

int save_parameter_file(const char* path, const Prm& prm) {
    if (path == nullptr || *path == '\0') return kErrFileWrite;
    uint8_t image[kParamFileSize];
    encode_parameter_file(prm, image);

    // The temporary file lies beside the target, so that the rename stays within one file system.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return kErrFileWrite;
    bool ok = write_all(fd, image, sizeof image);
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path) == 0) return 0;
    ::unlink(temp.c_str());
    return kErrFileWrite;
}

}  // namespace zr70
