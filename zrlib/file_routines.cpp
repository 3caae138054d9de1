// File routines of the library: a key's teaching-data file, the project folder and the control
// file, with the parameter setters that change the core's prm. Files are read whole before the
// arm's mutex is taken and checked before the first request goes out, and written through
// temporary files that replace the old ones only when every request of the save has succeeded
// and every file is complete.
#include "zrlib/file_routines.hpp"

#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zrlib/argument_checks.hpp"
#include "zrlib/control_file.hpp"
#include "zrlib/file_io.hpp"
#include "zrlib/folder_change.hpp"
#include "zrlib/link.hpp"
#include "zrlib/project_folder.hpp"
#include "zrlib/teach_file.hpp"
#include "zrlib/teach_routines.hpp"
#include "zrlib/zrlib.h"

#ifdef ZRLIB_TRANSFER_STEP_HOOK
// The library's test build only: a test program defines this to stop a transfer at a chosen point
// (kind 'U' after each uploaded node, 'D' after each downloaded point, 'W' after each file a
// project save has written and before any is renamed, then the steps 'J', 'K' and 'R' of the
// folder change, folder_change.hpp); a program that does not is never called.
extern "C" __attribute__((weak)) void zrlib_transfer_step(int32_t kind, int32_t count);
#endif

namespace zrlib {
namespace {

// The points where a test build lets a test stop a transfer; nothing in the shipped library.
void transfer_step([[maybe_unused]] int32_t kind, [[maybe_unused]] std::size_t count) {
#ifdef ZRLIB_TRANSFER_STEP_HOOK
    if (zrlib_transfer_step != nullptr) zrlib_transfer_step(kind, static_cast<int32_t>(count));
#endif
}

using zr70::JumpRecord;
using zr70::Prm;
using zr70::ReplyArea;
using zr70::RequestBlock;

constexpr int32_t kTimedJointMoveValue = 349;

using zr70::kErrVelocityKind;
using zr70::kErrWhileControl;
constexpr int32_t kPointArgument = 2;
constexpr int32_t kDownloadMarker = 1;       // cmd_arg2 of a point download
constexpr int32_t kProjectNameOffset = 128;  // the name's place in the 256-byte user block
constexpr int32_t kS3 = 2;                   // the S3 element of a joint array

// Runs copy over the arm's reply area without the mutex: 0 once it ran (or copy's own negative
// code), else -20 / -5.
template <class Copy>
int32_t copy_reply(int32_t arm, Copy&& copy) {
    bool ran = false;
    int32_t own = kOk;
    const int32_t rc = run_reader(arm, [&](const ReplyArea& reply) -> int32_t {
        ran = true;
        own = copy(reply);
        return own;
    });
    return ran ? own : rc;
}

int32_t read_limits(int32_t arm, PointAngleLimits& out) {
    return copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
        Prm prm;
        std::memcpy(&prm, &reply.rep_prm, sizeof prm);
        out = angle_limits_from_prm(prm);
        return kOk;
    });
}

// ---------------------------------------------------------------------------------------------
// The transfer requests

int32_t send_point(int32_t arm, int32_t key, const PointTransfer& transfer) {
    return run_command(arm, zr70::kClassData, zr70::kCmdDownloadPoint, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           RequestBlock& request = frame.request;
                           request.cmd_arg0 = transfer.phase;
                           request.cmd_arg1 = key;
                           request.cmd_arg2 = kDownloadMarker;
                           request.cmd_point = transfer.point;
                           std::memcpy(request.cmd_comment, transfer.comment, sizeof request.cmd_comment);
                           // Only a NOAP point carries a pose; the others leave the area as it is.
                           if (transfer.carries_pose) request.cmd_point_pose = transfer.pose;
                           return kOk;
                       });
}

int32_t send_jump(int32_t arm, int32_t key, const JumpRecord& record) {
    return run_command(arm, zr70::kClassSetting, zr70::kCmdStoreJump, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_arg0 = key;
                           frame.request.cmd_arg1 = record.number;
                           frame.request.cmd_jump = record;
                           return kOk;
                       });
}

// Sends a key's points in their phases, then its JUMP records; the first non-zero result ends it.
int32_t send_key(int32_t arm, int32_t key, const std::vector<PointTransfer>& points,
                 const std::vector<JumpRecord>& jumps) {
    int32_t rc = kOk;
    std::size_t sent = 0;
    for (const PointTransfer& point : points) {
        rc = send_point(arm, key, point);
        if (rc != kOk) return rc;
        transfer_step('D', ++sent);
    }
    for (const JumpRecord& record : jumps) {
        rc = send_jump(arm, key, record);
        if (rc != kOk) return rc;
    }
    return rc;
}

// Uploads the current key, one request per node, from its head to the node the core marks last
// ('E'). The core numbers the nodes it sends (from 1) and gives the key's count, so an upload that
// another request had moved on is noticed: its remaining nodes are passed over once and the
// upload starts again at the head. 0 with every node of the key, or -3 when the answers do not
// make up the whole key; a save never writes part of a key.
int32_t upload_points(int32_t arm, std::vector<UploadedPoint>& out) {
    out.clear();
    bool passed_over = false;
    int32_t total = 0;
    for (int64_t requests = 0;; ++requests) {
        int32_t rc = run_command(arm, zr70::kClassData, zr70::kCmdUploadPoint, WaitKind::kCompletion);
        if (rc != kOk) return rc;
        UploadedPoint point;
        int32_t phase = 0, index = 0, count = 0;
        rc = copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
            std::memcpy(&point.image, &reply.rep_point, sizeof point.image);
            std::memcpy(&point.pose, &reply.rep_point_pose, sizeof point.pose);
            phase = zr70::load_acquire(reply.rep_transfer_phase);
            index = zr70::load_acquire(reply.rep_transfer_index);
            count = zr70::load_acquire(reply.rep_transfer_total);
            return kOk;
        });
        if (rc != kOk) return rc;
        if (count < 1 || index < 1 || index > count || requests > 2 * static_cast<int64_t>(count) + 2)
            return kErrFileWrite;
        if (out.empty() && index != 1) {
            if (passed_over) return kErrFileWrite;
            if (phase == zr70::kPhaseEnd) passed_over = true;  // the next request starts at the head
            continue;
        }
        if (out.empty()) total = count;
        if (count != total || index != static_cast<int32_t>(out.size()) + 1) return kErrFileWrite;
        out.push_back(point);
        transfer_step('U', out.size());
        if (phase == zr70::kPhaseEnd) return index == total ? kOk : kErrFileWrite;
    }
}

// The current key and its JUMP records, newest first as the core lists them.
int32_t fetch_jumps(int32_t arm, int32_t& key, std::vector<JumpRecord>& out) {
    int32_t count = 0;
    int32_t rc = copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
        key = zr70::load_acquire(reply.rep_teach.rep_key);
        count = zr70::load_acquire(reply.rep_teach.rep_jump_count);
        return kOk;
    });
    if (rc != kOk) return rc;
    for (int32_t index = 0; index < count; ++index) {
        rc = run_command(arm, zr70::kClassSetting, zr70::kCmdJumpAtIndex, WaitKind::kCompletion,
                         [&](RequestFrame& frame) -> int32_t {
                             frame.request.cmd_arg0 = key;
                             frame.request.cmd_arg1 = index;
                             return kOk;
                         });
        if (rc != kOk) return rc;
        JumpRecord record;
        rc = copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
            std::memcpy(&record, &reply.rep_jump, sizeof record);
            return kOk;
        });
        if (rc != kOk) return rc;
        out.push_back(record);
    }
    return kOk;
}

// The text of the current key's file: its points and, with_jumps, its JUMP section.
int32_t upload_key_text(int32_t arm, bool with_jumps, std::string& text) {
    std::vector<UploadedPoint> points;
    std::vector<JumpRecord> jumps;
    int32_t rc = upload_points(arm, points);
    if (rc != kOk) return rc;
    int32_t key = 0;
    if (with_jumps) {
        rc = fetch_jumps(arm, key, jumps);
        if (rc != kOk) return rc;
    }
    text = format_teaching_file(points, jumps, key);
    return kOk;
}

int32_t save_key_file(int32_t arm, const char* path, bool with_jumps) {
    try {
        ReplacingFile file;
        if (path == nullptr || file.open(path) != kFileOk) return kErrFile;
        ArmLock hold(arm);
        if (hold.result() != kOk) return hold.result();
        std::string text;
        const int32_t rc = upload_key_text(arm, with_jumps, text);
        // A failed upload (an empty key among them) leaves a file that exists as it was.
        if (rc != kOk) return rc;
        if (file.write(text) != kFileOk || file.commit() != kFileOk) return kErrFile;
        return rc;
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

int32_t load_key_file(int32_t arm, int32_t key, const char* path, bool points_wanted, bool jumps_wanted) {
    try {
        // The file is read whole before the arm's mutex is taken: a file that is slow to read or
        // refused never holds up the other clients of the arm pair.
        std::string text;
        const int read_rc = path == nullptr ? kErrFile : read_file_bytes(path, text);
        ArmLock hold(arm);
        if (hold.result() != kOk) return hold.result();
        PointAngleLimits limits{};
        int32_t rc = read_limits(arm, limits);
        if (rc != kOk) return rc;
        if (read_rc != kFileOk) return read_rc;
        // The whole file is checked before the first point goes out, so a bad line leaves the
        // key in the core as it was.
        std::vector<PointTransfer> points;
        std::vector<JumpRecord> jumps;
        if (points_wanted) {
            rc = parse_point_lines(text, limits, points);
            if (rc != kFileOk) return rc;
        }
        if (jumps_wanted) {
            rc = parse_jump_section(text, jumps);
            if (rc != kFileOk) return rc;
        }
        if (points.empty() && jumps.empty()) return read_command_result(arm);
        return send_key(arm, key, points, jumps);
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

// ---------------------------------------------------------------------------------------------
// Parameter requests

int32_t axis_count_of(const RequestFrame& frame) {
    return zr70::load_acquire(frame.reply.axis_count);
}

// Seven joint values into prm entries first..first+6; on a six-axis arm the caller's S3 element
// is set to 0 first and sent so.
int32_t send_joint_entries(int32_t arm, int32_t cmd_class, int32_t code, int32_t first, float* values) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (values == nullptr) return kErrNoArm;
    if (!all_finite(values, zr70::kAxisCount)) return kErrNotFinite;
    return run_command(arm, cmd_class, code, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        if (axis_count_of(frame) == 6) values[kS3] = 0.0f;
        for (int j = 0; j < zr70::kAxisCount; ++j) frame.request.cmd_prm.f[first + j] = values[j];
        return kOk;
    });
}

int32_t control_running(int32_t arm, int32_t& running) {
    return copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
        running = zr70::load_acquire(reply.rep_status.ctl_running);
        return kOk;
    });
}

// A parameter-file request of the core that is refused while control runs.
int32_t parameter_file_request(int32_t arm, int32_t code) {
    if (!valid_arm(arm)) return kErrNoArm;
    ArmLock hold(arm);
    if (hold.result() != kOk) return hold.result();
    int32_t running = 0;
    const int32_t rc = control_running(arm, running);
    if (rc != kOk) return rc;
    if (running != 0) return kErrWhileControl;
    return run_command(arm, zr70::kClassSystem, code, WaitKind::kCompletion);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Inner forms

int32_t get_prj_nolock(int32_t arm, char* name) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (name == nullptr) return kErrNoArm;
    ArmLock hold(arm);
    if (hold.result() != kOk) return hold.result();
    const int32_t rc = run_command(arm, zr70::kClassData, zr70::kCmdGetProject, WaitKind::kCompletion);
    if (rc != kOk) return rc;
    const int32_t copied = copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
        std::memcpy(name, reply.rep_data + kProjectNameOffset, kProjectNameSize);
        name[kProjectNameSize] = '\0';
        return kOk;
    });
    return copied != kOk ? copied : rc;
}

int32_t set_prj_nolock(int32_t arm, const char* name) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (name == nullptr) return kErrNoArm;
    return run_command(arm, zr70::kClassData, zr70::kCmdSetProject, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           char* field = frame.request.cmd_data + kProjectNameOffset;
                           for (int i = 0; i < kProjectNameSize; ++i) {
                               field[i] = name[i];
                               if (name[i] == '\0') break;
                           }
                           return kOk;
                       });
}

}  // namespace zrlib

using namespace zrlib;

extern "C" {

// ---- Teaching-data file ------------------------------------------------------------------------

int32_t zr_sav_pnt(int32_t arm, const char* path) {
    return save_key_file(arm, path, false);
}

int32_t zr_lod_pnt(int32_t arm, int32_t key, const char* path) {
    return load_key_file(arm, key, path, true, false);
}

int32_t zr_sav_ptj(int32_t arm, const char* path) {
    return save_key_file(arm, path, true);
}

int32_t zr_lod_ptj(int32_t arm, const char* path) {
    // Key 0: the core files the points under its smallest free key, which becomes the active
    // key that the JUMP requests of key 0 address.
    return load_key_file(arm, 0, path, true, true);
}

// ---- Project folder ----------------------------------------------------------------------------

int32_t zr_get_prj(int32_t arm, char* name) {
    return get_prj_nolock(arm, name);
}

int32_t zr_set_prj(int32_t arm, const char* name) {
    return set_prj_nolock(arm, name);
}

int32_t zr_sav_prj(int32_t arm, const char* folder) {
    try {
        ArmLock hold(arm);
        if (hold.result() != kOk) return hold.result();
        int32_t key_count = 0, axis_count = 0;
        float version = 0.0f;
        int32_t rc = copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
            key_count = zr70::load_acquire(reply.rep_teach.key_count);
            axis_count = zr70::load_acquire(reply.axis_count);
            version = zr70::load_acquire(reply.core_version);
            return kOk;
        });
        if (rc != kOk) return rc;

        // Every file of the project is written under a temporary file first; they replace the
        // old files as one change of the folder (its journal finished by the next save or load),
        // the list file last, so a save that fails or is killed at any point leaves the folder
        // wholly old or wholly new.
        auto list = std::make_unique<ReplacingFile>();
        if (folder == nullptr || list->open(project_list_path(folder)) != kFileOk) return kErrFile;
        FolderChange change(folder, std::string(kProjectJournal));
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const ProjectDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};

        char name[kProjectNameSize + 1] = {};
        rc = get_prj_nolock(arm, name);
        if (rc != kOk) return rc;

        std::vector<int32_t> keys;
        for (int32_t index = 0; index < key_count; ++index) {
            int32_t key = 0;
            rc = ply_set_nolock(arm, index, &key);
            if (rc != kOk) return rc;
            rc = act_pnt_nolock(arm, key);
            if (rc != kOk) return rc;
            std::string text;
            rc = upload_key_text(arm, true, text);
            if (rc != kOk) return rc;
            const std::string path = key_file_path(folder, key);
            if (path.empty()) return kErrFile;
            auto file = std::make_unique<ReplacingFile>();
            if (file->open(path) != kFileOk || file->write(text) != kFileOk) return kErrFile;
            change.add(std::move(file), key_file_name(key));
            keys.push_back(key);
            transfer_step('W', keys.size());
        }
        char list_name[kProjectNameSize];
        std::memcpy(list_name, name, sizeof list_name);
        if (list->write(format_project_list(version, date, axis_count, list_name, keys)) != kFileOk)
            return kErrFile;
        change.add(std::move(list), std::string(kProjectListName));
        if (change.commit([](int32_t kind, std::size_t count) { transfer_step(kind, count); }) != kFileOk)
            return kErrFile;
        return rc;
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

int32_t zr_lod_prj(int32_t arm, const char* folder) {
    try {
        // The list and every key file are read whole before the arm's mutex is taken, and
        // checked before the first request.
        ProjectFiles files;
        const int read_rc = folder == nullptr ? kErrFile : read_project_files(folder, files);
        ArmLock hold(arm);
        if (hold.result() != kOk) return hold.result();
        PointAngleLimits limits{};
        int32_t rc = read_limits(arm, limits);
        if (rc != kOk) return rc;
        if (read_rc != kFileOk) return read_rc;
        ProjectLoad load;
        rc = parse_project_files(files, limits, load);
        if (rc != kFileOk) return rc;
        char name[kProjectNameSize + 1] = {};
        std::memcpy(name, load.name, kProjectNameSize);
        rc = set_prj_nolock(arm, name);
        if (rc != kOk) return rc;
        for (const ProjectKey& key : load.keys) {
            rc = send_key(arm, key.key, key.points, key.jumps);
            if (rc != kOk) return rc;
        }
        return rc;
    } catch (const std::bad_alloc&) {
        return kErrLibraryMemory;
    }
}

// ---- Parameters and control files ----------------------------------------------------------------

int32_t zr_set_tol(int32_t arm, float x, float y, float z, float work) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (!all_finite({x, y, z, work})) return kErrNotFinite;
    return run_command(arm, zr70::kClassSetting, zr70::kCmdToolOffset, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           Prm& prm = frame.request.cmd_prm;
                           prm.f[zr70::kPrmToolOffset + 0] = x;
                           prm.f[zr70::kPrmToolOffset + 1] = y;
                           prm.f[zr70::kPrmToolOffset + 2] = z;
                           for (int k = 0; k < zr70::kPrmToolSpareCount; ++k)
                               prm.f[zr70::kPrmToolSpare + k] = 0.0f;
                           prm.f[zr70::kPrmHandZOffset] = work;
                           return kOk;
                       });
}

int32_t zr_set_vel(int32_t arm, int32_t kind, float* values) {
    return run_request(arm, WaitKind::kCompletion, [&](RequestFrame& frame) -> int32_t {
        int32_t code = 0;
        switch (kind) {
            case 0:
                code = zr70::kCmdJointVelocities;
                break;
            case 1:
                code = zr70::kCmdTipVelocity;
                break;
            case 2:
                code = zr70::kCmdOrientVelocity;
                break;
            default:
                return kErrVelocityKind;
        }
        if (values == nullptr) return kErrNoArm;
        if (!all_finite(values, kind == 0 ? zr70::kAxisCount : 1)) return kErrNotFinite;
        Prm& prm = frame.request.cmd_prm;
        if (kind == 0) {
            if (axis_count_of(frame) == 6) values[kS3] = 0.0f;
            for (int j = 0; j < zr70::kAxisCount; ++j) prm.f[zr70::kPrmJointSpeed + j] = values[j];
        } else {
            prm.f[kind == 1 ? zr70::kPrmTipSpeed : zr70::kPrmOrientSpeed] = values[0];
        }
        zr70::store_release(frame.request.cmd_class, zr70::kClassSetting);
        zr70::store_release(frame.request.cmd_code, code);
        return kOk;
    });
}

int32_t zr_set_hom(int32_t arm, float* values) {
    return send_joint_entries(arm, zr70::kClassMotion, zr70::kCmdHomePosture, zr70::kPrmHomePosture, values);
}

int32_t zr_set_saf(int32_t arm, float* values) {
    return send_joint_entries(arm, zr70::kClassMotion, zr70::kCmdSafetyPosture, zr70::kPrmSafetyPosture,
                              values);
}

int32_t zr_set_esc(int32_t arm, float* values) {
    return send_joint_entries(arm, zr70::kClassMotion, zr70::kCmdEscapePosture, zr70::kPrmEscapePosture,
                              values);
}

int32_t zr_def_hom(int32_t arm) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdDefineHome, WaitKind::kCompletion,
                       [](RequestFrame& frame) {
                           frame.request.cmd_arg0 = kPointArgument;
                           return kOk;
                       });
}

int32_t zr_def_esc(int32_t arm) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdDefineEscape, WaitKind::kCompletion,
                       [](RequestFrame& frame) {
                           frame.request.cmd_arg0 = kPointArgument;
                           return kOk;
                       });
}

int32_t zr_def_saf(int32_t arm) {
    return run_command(arm, zr70::kClassMotion, zr70::kCmdDefineSafety, WaitKind::kCompletion,
                       [](RequestFrame& frame) {
                           frame.request.cmd_arg0 = kPointArgument;
                           return kOk;
                       });
}

// The names are the system's own: zr_sav_def has the core read its file, zr_lod_def write it.
int32_t zr_sav_def(int32_t arm) {
    return run_command(arm, zr70::kClassSystem, zr70::kCmdCoreLoadsFile, WaitKind::kCompletion);
}

int32_t zr_lod_def(int32_t arm) {
    return run_command(arm, zr70::kClassSystem, zr70::kCmdCoreSavesFile, WaitKind::kCompletion);
}

int32_t zr_lod_rom(int32_t arm) {
    return parameter_file_request(arm, zr70::kCmdCoreLoadsFile);
}

int32_t zr_sav_rom(int32_t arm) {
    return parameter_file_request(arm, zr70::kCmdCoreSavesFile);
}

int32_t zr_lod_ctl(int32_t arm, const char* path) {
    if (!valid_arm(arm)) return kErrNoArm;
    // Read whole before the arm's mutex is taken and before cmd_prm is touched: a file that is
    // refused changes nothing and never holds up the other clients of the arm pair.
    Prm prm;
    int32_t count = 0;
    const int read_rc = read_control_image(path, prm, &count);
    ArmLock hold(arm);
    if (hold.result() != kOk) return hold.result();
    int32_t running = 0;
    int32_t rc = control_running(arm, running);
    if (rc != kOk) return rc;
    if (running != 0) return kErrWhileControl;
    if (read_rc != kFileOk) {
        print_read_failure(path, count);
        return kErrFile;
    }
    return run_command(arm, zr70::kClassSetting, zr70::kCmdLoadControl, WaitKind::kCompletion,
                       [&](RequestFrame& frame) -> int32_t {
                           frame.request.cmd_arg0 = kPointArgument;
                           frame.request.cmd_prm = prm;
                           return kOk;
                       });
}

int32_t zr_sav_ctl(int32_t arm, const char* path) {
    if (!valid_arm(arm)) return kErrNoArm;
    int32_t running = 0;
    Prm prm;
    const int32_t rc = copy_reply(arm, [&](const ReplyArea& reply) -> int32_t {
        running = zr70::load_acquire(reply.rep_status.ctl_running);
        std::memcpy(&prm, &reply.rep_prm, sizeof prm);
        return kOk;
    });
    if (rc != kOk) return rc;
    if (running != 0) return kErrWhileControl;
    return control_file_io(prm, path, 'W') == kFileOk ? kOk : kErrFile;
}

int32_t zr_exe_edr(int32_t arm, int32_t mask, const float* targets, int32_t nowait) {
    if (!valid_arm(arm)) return kErrNoArm;
    if (targets == nullptr) return kErrNoArm;
    if (!all_finite(targets, zr70::kAxisCount)) return kErrNotFinite;
    return run_command(arm, zr70::kClassMotion, zr70::kCmdTimedJointMove,
                       nowait == 0 ? WaitKind::kCompletion : WaitKind::kAcknowledge,
                       [&](RequestFrame& frame) -> int32_t {
                           RequestBlock& request = frame.request;
                           request.cmd_arg0 = kPointArgument;
                           request.cmd_axis_mask = mask;
                           for (int j = 0; j < zr70::kAxisCount; ++j) request.cmd_axis_values[j] = targets[j];
                           request.cmd_value = kTimedJointMoveValue;
                           return kOk;
                       });
}

}  // extern "C"
