// Machine and control parameters: defaults, derivations, the client-image check and the
// parameter file.
#include "core/model/parameters.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/replacing_file.hpp"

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

// Opens the parameter file without blocking (a FIFO without a writer) and only when it is a
// regular file that this process's user or root owns and that others cannot write: a file
// planted by another user is never taken. -1, with *why set when the file exists but is refused.
int open_parameter_file(const char* path, const char** why) {
    *why = nullptr;
    if (path == nullptr) return -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "is not a regular file; it is not read.";
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        *why = "belongs to another user; it is not read.";
    } else if ((st.st_mode & S_IWOTH) != 0) {
        *why = "may be written by other users; it is not read.";
    }
    if (*why != nullptr) {
        ::close(fd);
        return -1;
    }
    return fd;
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

namespace {

// What the core derives from the lengths and limits stays within a float: the work sphere, the
// farthest reach of the tip (all links and the tool offset in a line) and each joint's range.
bool derived_values_finite(const Prm& image) {
    auto fits = [](double v) { return std::isfinite(static_cast<float>(v)); };
    double reach = 0.0;
    for (int i = 0; i < kPrmLinkCount; ++i) reach += std::fabs(image.f[kPrmLinkLength + i]);
    for (int w = kPrmToolOffset; w <= kPrmHandZOffset; ++w) reach += std::fabs(image.f[w]);
    if (!fits(reach)) return false;
    if (!fits(double{image.f[kPrmLinkLength + 1]} + image.f[kPrmLinkLength + 3] - 7.0 + 2.0)) return false;
    for (int i = 0; i < kAxisCount; ++i) {
        if (!fits(double{image.f[kPrmUpperLimit + i]} - image.f[kPrmLowerLimit + i])) return false;
    }
    return true;
}

}  // namespace

int check_param_image(const Prm& image, bool control_running) {
    // The control step reads the parameters every cycle; they are not replaced under a running arm.
    if (control_running) return kErrUnavailableInMode;
    for (int n = 0; n < kPrmFirstInt; ++n) {
        if (!std::isfinite(image.f[n])) return kErrOutOfRange;
    }
    for (int i = 0; i < kAxisCount; ++i) {
        if (image.f[kPrmLowerLimit + i] > image.f[kPrmUpperLimit + i]) return kErrOutOfRange;
    }
    for (int i = 0; i < kPrmLinkCount; ++i) {
        if (image.f[kPrmLinkLength + i] < 0) return kErrOutOfRange;
    }
    // The maximum speeds and the speed limits divide the speed ratios and move times.
    // So do the limits of the teaching modes, and the rate control divides by
    // the commanded speed ratio.
    for (int j = 0; j < kPrmSpeedGroup; ++j) {
        if (image.f[kPrmMaxJointSpeed + j] <= 0) return kErrOutOfRange;
        if (image.f[kPrmTeachLimit + j] <= 0) return kErrOutOfRange;
    }
    if (image.f[kPrmSpeedRatio] <= 0) return kErrOutOfRange;
    // Only a six- or seven-axis arm exists; another count is a broken image, not an arm.
    const int32_t axes = image.spa(kSpaArmAxes);
    if (axes != 6 && axes != 7) return kErrOutOfRange;
    if (!derived_values_finite(image)) return kErrOutOfRange;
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
    uint8_t image[kParamFileSize + 1];
    size_t got = 0;
    const char* refusal = nullptr;
    const int fd = open_parameter_file(path, &refusal);
    if (fd >= 0) {
        // One byte more than the format is asked for: a valid file has exactly its size.
        while (got < sizeof image) {
            const ssize_t n = ::read(fd, image + got, sizeof image - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    Prm prm;
    // The file is checked as a client's parameter image is: a file that the core would refuse
    // from a client (inverted limits, zero speeds, an axis count other than 6 or 7, values
    // whose derived quantities are not finite) is not taken at start-up either.
    if (got == static_cast<size_t>(kParamFileSize) && decode_parameter_file(image, got, prm) == 0 &&
        check_param_image(prm, false) == 0) {
        out = prm;
        // The file carries no control parameters: a valid file leaves them all zero.
        std::memset(&control_out, 0, sizeof control_out);
        return kParamLoaded;
    }
    if (messages != nullptr) {
        if (refusal != nullptr) std::fprintf(messages, "ARM%d: \"%s\" %s\n", arm, path, refusal);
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
    // The file is replaced only by a complete copy, and a save that dies leaves no temporary
    // file behind (or one that the next save removes).
    platform::ReplacingFile file;
    if (file.open(path, 0600) != 0) return kErrFileWrite;
    if (file.write(std::string_view(reinterpret_cast<const char*>(image), sizeof image)) != 0)
        return kErrFileWrite;
    return file.commit() == 0 ? 0 : kErrFileWrite;
}

}  // namespace zr70
