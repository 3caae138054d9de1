// The controller core's per-slot records and globals: ArmState (state words),
// ArmBlock (working record and staging area of the reply), and the core itself.
//
// The thread rule of a core, the one rule its code follows:
// - The arm's state, every record in this file, belongs to the arm's executor.
//   Only the task handlers read and write it, and the executor runs them one
//   at a time, so none of it is atomic or locked. Code on another thread (the
//   host's, calling an export) reaches the state only by posting a message;
//   a test on the test clock is the executor itself.
// - The words of the shared block that other processes read or write (the
//   request and reply areas, the handshake counters, the version) are read
//   and written as the block's atomics (load_acquire, store_release and
//   fetch_add_release of block_layout.hpp), whoever touches them.
// - The worker (run_blocking) touches only its own job: a copy made before it
//   starts, taken back into the state on the task's own turn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/kernel/task_kernel.hpp"
#include "core/model/block_layout.hpp"
#include "core/model/cartesian_servo.hpp"
#include "core/model/jacobian.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/motion_records.hpp"
#include "core/model/records.hpp"
#include "core/model/servo_frame.hpp"
#include "core/model/teach_store.hpp"
#include "core/state/core_records.hpp"
#include "core/state/slot_records.hpp"
#include "platform/shm.hpp"

namespace zr70 {

constexpr int32_t kServedSlots = 1;  // the core serves slot 0 only
constexpr int32_t kCycleMs = 2;
constexpr double kCycleSeconds = 0.002;
constexpr float kCoreVersion = 3.0f;

// State words of one arm slot. Owners of the fields are the core's modules
// named beside them; the start-up clears the whole record.
struct ArmState {
    int32_t tick_count;
    int32_t run_state;  // 0 not started, 1 actual machine, 2 simulation
    int32_t link_state;
    int32_t startup_count;
    double dt;  // cycle seconds times time_scale
    double time_scale;
    double requested_time_scale;
    double user_override;
    double internal_override;
    int32_t limit_stop;
    int32_t servo_step_word_a;
    int32_t transfer_active;
    int32_t servo_step_word_b;
    int32_t ddm_word;
    int32_t teach_lock;
    int32_t rmrc_words[3];
    int32_t count_offsets[7];
    int32_t axes;  // 6 or 7
    int32_t play_mode;
    int32_t rmrc_word;
    int32_t status_word;
    int32_t mode[3];  // control mode, sub-mode, mode flag
    int32_t follow_mode[3];
    int32_t return_mode[3];
    int32_t command[3];  // current command code, argument, previous code
    int32_t resume_blocked;
    int32_t alarm_armed;
    int32_t emergency_stop;
    int32_t supervision_state;
    int32_t follow_on_state;
    int32_t suspended_state;
    int32_t generation_code;
    int32_t link_running;
    int32_t missed_replies;
    int32_t pending_reply;
    int32_t pending_code;
    int32_t pending_reply2;
    int32_t driver_kind;
    int32_t analog_values[4];
    int32_t teach_switch;
    int32_t playback_key;
    int32_t segment_type;
    int32_t playback_step_word;
    int32_t at_arc_end;
    int32_t at_point;
    int32_t start_kind;
    int32_t end_kind;
    int32_t segment_cycles;
    int32_t dwell_cycles;
    int32_t playback_motion;
    int32_t jump_disabled;
    int32_t repeat_count;
    int32_t jump_timers[8];
    int32_t previous_inputs[2];
    double segment_time;
    int32_t cp_recording;
    int32_t generation_pending;
    int32_t cp_point_count;
    int32_t gravity_sign;
    int32_t teach_axis_mask;
    int32_t dio_condition_masks[2];
    int32_t force_control_possible;
    int32_t command_count;
    int32_t interfering_cube;
    int32_t transfer_words[6];
    int32_t output_word;
    int32_t single_pass;
    int32_t playback_ms;
    int32_t playback_counting;
    int32_t traxel_mode;
    int32_t traxel_value;
    int32_t text_block_words[5];
    char user_block[256];
};

// The servo command image (24 words, published at reply byte 200).
struct ServoCommandImage {
    int32_t mask_a;
    int32_t servo_on;  // rep_servo: bit i = axis i
    int32_t mask_c;
    int32_t axis_command[7];
    int32_t joint_velocity[7];  // rad/s x 5000
    int32_t further[7];
};
static_assert(sizeof(ServoCommandImage) == 96);

// Working record of one slot, from which the reply task publishes.
struct ArmBlock {
    int32_t header[15];  // request header copy; see reply publication for the replaced words
    int32_t unused_a[15];
    int32_t control_request[15];
    int32_t control_answer[15];
    int32_t param_axis_mask;  // command-parameter copy, request bytes 60..123
    float param_axis_values[7];
    float param_xyz[3];
    float param_ypr[3];
    int32_t param_value;
    float param_real;
    PointImage download_point;  // PointData and comment of a point being downloaded
    ServoCommandImage servo_command;
    int32_t servo_status[35];  // joint counts first
    ArmPose target_pose;
    float joint_goal[7];
    ArmPose current_pose;
    ArmPose frames[2];
    ArmPose frame_move;
    Prm prm;
    uint8_t driver_init_block[256];
    int32_t event_counters[24];
    StatusGroup status_group;
    TeachingGroup teach_group;
};

// Force-control data of a slot; this system keeps it at its start values.
struct ForceData {
    float override_value[6];
    float override_complement[6];
    float targets[12];
    int32_t mode;    // I/O flag kind 5
    float tail[30];  // published at ControlMirror 636 (120 bytes)
};

// The control step's copy of what it reads each cycle. The control step
// itself adds its mode words, range windows and outputs.
struct ControlCopy {
    Prm prm;
    float max_speed[7];
    float upper_limit[7];
    float lower_limit[7];
    float soft_upper_limit[7];
    float soft_lower_limit[7];
    float gain_table_a[kPrmGainEntries];
    float gain_table_b[kPrmGainEntries];
};

// The servo link's own words of a slot: the controller's frame counter, the
// record task 4 sends to task 16, the last reply task 16 took, and the steps
// of the link tasks' timed sequences.
struct ServoLinkState {
    uint8_t sequence;  // incremented after every frame the controller builds, wraps
    LinkRecord record;
    ServoFrame last_reply;
    int32_t next_axis_frame;   // task 4's start: the axis whose frame goes next, -1 once all are out
    TaskMessage deferred;      // task 4 with driver kind 7: the message it handles after its wait
    int32_t watch_steps_left;  // task 17: 30 ms steps left of its reply watch
};

struct ArmCore;

// The JUMP words of a slot's playback.
struct JumpState {
    JumpTarget target;    // the JUMP target of state 800
    int32_t posted = 0;   // the segment posted last goes to a JUMP or list-wrap target
    int32_t running = 0;  // the segment that runs does
};

// The request counter of the request a slot took last.
struct RequestSequence {
    int32_t last = 0;
    bool seen = false;  // no request taken yet: any counter is new
};

struct CoreSlot {
    int32_t number = 0;  // the slot's own number (0 or 1), for messages, traces and block addressing
    // The core this slot belongs to: its shared block, teaching store, download, log and
    // transport, which the procedures reach through the slot they are given.
    ArmCore* owner = nullptr;
    // The clients' copy of prm as the core last published it (rep_prm): the
    // core reads this one, never the reply area that any client could write.
    Prm client_prm;
    ArmState state;
    zr70::ArmGeometry geometry;
    ArmBlock block;
    ControlParams control_params;
    ControlCopy control;
    ForceData force;
    OffsetSet offsets;
    FrameRecord frame_state;  // frame rotation and the integrated position offsets
    CartesianPlan cartesian;  // the last Cartesian plan and its path rotation
    int32_t io_flag4;
    int32_t dio_switch;   // published as rep_pdo
    int32_t output_hold;  // code 93
    double move_speed;
    double offset_speed;
    int32_t checking_time_ms;  // watchdog limit
    int32_t redundancy_mode;
    PointImage upload_image;  // the point sent by the last point upload
    ServoRecord servo;        // the control step's record
    AmplifierState amplifier;
    ServoLinkState link;
    double jacobian[kJacobianWords];          // rewritten every control cycle
    int32_t redundancy_joint_mask;            // the null-space joint mask of the redundancy mode
    double null_space_reference[kAxisCount];  // rad, not rounded to float
    float velocity_input[kAxisCount];         // first velocity input of the velocity task (task 9)
    CubeTable cubes;                          // interference areas
    RmrcState rmrc;                           // the Cartesian servo's own state
    ArmPose rmrc_previous_target;             // the set-point of the previous Cartesian cycle
    MotionRecord motion;                      // segment buffer, plans and the motion supervisor's words
    DirectTeachState direct_teach;            // friction counts and previous angles of direct teaching
    TextBlocks text{};                        // the chunked text download
    JumpState jump;
    RequestSequence request_sequence;
    PublicationMemo publication_memo;  // the reply task's tip angles of the last full publication
};

// The teaching-data download of the core (one for both slots). A download into a key that
// exists builds its list under a stand-in key and replaces the old key only at its end phase.
struct DownloadState {
    int32_t key_word = 0;  // the download key word: the key the download becomes, 0 the smallest free
};

class ServoTransport;

// One arm's core: its records, its kernel and its mapped block, a fresh object
// at every start, so that a core started again (or one a test makes) starts
// from nothing left over. The wiring's start_core builds it for ini_sys and
// binds the task handlers to it, stop_core ends it for ter_sys; a test makes
// its own on the test clock. Nothing reaches it but through a reference (the
// exports keep the one the host made).
struct ArmCore {
    explicit ArmCore(KernelClock clock);
    ~ArmCore();
    ArmCore(const ArmCore&) = delete;
    ArmCore& operator=(const ArmCore&) = delete;

    CoreSlot& slot(int n) { return slots[static_cast<size_t>(n & 1)]; }

    int32_t global_arm_number = 0;
    DownloadState download;
    int32_t active_slot_count = kServedSlots;
    std::array<CoreSlot, 2> slots{};
    int32_t diagnostic_values[2][10] = {};
    int32_t teach_switch_previous = 0;  // master-status teach bit at the previous check of any slot

    TeachStore teach;                     // the teaching data of both slots
    ServoTransport* transport = nullptr;  // nullptr: the amplifier model
    SamplingLog log;
    bool publication_skipping = true;  // a full publication reuses the tip angles of an unmoved pose

    // The arm's shared block: the mapping start_core opened, or a block of a
    // test's own that shm points at.
    platform::SharedMemory mapping;
    ArmSharedBlock* shm = nullptr;

    // Last, so that it is destroyed first: no handler runs once the records go.
    TaskKernel kernel;
};

// Clears the slot's records; it stays the same slot of the same core.
inline void reset_slot(CoreSlot& s) {
    const int32_t number = s.number;
    ArmCore* owner = s.owner;
    s = CoreSlot{};
    s.number = number;
    s.owner = owner;
}

// The records of the slot's core and its slot's areas of the shared block.
inline ArmCore& core_of(const CoreSlot& s) {
    return *s.owner;
}
inline ArmSharedBlock& block_of(const CoreSlot& s) {
    return *s.owner->shm;
}
inline HostArea& host_area(const CoreSlot& s) {
    return s.owner->shm->host[s.number & 1];
}
inline InternalArea& internal_area(const CoreSlot& s) {
    return s.owner->shm->internal[s.number & 1];
}
inline ReplyArea& reply_of(const CoreSlot& s) {
    return host_area(s).reply;
}
inline CommandBlock& command_of(const CoreSlot& s) {
    return internal_area(s).command;
}

}  // namespace zr70
