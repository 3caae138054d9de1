// The arm's shared block: the one contract between the controller core and the arm library.
// Every word of the 36864-byte block is stated here once, with its byte offset pinned, and both
// sides include this header. Words that cross processes are read and written whole through the
// acquire/release helpers at the end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/model/records.hpp"

namespace zr70 {

// ---------------------------------------------------------------------------------------------
// Records of the block that exist only here

// A point image as the block carries it: the point's data, then its 32-byte comment (not
// terminated when all 32 characters are used).
struct PointImage {
    PointData data;
    char comment[kCommentSize];
};
static_assert(std::is_standard_layout_v<PointImage> && std::is_trivially_copyable_v<PointImage>);
static_assert(sizeof(PointImage) == 116);
static_assert(offsetof(PointImage, data) == 0);
static_assert(offsetof(PointImage, comment) == 84);

// Indices of the digital-I/O mask words (cmd_dio_mask, rep_dio_mask).
inline constexpr int kDioMaskDiBoard0 = 0;
inline constexpr int kDioMaskDiBoard1 = 1;
inline constexpr int kDioMaskDoBoard0 = 2;
inline constexpr int kDioMaskDoBoard1 = 3;

// ---------------------------------------------------------------------------------------------
// RequestBlock (2024 bytes), written by the library under the arm mutex. The core's CommandBlock
// has the same layout; there bytes 1908 to 2023 are also the servo link's work area.

inline constexpr int kRequestHeaderBytes = 60;  // bytes 0 to 59

struct RequestBlock {
    int32_t cmd_class;               // CommandClass
    int32_t cmd_code;                // command code
    int32_t cmd_header_words[5];     // bytes 8..27: not read by the core (word 6, byte 24, is echoed)
    int32_t cmd_arg0;                // first argument
    int32_t cmd_arg1;                // second argument
    int32_t cmd_arg2;                // third argument
    int32_t cmd_arg3;                // fourth argument
    int32_t cmd_header_word44;       // not read
    int32_t cmd_condition_masks[2];  // bytes 48, 52: the two masks of class 1 code 91
    int32_t cmd_header_word56;       // not read
    int32_t cmd_axis_mask;           // bit i = axis i (S1 bit 0 ... W2 bit 6)
    float cmd_axis_values[kAxisCount];
    float cmd_xyz[3];  // mm
    float cmd_ypr[3];  // rad: yaw, pitch, roll
    int32_t cmd_value;
    float cmd_real;
    PointData cmd_point;
    char cmd_comment[kCommentSize];
    PointPose cmd_point_pose;
    JumpRecord cmd_jump;
    char cmd_data[256];              // text chunk, user block, driver-initialising block
    Prm cmd_prm;                     // a prm image
    ArmPose cmd_matrix[2];           // the two frame records, 25 floats each in ArmPose order
    float cmd_velocity[kPoseWords];  // streamed velocity or pose order
    OffsetSet cmd_offset_set;
    int32_t cmd_dio_mask[4];  // DI board 0, DI board 1, DO board 0, DO board 1 (kDioMask*)
    int32_t cmd_dio_spare1884[2];
    int32_t cmd_dio_out[2];  // digital-output words of board 0 and board 1
    int32_t cmd_dio_spare1900[2];
    int32_t cmd_link[29];  // servo-link section (codes 1003 to 1006)
};
static_assert(std::is_standard_layout_v<RequestBlock> && std::is_trivially_copyable_v<RequestBlock>);
static_assert(sizeof(RequestBlock) == 2024);
static_assert(offsetof(RequestBlock, cmd_class) == 0);
static_assert(offsetof(RequestBlock, cmd_code) == 4);
static_assert(offsetof(RequestBlock, cmd_header_words) == 8);
static_assert(offsetof(RequestBlock, cmd_arg0) == 28);
static_assert(offsetof(RequestBlock, cmd_arg1) == 32);
static_assert(offsetof(RequestBlock, cmd_arg2) == 36);
static_assert(offsetof(RequestBlock, cmd_arg3) == 40);
static_assert(offsetof(RequestBlock, cmd_header_word44) == 44);
static_assert(offsetof(RequestBlock, cmd_condition_masks) == 48);
static_assert(offsetof(RequestBlock, cmd_header_word56) == 56);
static_assert(offsetof(RequestBlock, cmd_axis_mask) == 60);
static_assert(offsetof(RequestBlock, cmd_axis_values) == 64);
static_assert(offsetof(RequestBlock, cmd_xyz) == 92);
static_assert(offsetof(RequestBlock, cmd_ypr) == 104);
static_assert(offsetof(RequestBlock, cmd_value) == 116);
static_assert(offsetof(RequestBlock, cmd_real) == 120);
static_assert(offsetof(RequestBlock, cmd_point) == 124);
static_assert(offsetof(RequestBlock, cmd_comment) == 208);
static_assert(offsetof(RequestBlock, cmd_point_pose) == 240);
static_assert(offsetof(RequestBlock, cmd_jump) == 288);
static_assert(offsetof(RequestBlock, cmd_data) == 516);
static_assert(offsetof(RequestBlock, cmd_prm) == 772);
static_assert(offsetof(RequestBlock, cmd_matrix) == 1492);
static_assert(offsetof(RequestBlock, cmd_matrix) + sizeof(ArmPose) == 1592);
static_assert(offsetof(RequestBlock, cmd_velocity) == 1692);
static_assert(offsetof(RequestBlock, cmd_offset_set) == 1792);
static_assert(offsetof(RequestBlock, cmd_dio_mask) == 1868);
static_assert(offsetof(RequestBlock, cmd_dio_spare1884) == 1884);
static_assert(offsetof(RequestBlock, cmd_dio_out) == 1892);
static_assert(offsetof(RequestBlock, cmd_dio_spare1900) == 1900);
static_assert(offsetof(RequestBlock, cmd_link) == 1908);

using CommandBlock = RequestBlock;

// RequestBlock2 (716 bytes); CommandBlock2 has the same layout.
struct RequestBlock2 {
    ControlParams cmd_control_params;  // class 9 code 502
    char cmd_spare636[32];             // not read
    float cmd_force_targets[12];       // class 8 code 520; the first six are used
};
static_assert(std::is_standard_layout_v<RequestBlock2> && std::is_trivially_copyable_v<RequestBlock2>);
static_assert(sizeof(RequestBlock2) == 716);
static_assert(offsetof(RequestBlock2, cmd_control_params) == 0);
static_assert(offsetof(RequestBlock2, cmd_spare636) == 636);
static_assert(offsetof(RequestBlock2, cmd_force_targets) == 668);

using CommandBlock2 = RequestBlock2;

// The sections the request taker copies, as byte ranges of the request blocks (copied to the same
// offsets of the command blocks). Sections C and F lie in RequestBlock2.
struct RequestSection {
    int32_t offset;
    int32_t size;
};
inline constexpr RequestSection kSectionH{0, 60};      // request header
inline constexpr RequestSection kSectionP{60, 64};     // mask, joint values, triples, values
inline constexpr RequestSection kSectionT{124, 116};   // point data and comment
inline constexpr RequestSection kSectionQ{240, 48};    // point pose
inline constexpr RequestSection kSectionJ{288, 228};   // jump record
inline constexpr RequestSection kSectionD{516, 256};   // data block
inline constexpr RequestSection kSectionR{772, 720};   // prm image
inline constexpr RequestSection kSectionM{1492, 200};  // the two frame records
inline constexpr RequestSection kSectionV{1692, 100};  // velocity or pose order
inline constexpr RequestSection kSectionO{1792, 76};   // offset set
inline constexpr RequestSection kSectionL{1908, 116};  // servo-link section
inline constexpr RequestSection kSectionC{0, 636};     // RequestBlock2: ControlParams image
inline constexpr RequestSection kSectionF{668, 48};    // RequestBlock2: force targets
static_assert(kSectionP.offset == offsetof(RequestBlock, cmd_axis_mask));
static_assert(kSectionT.offset == offsetof(RequestBlock, cmd_point));
static_assert(kSectionQ.offset == offsetof(RequestBlock, cmd_point_pose));
static_assert(kSectionJ.offset == offsetof(RequestBlock, cmd_jump));
static_assert(kSectionD.offset == offsetof(RequestBlock, cmd_data));
static_assert(kSectionR.offset == offsetof(RequestBlock, cmd_prm));
static_assert(kSectionM.offset == offsetof(RequestBlock, cmd_matrix));
static_assert(kSectionV.offset == offsetof(RequestBlock, cmd_velocity));
static_assert(kSectionO.offset == offsetof(RequestBlock, cmd_offset_set));
static_assert(kSectionL.offset + kSectionL.size == sizeof(RequestBlock));
static_assert(kSectionC.size == sizeof(ControlParams));
static_assert(kSectionF.offset == offsetof(RequestBlock2, cmd_force_targets));
static_assert(kSectionF.offset + kSectionF.size == sizeof(RequestBlock2));

// ---------------------------------------------------------------------------------------------
// Groups of the ReplyArea that the core builds in its working record and copies whole.

// Servo status (35 words at ReplyArea 60): indices of rep_servo_status.
inline constexpr int kServoStatusWords = 35;
inline constexpr int kServoJointCounts = 0;    // 0..6 position counts (joint_counts)
inline constexpr int kServoAxisValues = 7;     // 7..13 signed 16-bit values of the axis records
inline constexpr int kServoAxisStatus = 14;    // 14..20 status words of the seven axes
inline constexpr int kServoMasterStatus = 22;  // master status word

// Servo command image (24 words at ReplyArea 200): indices of rep_servo_command.
inline constexpr int kServoCommandWords = 24;
inline constexpr int kServoCmdMaskA = 0;
inline constexpr int kServoCmdServoOn = 1;  // `rep_servo`: servo-on mask, bit i = axis i
inline constexpr int kServoCmdMaskC = 2;
inline constexpr int kServoCmdAxisCommand = 3;  // 3..9 the seven axis command words
inline constexpr int kServoCmdVelocity = 10;    // 10..16 joint-velocity commands, rad/s x 5000
inline constexpr int kServoCmdFurther = 17;     // 17..23 further words of the control step

// Event counters (24 words at ReplyArea 2140): indices of event_counters.
inline constexpr int kEventCounters = 24;
inline constexpr int kEventSubDone = 3;  // sub_done_count
inline constexpr int kEventRequestsTaken = 10;
inline constexpr int kEventDoneAtLastRequest = 11;  // completion count at the last main request
inline constexpr int kEventDone = 14;               // done_count
inline constexpr int kEventResult = 15;             // result_code, the arm's error word
inline constexpr int kEventAmpStatus = 16;          // 16..22 latched amplifier status words
inline constexpr int kEventMasterStatus = 23;       // latched master status word

// Shared counters (6 words at ReplyArea 2276): indices of shared_counters.
inline constexpr int kSharedCounters = 6;
inline constexpr int kSharedAckClearA = 0;
inline constexpr int kSharedAckClearB = 1;
inline constexpr int kSharedAck = 3;      // ack_count
inline constexpr int kSharedRequest = 4;  // req_count
inline constexpr int kSharedRepost = 5;   // repost_count

// Status group: 32 words (128 bytes at block 5328), rewritten by every publication except the
// version words, which are written once at start-up. `word` gives the indexed view that the
// level reader uses (5328 + 4 x index).
inline constexpr int kStatusGroupWords = 32;

struct StatusGroup {
    union {
        int32_t word[kStatusGroupWords];
        struct {
            int32_t rep_drt;         // gravity sign: 1 floor mounted, -1 suspended
            int32_t rep_tim;         // checking-time limit, 10 ms units
            int32_t rep_dlc;         // output-hold word (class 1 code 93)
            int32_t rep_pdo;         // digital-output switch
            int32_t rep_redundancy;  // redundancy mode word
            int32_t rep_nom;         // TRAXEL selection: 1 TRAXEL, 0 Matrix
            int32_t rep_status_zero6;
            int32_t ctl_running;  // 0 not started, 1 actual machine, 2 simulation
            int32_t emergency_stop;
            int32_t rep_rmd;            // TRAXEL normal-mode flag: 1 normal, 0 calibration
            int32_t rep_ddm;            // word set by class 5 code 202
            int32_t rep_rmrc_words[2];  // two words of the resolved-rate control
            int32_t rep_status_zero13[3];
            float rep_lmt;                 // offset speed limit
            float rep_time_scale;          // simulation time scale (class 1 code 105)
            float rep_pvl;                 // move speed
            float rep_user_override;       // user speed override
            float rep_effective_override;  // smaller of the user and the internal override
            int32_t rep_status_zero21[5];
            float rep_version;   // 3.0, written once at start-up
            float rep_version2;  // 19.0
            float rep_version3;  // 1.1
            int32_t rep_status_zero29[3];
        };
    };
};
static_assert(std::is_standard_layout_v<StatusGroup> && std::is_trivially_copyable_v<StatusGroup>);
static_assert(sizeof(StatusGroup) == 128);
static_assert(offsetof(StatusGroup, rep_drt) == 0);
static_assert(offsetof(StatusGroup, rep_tim) == 4);
static_assert(offsetof(StatusGroup, rep_dlc) == 8);
static_assert(offsetof(StatusGroup, rep_pdo) == 12);
static_assert(offsetof(StatusGroup, rep_redundancy) == 16);
static_assert(offsetof(StatusGroup, rep_nom) == 20);
static_assert(offsetof(StatusGroup, rep_status_zero6) == 24);
static_assert(offsetof(StatusGroup, ctl_running) == 28);
static_assert(offsetof(StatusGroup, emergency_stop) == 32);
static_assert(offsetof(StatusGroup, rep_rmd) == 36);
static_assert(offsetof(StatusGroup, rep_ddm) == 40);
static_assert(offsetof(StatusGroup, rep_rmrc_words) == 44);
static_assert(offsetof(StatusGroup, rep_status_zero13) == 52);
static_assert(offsetof(StatusGroup, rep_lmt) == 64);
static_assert(offsetof(StatusGroup, rep_time_scale) == 68);
static_assert(offsetof(StatusGroup, rep_pvl) == 72);
static_assert(offsetof(StatusGroup, rep_user_override) == 76);
static_assert(offsetof(StatusGroup, rep_effective_override) == 80);
static_assert(offsetof(StatusGroup, rep_status_zero21) == 84);
static_assert(offsetof(StatusGroup, rep_version) == 104);
static_assert(offsetof(StatusGroup, rep_version2) == 108);
static_assert(offsetof(StatusGroup, rep_version3) == 112);
static_assert(offsetof(StatusGroup, rep_status_zero29) == 116);

// Indices of StatusGroup::word for the level reader.
inline constexpr int kLevelDrt = 0;
inline constexpr int kLevelTim = 1;
inline constexpr int kLevelDlc = 2;
inline constexpr int kLevelPdo = 3;
inline constexpr int kLevelRedundancy = 4;
inline constexpr int kLevelNom = 5;
inline constexpr int kLevelCtlRunning = 7;
inline constexpr int kLevelEmergencyStop = 8;
inline constexpr int kLevelRmd = 9;
inline constexpr int kLevelDdm = 10;
inline constexpr int kLevelFloatFirst = 16;  // offset speed limit; float words 16..20

// Teaching group: 456 bytes at block 5456.
struct TeachingGroup {
    int32_t rep_key;          // current teaching-data key
    int32_t rep_list_key;     // key found by class 5 code 240
    int32_t key_count;        // number of keys
    int32_t rep_num;          // points of the current key
    int32_t rep_cur;          // position of the current point in its key
    int32_t rep_jump_count;   // JumpRecords of the current key
    int32_t rep_play_mode;    // 0 play, 1 to 3 teaching
    int32_t rep_jump_enable;  // 1 while jump conditions are enabled
    int32_t rep_lock;         // teach lock
    int32_t rep_smd;          // 1 while the external teach switch is on
    int32_t rep_tact_time;    // playback time counter, ms
    int32_t rep_teach_zero11[5];
    PointImage rep_monitor_point;  // the current point, or the default point image
    PointPose rep_monitor_pose;    // its pose (NOAP points), or the default pose
    JumpRecord rep_monitor_jump;   // its JumpRecord, or the default record
};
static_assert(std::is_standard_layout_v<TeachingGroup> && std::is_trivially_copyable_v<TeachingGroup>);
static_assert(sizeof(TeachingGroup) == 456);
static_assert(offsetof(TeachingGroup, rep_key) == 0);
static_assert(offsetof(TeachingGroup, rep_list_key) == 4);
static_assert(offsetof(TeachingGroup, key_count) == 8);
static_assert(offsetof(TeachingGroup, rep_num) == 12);
static_assert(offsetof(TeachingGroup, rep_cur) == 16);
static_assert(offsetof(TeachingGroup, rep_jump_count) == 20);
static_assert(offsetof(TeachingGroup, rep_play_mode) == 24);
static_assert(offsetof(TeachingGroup, rep_jump_enable) == 28);
static_assert(offsetof(TeachingGroup, rep_lock) == 32);
static_assert(offsetof(TeachingGroup, rep_smd) == 36);
static_assert(offsetof(TeachingGroup, rep_tact_time) == 40);
static_assert(offsetof(TeachingGroup, rep_teach_zero11) == 44);
static_assert(offsetof(TeachingGroup, rep_monitor_point) == 64);
static_assert(offsetof(TeachingGroup, rep_monitor_pose) == 180);
static_assert(offsetof(TeachingGroup, rep_monitor_jump) == 228);

// Diagnostic words (48 words at block 5912), written every control cycle while control runs.
inline constexpr int kDebugWords = 48;
inline constexpr int kDebugElapsedMs = 0;
inline constexpr int kDebugTipPosition = 16;  // 3 floats
inline constexpr int kDebugRotation = 19;     // 9 floats, row by row

// ---------------------------------------------------------------------------------------------
// ReplyArea (3364 bytes at HostArea 2740), written by the core except the words the library owns
// (ack_clear_a, ack_clear_b, req_count, repost_count). Words no comment names stay 0.

// What the reply's header reports in rep_class besides the class of a request taken.
inline constexpr int32_t kReplyCommandAnswer = 4;
inline constexpr int32_t kReplyServoReport = 5;

struct ReplyArea {
    // Header (bytes 0..59): the core's copy of the request header with its replaced words.
    int32_t rep_class;              // class of the last request taken; 4 command answer, 5 servo report
    int32_t rep_code;               // code of that request, answer or report
    int32_t rep_mode;               // arm state number
    int32_t rep_control_mode;       // control mode
    int32_t rep_sub_mode;           // sub-mode
    int32_t rep_mode_flag;          // mode flag
    int32_t rep_header_word24;      // request header word 24 as received
    int32_t rep_transfer_phase;     // point upload: 83 first, 67 next, 69 last
    int32_t rep_transfer_index;     // point upload: number of the point sent, from 1
    int32_t rep_transfer_total;     // point upload: number of points of the key
    int32_t rep_header_word40;      // request header word 40 as received
    int32_t rep_segment_cycles;     // length of the running segment in cycles
    int32_t rep_header_words48[3];  // request header words 48, 52, 56 as received

    int32_t rep_servo_status[kServoStatusWords];    // kServo* indices
    int32_t rep_servo_command[kServoCommandWords];  // kServoCmd* indices

    // Current pose: `rep_angles` and `rep_pose` (position then rotation) are views of it.
    union {
        ArmPose rep_current_pose;
        struct {
            float rep_angles[kAxisCount];
            float rep_pose[12];
            float rep_pose_extra[6];
        };
    };
    ArmPose rep_target;     // target pose of the running motion
    ArmPose rep_frames[2];  // the frame records accepted by class 6 code 80
    OffsetSet rep_offset_set;
    PointImage rep_point;      // point upload and point queries
    PointPose rep_point_pose;  // PointPose of that point
    JumpRecord rep_jump;
    char rep_data[256];  // the 256-byte user block (class 3 code 215)
    Prm rep_prm;         // the arm's prm, the clients' copy

    union {
        int32_t event_counters[kEventCounters];  // kEvent* indices
        struct {
            int32_t event_counters0[3];
            int32_t sub_done_count;  // counter 3: sub-channel completions
            int32_t event_counters4[6];
            int32_t requests_taken;        // counter 10
            int32_t done_at_last_request;  // counter 11
            int32_t event_counters12[2];
            int32_t done_count;              // counter 14: main-channel completions
            int32_t result_code;             // counter 15: the arm's error word
            int32_t amp_status[kAxisCount];  // counters 16..22
            int32_t master_status;           // counter 23
        };
    };
    int32_t rep_dio_mask[4];  // kDioMask* indices
    int32_t rep_dio_in[2];    // digital-input words; nothing in this system writes them
    int32_t rep_dio_out[2];   // digital-output words
    int32_t rep_dio_aux[2];   // not written by the core

    union {
        int32_t shared_counters[kSharedCounters];  // kShared* indices
        struct {
            int32_t ack_clear_a;      // library
            int32_t ack_clear_b;      // library
            int32_t shared_counter2;  // not used
            int32_t ack_count;        // core: one per request message taken
            int32_t req_count;        // library: before every signal
            int32_t repost_count;     // library: before every re-signal
        };
    };
    int32_t rep_spare2300;

    float rep_current_angles[kAxisCount];  // copy of rep_angles
    float rep_target_angles[kAxisCount];   // copy of the joint angles of rep_target
    union {
        float rep_tip[6];  // rotation_to_angles output of the current pose
        struct {
            float rep_xyz[3];  // current tip position
            float rep_ypr[3];  // current tip yaw, pitch, roll
        };
    };
    union {
        float rep_target_tip[6];  // rotation_to_angles output of the target pose
        struct {
            float rep_target_xyz[3];
            float rep_target_ypr[3];
        };
    };
    float rep_length;  // distance of the wrist centre from the shoulder
    int32_t rep_spare2412[6];
    CubeInfo rep_cube;                      // interference-area query
    int32_t rep_max;                        // arm slots the core serves (1)
    int32_t rep_spt;                        // slot number (0)
    int32_t axis_count;                     // 6 or 7
    int32_t rep_spare2512;                  // not written
    int32_t rep_driver_kind;                // 7, 8 or 0
    int32_t rep_arm_status;                 // status word of the arm; nothing sets it
    float core_version;                     // 3.0 once the core runs; the library waits for it
    float rep_rad_per_count[kAxisCount];    // 2 pi / 819200
    float rep_link_lengths[kPrmLinkCount];  // L0..L6
    float rep_sphere_radius;                // L1 + L3 - 7
    StatusGroup rep_status;
    TeachingGroup rep_teach;
    union {
        int32_t rep_debug[kDebugWords];  // kDebug* indices
        struct {
            int32_t rep_debug_elapsed_ms;
            int32_t rep_debug_zero1[15];
            float rep_debug_xyz[3];
            float rep_debug_rotation[9];
            int32_t rep_debug_zero28[20];
        };
    };

    int32_t& rep_servo() { return rep_servo_command[kServoCmdServoOn]; }
    int32_t rep_servo() const { return rep_servo_command[kServoCmdServoOn]; }
};
static_assert(std::is_standard_layout_v<ReplyArea> && std::is_trivially_copyable_v<ReplyArea>);
static_assert(sizeof(ReplyArea) == 3364);
static_assert(offsetof(ReplyArea, rep_class) == 0);
static_assert(offsetof(ReplyArea, rep_header_words48) + sizeof(ReplyArea::rep_header_words48) ==
              kRequestHeaderBytes);
static_assert(offsetof(ReplyArea, rep_code) == 4);
static_assert(offsetof(ReplyArea, rep_mode) == 8);
static_assert(offsetof(ReplyArea, rep_control_mode) == 12);
static_assert(offsetof(ReplyArea, rep_sub_mode) == 16);
static_assert(offsetof(ReplyArea, rep_mode_flag) == 20);
static_assert(offsetof(ReplyArea, rep_header_word24) == 24);
static_assert(offsetof(ReplyArea, rep_transfer_phase) == 28);
static_assert(offsetof(ReplyArea, rep_transfer_index) == 32);
static_assert(offsetof(ReplyArea, rep_transfer_total) == 36);
static_assert(offsetof(ReplyArea, rep_header_word40) == 40);
static_assert(offsetof(ReplyArea, rep_segment_cycles) == 44);
static_assert(offsetof(ReplyArea, rep_header_words48) == 48);

// Word indices of the reply's header, for the core's working copy of it (ArmBlock::header).
inline constexpr int kHeaderClass = offsetof(ReplyArea, rep_class) / 4;
inline constexpr int kHeaderCode = offsetof(ReplyArea, rep_code) / 4;
inline constexpr int kHeaderMode = offsetof(ReplyArea, rep_mode) / 4;
inline constexpr int kHeaderControlMode = offsetof(ReplyArea, rep_control_mode) / 4;
inline constexpr int kHeaderSubMode = offsetof(ReplyArea, rep_sub_mode) / 4;
inline constexpr int kHeaderModeFlag = offsetof(ReplyArea, rep_mode_flag) / 4;
inline constexpr int kHeaderTransferPhase = offsetof(ReplyArea, rep_transfer_phase) / 4;
inline constexpr int kHeaderTransferIndex = offsetof(ReplyArea, rep_transfer_index) / 4;
inline constexpr int kHeaderTransferTotal = offsetof(ReplyArea, rep_transfer_total) / 4;
inline constexpr int kHeaderSegmentCycles = offsetof(ReplyArea, rep_segment_cycles) / 4;
static_assert(offsetof(ReplyArea, rep_servo_status) == 60);
static_assert(offsetof(ReplyArea, rep_servo_command) == 200);
static_assert(offsetof(ReplyArea, rep_current_pose) == 296);
static_assert(offsetof(ReplyArea, rep_angles) == 296);
static_assert(offsetof(ReplyArea, rep_pose) == 324);
static_assert(offsetof(ReplyArea, rep_pose_extra) == 372);
static_assert(offsetof(ReplyArea, rep_target) == 396);
static_assert(offsetof(ReplyArea, rep_frames) == 496);
static_assert(offsetof(ReplyArea, rep_frames) + sizeof(ArmPose) == 596);
static_assert(offsetof(ReplyArea, rep_offset_set) == 696);
static_assert(offsetof(ReplyArea, rep_point) == 772);
static_assert(offsetof(ReplyArea, rep_point_pose) == 888);
static_assert(offsetof(ReplyArea, rep_jump) == 936);
static_assert(offsetof(ReplyArea, rep_data) == 1164);
static_assert(offsetof(ReplyArea, rep_prm) == 1420);
static_assert(offsetof(ReplyArea, event_counters) == 2140);
static_assert(offsetof(ReplyArea, sub_done_count) == 2140 + 4 * kEventSubDone);
static_assert(offsetof(ReplyArea, requests_taken) == 2140 + 4 * kEventRequestsTaken);
static_assert(offsetof(ReplyArea, done_at_last_request) == 2140 + 4 * kEventDoneAtLastRequest);
static_assert(offsetof(ReplyArea, done_count) == 2140 + 4 * kEventDone);
static_assert(offsetof(ReplyArea, result_code) == 2140 + 4 * kEventResult);
static_assert(offsetof(ReplyArea, amp_status) == 2140 + 4 * kEventAmpStatus);
static_assert(offsetof(ReplyArea, master_status) == 2140 + 4 * kEventMasterStatus);
static_assert(offsetof(ReplyArea, rep_dio_mask) == 2236);
static_assert(offsetof(ReplyArea, rep_dio_in) == 2252);
static_assert(offsetof(ReplyArea, rep_dio_out) == 2260);
static_assert(offsetof(ReplyArea, rep_dio_aux) == 2268);
static_assert(offsetof(ReplyArea, shared_counters) == 2276);
static_assert(offsetof(ReplyArea, ack_clear_a) == 2276);
static_assert(offsetof(ReplyArea, ack_clear_b) == 2280);
static_assert(offsetof(ReplyArea, shared_counter2) == 2284);
static_assert(offsetof(ReplyArea, ack_count) == 2276 + 4 * kSharedAck);
static_assert(offsetof(ReplyArea, req_count) == 2276 + 4 * kSharedRequest);
static_assert(offsetof(ReplyArea, repost_count) == 2276 + 4 * kSharedRepost);
static_assert(offsetof(ReplyArea, rep_spare2300) == 2300);
static_assert(offsetof(ReplyArea, rep_current_angles) == 2304);
static_assert(offsetof(ReplyArea, rep_target_angles) == 2332);
static_assert(offsetof(ReplyArea, rep_tip) == 2360);
static_assert(offsetof(ReplyArea, rep_xyz) == 2360);
static_assert(offsetof(ReplyArea, rep_ypr) == 2372);
static_assert(offsetof(ReplyArea, rep_target_tip) == 2384);
static_assert(offsetof(ReplyArea, rep_target_xyz) == 2384);
static_assert(offsetof(ReplyArea, rep_target_ypr) == 2396);
static_assert(offsetof(ReplyArea, rep_length) == 2408);
static_assert(offsetof(ReplyArea, rep_spare2412) == 2412);
static_assert(offsetof(ReplyArea, rep_cube) == 2436);
static_assert(offsetof(ReplyArea, rep_max) == 2500);
static_assert(offsetof(ReplyArea, rep_spt) == 2504);
static_assert(offsetof(ReplyArea, axis_count) == 2508);
static_assert(offsetof(ReplyArea, rep_spare2512) == 2512);
static_assert(offsetof(ReplyArea, rep_driver_kind) == 2516);
static_assert(offsetof(ReplyArea, rep_arm_status) == 2520);
static_assert(offsetof(ReplyArea, core_version) == 2524);
static_assert(offsetof(ReplyArea, rep_rad_per_count) == 2528);
static_assert(offsetof(ReplyArea, rep_link_lengths) == 2556);
static_assert(offsetof(ReplyArea, rep_sphere_radius) == 2584);
static_assert(offsetof(ReplyArea, rep_status) == 2588);
static_assert(offsetof(ReplyArea, rep_teach) == 2716);
static_assert(offsetof(ReplyArea, rep_debug) == 3172);
static_assert(offsetof(ReplyArea, rep_debug_elapsed_ms) == 3172 + 4 * kDebugElapsedMs);
static_assert(offsetof(ReplyArea, rep_debug_xyz) == 3172 + 4 * kDebugTipPosition);
static_assert(offsetof(ReplyArea, rep_debug_rotation) == 3172 + 4 * kDebugRotation);
static_assert(offsetof(ReplyArea, rep_debug_zero28) == 3172 + 4 * 28);

// ---------------------------------------------------------------------------------------------
// ControlMirror (756 bytes at HostArea 6104), written by the core, read by nobody in this system.
struct ControlMirror {
    ControlParams control_params;  // copy of the slot's ControlParams
    float force_tail[30];          // tail of the force-data record, kept at 0
};
static_assert(std::is_standard_layout_v<ControlMirror> && std::is_trivially_copyable_v<ControlMirror>);
static_assert(sizeof(ControlMirror) == 756);
static_assert(offsetof(ControlMirror, control_params) == 0);
static_assert(offsetof(ControlMirror, force_tail) == 636);

// ---------------------------------------------------------------------------------------------
// Areas and the block

struct HostArea {
    RequestBlock request;    // library, under the arm mutex
    RequestBlock2 request2;  // library
    ReplyArea reply;         // core
    ControlMirror mirror;    // core
    char unused[2356];
};
static_assert(std::is_standard_layout_v<HostArea> && std::is_trivially_copyable_v<HostArea>);
static_assert(sizeof(HostArea) == kAreaSize);
static_assert(offsetof(HostArea, request) == 0);
static_assert(offsetof(HostArea, request2) == 2024);
static_assert(offsetof(HostArea, reply) == 2740);
static_assert(offsetof(HostArea, mirror) == 6104);
static_assert(offsetof(HostArea, unused) == 6860);

struct InternalArea {
    CommandBlock command;    // the core's copy of the request
    CommandBlock2 command2;  // the core's copy of RequestBlock2
    char unused[6476];
};
static_assert(std::is_standard_layout_v<InternalArea> && std::is_trivially_copyable_v<InternalArea>);
static_assert(sizeof(InternalArea) == kAreaSize);
static_assert(offsetof(InternalArea, command) == 0);
static_assert(offsetof(InternalArea, command2) == 2024);
static_assert(offsetof(InternalArea, unused) == 2740);

struct ArmSharedBlock {
    HostArea host[kArmSlots];          // slot 0 at 0, slot 1 at 9216
    InternalArea internal[kArmSlots];  // slot 0 at 18432, slot 1 at 27648
};
static_assert(std::is_standard_layout_v<ArmSharedBlock> && std::is_trivially_copyable_v<ArmSharedBlock>);
static_assert(sizeof(ArmSharedBlock) == kBlockSize);
static_assert(offsetof(ArmSharedBlock, host) == 0);
static_assert(offsetof(ArmSharedBlock, internal) == 2 * kAreaSize);
static_assert(alignof(ArmSharedBlock) == 4);

// Block offsets of the handshake words and other words read by offset (slot 0).
inline constexpr int kHostAreaOffset[kArmSlots] = {0, kAreaSize};
inline constexpr int kInternalAreaOffset[kArmSlots] = {2 * kAreaSize, 3 * kAreaSize};
inline constexpr int kReplyAreaOffset = 2740;  // within a HostArea
inline constexpr int kOffCmdClass = 0;
inline constexpr int kOffCmdCode = 4;
inline constexpr int kOffCmdAxisMask = 60;
inline constexpr int kOffSubDoneCount = 4892;
inline constexpr int kOffDoneCount = 4936;
inline constexpr int kOffResultCode = 4940;
inline constexpr int kOffAckClearA = 5016;
inline constexpr int kOffAckClearB = 5020;
inline constexpr int kOffAckCount = 5028;
inline constexpr int kOffReqCount = 5032;
inline constexpr int kOffRepostCount = 5036;
inline constexpr int kOffAxisCount = 5248;
inline constexpr int kOffCoreVersion = 5264;
inline constexpr int kOffCtlRunning = 5356;
inline constexpr int kOffStatusGroup = 5328;
inline constexpr int kOffTeachingGroup = 5456;
inline constexpr int kOffDebug = 5912;

static_assert(offsetof(ArmSharedBlock, host[1]) == kHostAreaOffset[1]);
static_assert(offsetof(ArmSharedBlock, internal[0]) == kInternalAreaOffset[0]);
static_assert(offsetof(ArmSharedBlock, internal[1]) == kInternalAreaOffset[1]);
static_assert(offsetof(ArmSharedBlock, host[0].reply) == kReplyAreaOffset);
static_assert(offsetof(ArmSharedBlock, host[0].request.cmd_class) == kOffCmdClass);
static_assert(offsetof(ArmSharedBlock, host[0].request.cmd_code) == kOffCmdCode);
static_assert(offsetof(ArmSharedBlock, host[0].request.cmd_axis_mask) == kOffCmdAxisMask);
static_assert(offsetof(ArmSharedBlock, host[0].reply.sub_done_count) == kOffSubDoneCount);
static_assert(offsetof(ArmSharedBlock, host[0].reply.done_count) == kOffDoneCount);
static_assert(offsetof(ArmSharedBlock, host[0].reply.result_code) == kOffResultCode);
static_assert(offsetof(ArmSharedBlock, host[0].reply.ack_clear_a) == kOffAckClearA);
static_assert(offsetof(ArmSharedBlock, host[0].reply.ack_clear_b) == kOffAckClearB);
static_assert(offsetof(ArmSharedBlock, host[0].reply.ack_count) == kOffAckCount);
static_assert(offsetof(ArmSharedBlock, host[0].reply.req_count) == kOffReqCount);
static_assert(offsetof(ArmSharedBlock, host[0].reply.repost_count) == kOffRepostCount);
static_assert(offsetof(ArmSharedBlock, host[0].reply.axis_count) == kOffAxisCount);
static_assert(offsetof(ArmSharedBlock, host[0].reply.core_version) == kOffCoreVersion);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.ctl_running) == kOffCtlRunning);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status) == kOffStatusGroup);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach) == kOffTeachingGroup);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_debug) == kOffDebug);

// Block offsets of further named words (slot 0), pinned against the record as the library and the
// status readers address them.
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_mode) == 2748);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_transfer_phase) == 2768);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_servo_command) + 4 * kServoCmdServoOn == 2944);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_angles) == 3036);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_pose) == 3064);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_target) == 3136);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_frames) == 3236);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_offset_set) == 3436);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_point) == 3512);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_point_pose) == 3628);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_jump) == 3676);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_data) == 3904);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_prm) == 4160);
static_assert(offsetof(ArmSharedBlock, host[0].reply.event_counters) == 4880);
static_assert(offsetof(ArmSharedBlock, host[0].reply.amp_status) == 4944);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_dio_mask) == 4976);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_dio_in) == 4992);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_dio_out) == 5000);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_dio_aux) == 5008);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_current_angles) == 5044);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_target_angles) == 5072);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_xyz) == 5100);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_ypr) == 5112);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_target_tip) == 5124);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_length) == 5148);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_cube) == 5176);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_max) == 5240);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_spt) == 5244);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_spare2512) == 5252);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_driver_kind) == 5256);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_arm_status) == 5260);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_rad_per_count) == 5268);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_link_lengths) == 5296);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_sphere_radius) == 5324);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_drt) == 5328);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_tim) == 5332);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_dlc) == 5336);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_pdo) == 5340);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_redundancy) == 5344);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_nom) == 5348);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.emergency_stop) == 5360);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_rmd) == 5364);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_ddm) == 5368);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_rmrc_words) == 5372);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_lmt) == 5392);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_time_scale) == 5396);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_pvl) == 5400);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_user_override) == 5404);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_effective_override) == 5408);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_version) == 5432);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_version2) == 5436);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_status.rep_version3) == 5440);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_key) == 5456);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_list_key) == 5460);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.key_count) == 5464);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_num) == 5468);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_cur) == 5472);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_jump_count) == 5476);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_play_mode) == 5480);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_jump_enable) == 5484);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_lock) == 5488);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_smd) == 5492);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_tact_time) == 5496);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_monitor_point) == 5520);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_monitor_point.data.id) == 5576);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_monitor_point.comment) == 5604);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_monitor_pose) == 5636);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_teach.rep_monitor_jump) == 5684);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_debug_xyz) == 5976);
static_assert(offsetof(ArmSharedBlock, host[0].reply.rep_debug_rotation) == 5988);
static_assert(offsetof(ArmSharedBlock, host[0].mirror) == 6104);

// ---------------------------------------------------------------------------------------------
// Words that cross processes: single aligned 32-bit words, read with acquire and written with
// release, so that what a writer stored before a counter is visible to a reader that saw it.

static_assert(std::atomic_ref<int32_t>::required_alignment <= alignof(int32_t));
static_assert(std::atomic_ref<float>::required_alignment <= alignof(float));
static_assert(std::atomic_ref<int32_t>::is_always_lock_free && std::atomic_ref<float>::is_always_lock_free);

inline int32_t load_acquire(int32_t& word) {
    return std::atomic_ref<int32_t>(word).load(std::memory_order_acquire);
}
inline int32_t load_acquire(const int32_t& word) {
    return load_acquire(const_cast<int32_t&>(word));
}
inline float load_acquire(float& word) {
    return std::atomic_ref<float>(word).load(std::memory_order_acquire);
}
inline float load_acquire(const float& word) {
    return load_acquire(const_cast<float&>(word));
}
inline void store_release(int32_t& word, int32_t value) {
    std::atomic_ref<int32_t>(word).store(value, std::memory_order_release);
}
inline void store_release(float& word, float value) {
    std::atomic_ref<float>(word).store(value, std::memory_order_release);
}
// Adds to a counter and returns the value it had before (acquire and release, as a read-modify-write).
inline int32_t fetch_add_release(int32_t& word, int32_t delta = 1) {
    return std::atomic_ref<int32_t>(word).fetch_add(delta, std::memory_order_acq_rel);
}

// Clears, for both slots, the request blocks, the reply area, the control mirror and both command
// blocks, as the core does at start-up whether or not the mapping existed before. The unused
// tails of the areas are left alone. Clients attached earlier see every counter restart at 0.
void clear_core_areas(ArmSharedBlock& block);

}  // namespace zr70
