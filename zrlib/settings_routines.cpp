// Settings and system routines of the arm library: checking time, simulation
// speed, overrides and limits, coordinate options, play and teach modes, the
// sampling log, the robot and tool definition uploads and the driver's
// initialisation request. Each is one request of the skeleton in link.hpp.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "zrlib/argument_checks.hpp"
#include "zrlib/file_io.hpp"
#include "zrlib/link.hpp"
#include "zrlib/zrlib.h"

namespace {

using zrlib::RequestFrame;
using zrlib::WaitKind;

constexpr int32_t kPointIdKind = 0x7304;
using zr70::kErrAttributeKind;
using zr70::kErrChannel;  // also a bit number outside the 32 of the word
using zr70::kErrFile;
using zr70::kErrWhileControl;

constexpr int32_t kKindRobot = 1;
constexpr int32_t kKindTool = 2;
constexpr size_t kDefinitionMax = 10000;  // bytes of a definition file that are sent
constexpr size_t kChunkBytes = 256;

constexpr int kDriverAnswerSettleMs = 100;

int32_t send_value(int32_t arm, int32_t cmd_class, int32_t code, int32_t value,
                   WaitKind wait = WaitKind::kCompletion) {
    return zrlib::run_command(arm, cmd_class, code, wait, [value](RequestFrame& f) {
        f.request.cmd_value = value;
        return zrlib::kOk;
    });
}

int32_t send_real(int32_t arm, int32_t cmd_class, int32_t code, float value,
                  WaitKind wait = WaitKind::kCompletion) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (!zrlib::all_finite({value})) return zrlib::kErrNotFinite;
    return zrlib::run_command(arm, cmd_class, code, wait, [value](RequestFrame& f) {
        f.request.cmd_real = value;
        return zrlib::kOk;
    });
}

int32_t send_arg0(int32_t arm, int32_t cmd_class, int32_t code, int32_t value) {
    return zrlib::run_command(arm, cmd_class, code, WaitKind::kCompletion, [value](RequestFrame& f) {
        f.request.cmd_arg0 = value;
        return zrlib::kOk;
    });
}

bool valid_bit(int32_t bit) {
    return bit >= 0 && bit < 32;
}

// Reads at most kDefinitionMax bytes of the file into buffer (which has room
// for them and the zero byte put after them): the count, or -1.
// Only a regular file is read, opened without waiting: a FIFO or a device is refused at once.
int64_t read_definition(const char* path, char* buffer) {
    const int fd = zrlib::open_regular_for_reading(path);
    if (fd < 0) return kErrFile;
    size_t n = 0;
    while (n < kDefinitionMax) {
        const ssize_t got = ::read(fd, buffer + n, kDefinitionMax - n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        n += static_cast<size_t>(got);
    }
    ::close(fd);
    buffer[n] = '\0';
    return static_cast<int64_t>(n);
}

// Uploads a definition text in 256-byte chunks, each one waiting request; the
// arm mutex is held over all of them so that no other request comes between.
int32_t upload_definition(int32_t arm, const char* path, int32_t kind) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    // The file is read before the arm mutex is taken, so that a slow file never holds up the
    // other clients of the arm pair.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kDefinitionMax + 1]);
    const int64_t read = buffer ? read_definition(path, buffer.get()) : 0;
    zrlib::ArmLock hold(arm);
    if (hold.result() != zrlib::kOk) return hold.result();
    if (!buffer) return zrlib::kErrLibraryMemory;
    // A file that cannot be opened is reported rather than sent as an empty
    // text, which would wipe the definition the core holds.
    if (read < 0) return static_cast<int32_t>(read);
    const auto n = static_cast<size_t>(read);

    const auto chunks = static_cast<int32_t>(n / kChunkBytes + 1);
    int32_t rc = zrlib::kOk;
    for (int32_t k = 1; k <= chunks; ++k) {
        const size_t start = static_cast<size_t>(k - 1) * kChunkBytes;
        const size_t length = (n - start) < kChunkBytes ? n - start : kChunkBytes;
        rc = zrlib::run_command(arm, zr70::kClassSetting, zr70::kCmdTextChunk, WaitKind::kCompletion,
                                [&](RequestFrame& f) {
                                    f.request.cmd_arg0 = kind;
                                    f.request.cmd_arg1 = chunks;
                                    f.request.cmd_arg2 = k;
                                    f.request.cmd_arg3 = static_cast<int32_t>(length);
                                    // The chunk's bytes up to its end or a zero byte; what lies beyond
                                    // in the data block is left as it was.
                                    for (size_t i = 0; i < length && buffer[start + i] != '\0'; ++i)
                                        f.request.cmd_data[i] = buffer[start + i];
                                    return zrlib::kOk;
                                });
        // The earlier chunks' results stay in the error word; only a failed
        // handshake ends the upload.
        if (rc == zrlib::kErrNoAcknowledge || rc == zrlib::kErrNotOpened) return rc;
    }
    return rc;
}

}  // namespace

extern "C" {

int32_t zr_set_tim(int32_t arm, int32_t value_10ms) {
    return send_value(arm, zr70::kClassMotion, zr70::kCmdCheckingTime, value_10ms);
}

int32_t zr_set_sim(int32_t arm, int32_t speed) {
    return send_real(arm, zr70::kClassMotion, zr70::kCmdTimeScale, static_cast<float>(speed));
}

int32_t zr_set_inc(int32_t arm, float value) {
    return send_real(arm, zr70::kClassMotion, zr70::kCmdSpeedOverride, value, WaitKind::kSubChannel);
}

int32_t zr_lmt_xyz(int32_t arm, float value) {
    return send_real(arm, zr70::kClassSetting, zr70::kCmdOffsetSpeed, value);
}

int32_t zr_set_dlc(int32_t arm, int32_t value) {
    return send_value(arm, zr70::kClassMotion, zr70::kCmdOutputHold, value);
}

int32_t zr_ena_nom(int32_t arm, int32_t value) {
    return send_arg0(arm, zr70::kClassSystem, zr70::kCmdTraxelSelect, value);
}

int32_t zr_tst_nom(int32_t arm, int32_t value) {
    return zrlib::run_command(arm, zr70::kClassSystem, zr70::kCmdTraxelMode, WaitKind::kCompletion,
                              [value](RequestFrame& f) {
                                  f.request.cmd_axis_mask = value;
                                  return zrlib::kOk;
                              });
}

int32_t zr_set_ddm(int32_t arm, int32_t bit, int32_t on) {
    return zrlib::run_command(
        arm, zr70::kClassSetting, zr70::kCmdDdmWord, WaitKind::kCompletion, [bit, on](RequestFrame& f) {
            if (!valid_bit(bit)) return kErrChannel;
            auto mask = static_cast<uint32_t>(zr70::load_acquire(f.reply.rep_status.rep_ddm));
            const uint32_t b = 1u << bit;
            mask = (on == 1) ? (mask | b) : (mask & ~b);
            f.request.cmd_arg0 = static_cast<int32_t>(mask);
            return zrlib::kOk;
        });
}

int32_t zr_get_ddm(int32_t arm, int32_t bit, int32_t* out) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (out == nullptr) return zrlib::kErrNoArm;
    if (!valid_bit(bit)) return kErrChannel;
    return zrlib::run_reader(arm, [bit, out](const zr70::ReplyArea& reply) {
        const auto mask = static_cast<uint32_t>(zr70::load_acquire(reply.rep_status.rep_ddm));
        *out = static_cast<int32_t>((mask >> bit) & 1u);
        return zrlib::kOk;
    });
}

int32_t zr_ply_mod(int32_t arm, int32_t mode) {
    return send_arg0(arm, zr70::kClassSetting, zr70::kCmdPlayMode, mode);
}

int32_t zr_set_lok(int32_t arm, int32_t on) {
    return send_arg0(arm, zr70::kClassSetting, zr70::kCmdTeachLock, on);
}

int32_t zr_set_idn(int32_t arm, int32_t kind, int32_t id) {
    return zrlib::run_request(arm, WaitKind::kCompletion, [kind, id](RequestFrame& f) {
        if (kind != kPointIdKind) return kErrAttributeKind;
        f.request.cmd_class = zr70::kClassMotion;
        f.request.cmd_code = zr70::kCmdPointId;
        f.request.cmd_value = id;
        return zrlib::kOk;
    });
}

int32_t zr_sta_log(int32_t arm, int32_t period_ms, int32_t duration_s) {
    return zrlib::run_command(arm, zr70::kClassSetting, zr70::kCmdLogStart, WaitKind::kCompletion,
                              [period_ms, duration_s](RequestFrame& f) {
                                  f.request.cmd_arg0 = period_ms;
                                  f.request.cmd_arg1 = duration_s;
                                  return zrlib::kOk;
                              });
}

int32_t zr_end_log(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassSetting, zr70::kCmdLogEnd, WaitKind::kCompletion);
}

int32_t zr_lod_rob(int32_t arm, const char* path) {
    return upload_definition(arm, path, kKindRobot);
}

int32_t zr_lod_tol(int32_t arm, const char* path) {
    return upload_definition(arm, path, kKindTool);
}

int32_t zr_sav_rob(int32_t arm) {
    return zrlib::run_command(arm, zr70::kClassSetting, zr70::kCmdStoreDefinitions, WaitKind::kCompletion);
}

int32_t zr_ini_drv(int32_t arm, const char in[256], char out[256]) {
    if (!zrlib::valid_arm(arm)) return zrlib::kErrNoArm;
    if (in == nullptr || out == nullptr) return zrlib::kErrNoArm;
    const int32_t rc = zrlib::run_request(arm, WaitKind::kCompletion, [in](RequestFrame& f) {
        if (zr70::load_acquire(f.reply.rep_status.ctl_running) != 0) return kErrWhileControl;
        f.request.cmd_code = zr70::kCmdDriverInit;
        f.request.cmd_class = zr70::kClassControl;
        std::memcpy(f.request.cmd_data, in, sizeof f.request.cmd_data);
        return zrlib::kOk;
    });
    if (rc != zrlib::kOk) return rc;
    // The driver's answer block, read like any reply words.
    zrlib::run_reader(arm, [out](const zr70::ReplyArea& reply) {
        std::memcpy(out, reply.rep_data, sizeof reply.rep_data);
        return zrlib::kOk;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kDriverAnswerSettleMs));
    return zrlib::read_command_result(arm);
}

}  // extern "C"
