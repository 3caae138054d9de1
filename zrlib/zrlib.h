/* The arm library's public interface: the zr_ routines that clients call with
 * the arm number first, and the records they exchange. Usable from C and C++. */
#ifndef ZR70_ZRLIB_ZRLIB_H
#define ZR70_ZRLIB_ZRLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Records the routines exchange with their callers. Every number is 4 bytes,
 * little-endian; the layouts are fixed (sizes in the comments). */

/* One condition of a JUMP record (28 bytes). */
typedef struct JumpCondition {
    int32_t flags;        /* enable << 24 | kind << 16 | input logic << 8 | input word */
    int32_t unused1;      /* not used */
    int32_t input_mask;   /* input bits that must all be 1 */
    int32_t timeout_10ms; /* wait time in 10 ms units, 0 without limit */
    int32_t target_key;
    int32_t target_id; /* ID attribute of the target point */
    int32_t unused6;   /* not used */
} JumpCondition;

/* A JUMP record (228 bytes): its number, then eight conditions. */
typedef struct JumpRecord {
    int32_t number;
    JumpCondition conditions[8];
} JumpRecord;

/* One teaching point as a client receives it (404 bytes). */
typedef struct TeachingPoint {
    float angles[7];       /* S1 to W2, rad; S3 reads 0 on a six-axis arm */
    float tip_velocity;    /* mm/s */
    float second_speed;    /* tip orientation velocity, or joint velocity of an EACH point, rad/s */
    int32_t kind;          /* 0 no motion of its own, 1 PTP, 2 NOAP */
    int32_t interpolation; /* 21 EACH, 18 LINE, 17 ARC, 16 CIRCLE, 15 for kind 0 */
    int32_t profile;       /* 0 Line, 1 StartUp, 2 ShutDown, 3 Trap */
    int32_t waiting_time;  /* dwell, 10 ms units */
    int32_t number;        /* running number in the key's list */
    int32_t id;            /* ID attribute */
    int32_t do_bits;       /* digital output bits */
    int32_t accuracy;      /* tenths: bits 0-15 joint (degrees), bits 16-31 position (mm) */
    int32_t jump_number;   /* 0 for none */
    int32_t startup_time;  /* 10 ms units */
    int32_t shutdown_time; /* 10 ms units */
    int32_t word20;        /* passed through */
    char comment[32];      /* NUL-terminated when shorter than 32 bytes */
    float pose[12];        /* tip x, y, z (mm), then the 3x3 rotation row by row */
    JumpRecord jump;       /* the point's JUMP record */
    int32_t reserved[3];   /* not written by any routine */
} TeachingPoint;

/* Room a caller of zr_err_mes provides: the longest text (94 characters) and
 * its terminating NUL, with margin. */
#define ZR_ERR_MES_BUFFER_SIZE 128

/* ---- Link to an arm ------------------------------------------------------
 * Every routine takes the arm number (0 to 15) first and returns 0 or a
 * negative error code: -20 for an arm outside 0 to 15 (nothing is touched),
 * -5 for an arm that this process has not opened. Each opened arm has its own
 * view of its block. */

/* Do nothing; return 0. */
int32_t zr_ini_sys(void);
int32_t zr_ter_sys(void);

/* Opens the arm: makes its mutex, finds the arm's simulator host or starts
 * one ("./simhost" when the current folder has one, else the simhost beside
 * this library), maps the arm's block and waits (at most 10 s) until the core
 * runs. 0, -6 (block or mutex cannot be opened), -89 (the started host was not
 * ready within 5 s), -90 (no host, or its core did not start). */
int32_t zr_opn_arm(int32_t arm);
/* Closes the mutex handle and the block view; the host keeps running. 0. */
int32_t zr_cls_arm(int32_t arm);

/* The start-up and the unmapping behind zr_opn_arm and zr_cls_arm. */
int32_t memInit(int32_t arm);
int32_t memClose(int32_t arm);

/* The arm mutex "ArmMutex-NN" (arms 2k and 2k+1 share the one of 2k):
 * recursive, taken over when its holder died, waited for without a limit;
 * waiting threads get it in the order they asked for it. */
int32_t MakeMutex(int32_t arm);
int32_t DestroyMutex(int32_t arm);
int32_t LockMutex(int32_t arm);
int32_t UnlockMutex(int32_t arm);

/* Re-arms the main channel's completion poll; 0. */
int32_t zr_map_ctl(int32_t arm);
/* Posts the request in the block and waits for the core's acknowledge in
 * `passes` passes of about 100 ms, re-posting after each: 0 or -4.
 * zr_req_sub does the same on the sub channel. */
int32_t zr_req_ctl(int32_t arm, int32_t passes);
int32_t zr_req_sub(int32_t arm, int32_t passes);
/* One completion poll (sleeps 1 ms): 1 while the last request of the channel
 * is not complete, 0 once it is. zr_fsh_chk answers 0 for an arm that is not
 * open. */
int32_t zr_fsh_chk(int32_t arm);
int32_t zr_fsh_sub(int32_t arm);

/* Copy primitives over the arm's block. dir 1: block offset src to caller
 * memory dst; dir 2: caller memory src to block offset dst; dir 3: block
 * offset src to block offset dst; any other dir does nothing. Block offsets
 * and caller addresses are passed as integers ((intptr_t)pointer). An access
 * outside the 36864 bytes of the block, a negative length or a NULL caller
 * address is refused with -20. zr_cpy_lng and zr_cpy_flt copy one 4-byte
 * word; zr_mem_cpy and zr_mem_blk copy len bytes, and in dir 3 write each byte
 * as a zero-extended 16-bit word, so one zero byte follows the last. */
int32_t zr_cpy_lng(int32_t arm, intptr_t dst, intptr_t src, int32_t dir);
int32_t zr_cpy_flt(int32_t arm, intptr_t dst, intptr_t src, int32_t dir);
int32_t zr_mem_cpy(int32_t arm, intptr_t dst, intptr_t src, int32_t len, int32_t dir);
int32_t zr_mem_blk(int32_t arm, intptr_t dst, intptr_t src, int32_t len, int32_t dir);
/* The int32 at a block offset (-20 / -5 as above, also for an offset outside
 * the block). */
int32_t zr_ret_lng(int32_t arm, int32_t offset);
/* Signals the arm's host that a request waits; the other arguments are not
 * used. 0. */
int32_t zr_cpy_uby(int32_t arm, int32_t unused1, int32_t unused2, int32_t unused3);

/* ---- Status, arm control and motion ----------------------------------------
 * Records of the status and motion routines. Every number is 4 bytes,
 * little-endian; the layouts are fixed (sizes in the comments). */

/* A tip pose (48 bytes): element 4r + c is row r (x, y, z) of column c
 * (n, o, a, p); elements 3, 7 and 11 are the position in mm. The first three
 * rows of a 4x4 row-major homogeneous matrix may be passed in its place. */
typedef struct PoseMatrix {
    float m[12];
} PoseMatrix;

/* Position offsets (76 bytes): bit k of kind (1, 2, 4, 8, 16, 32) refers to
 * vectors[k]: tip absolute, tip relative, base absolute, base relative,
 * trajectory absolute, trajectory relative; x, y, z in mm. */
typedef struct OffsetSet {
    int32_t kind;
    float vectors[6][3];
} OffsetSet;

/* The arm's parameters (724 bytes): radians per encoder count of S1, then the
 * 180 entries of the parameter block (entries 0 to 165 float, 166 to 179 int):
 * 0-6 upper and 7-13 lower joint limits, 131-137 home, 138-144 safety and
 * 145-151 escape posture (rad), 152-154 tool offset (mm), ... */
typedef struct ArmParameters {
    float rad_per_count;
    union {
        float f[180];
        int32_t i[180];
    } prm;
} ArmParameters;

/* The arm's status (124 bytes), filled by zr_get_sts. */
typedef struct ArmStatus {
    int32_t active_slots; /* arm slots the core serves */
    int32_t slot;         /* the arm's slot in the core */
    int32_t axis_count;   /* 6 or 7 */
    int32_t word5252;     /* reply word not written by the core */
    int32_t driver_kind;
    int32_t arm_status;  /* non-zero: extended user I/O present */
    int32_t ctl_running; /* 0 not started, 1 actual machine, 2 simulation */
    int32_t done_count;  /* completion counter */
    int32_t result;      /* the arm's error word */
    float angles[7];     /* S1 to W2, rad, as zr_get_agl */
    PoseMatrix pose;     /* tip pose, as zr_get_noa */
    float ypr[3];        /* tip yaw, pitch, roll (rad), as zr_get_ypr */
} ArmStatus;

/* MatrixMoveKind of zr_mov_mat. */
enum {
    ZR_MAT_BASE = 0x5680,    /* 22144: code 141, position from the pose */
    ZR_MAT_TIP = 0x5681,     /* 22145: code 142, orientation from the pose */
    ZR_MAT_ABSOLUTE = 0x5682 /* 22146: code 143, position and orientation */
};

/* VelocityModeCode of zr_mod_vel. */
enum {
    ZR_VEL_BASE_POSITION = 512,
    ZR_VEL_BASE_ORIENTATION = 513,
    ZR_VEL_TIP_POSITION = 514,
    ZR_VEL_TIP_ORIENTATION = 515,
    ZR_VEL_EACH_AXIS = 516, /* the mask selects the joints */
    ZR_VEL_BASE_POSE = 517,
    ZR_VEL_TIP_POSE = 518
};

/* JointModeCode of zr_mod_jou and zr_get_jou. */
enum {
    ZR_JOU_PARAMETER = 837, /* redundancy parameter modifying */
    ZR_JOU_RESET = 838,
    ZR_JOU_S3_ROTATION = 839,
    ZR_JOU_ALL_AXIS = 840,       /* "(All axis control)" */
    ZR_JOU_TIP_RESTRICT = 841,   /* "(Tip position/orientation restricting control)" */
    ZR_JOU_S3_RESTRICT = 842,    /* "(S3 axis restricting control)" */
    ZR_JOU_S3_INTERPOLATE = 843, /* "(S3 axis interpolation control)" */
    ZR_JOU_S3_FIXED = 844        /* "(S3 axis fixed control)" */
};

/* Arm control. Each waits for the core's completion and returns the arm's
 * error word (-4 when the core does not answer or its host has gone). */
int32_t zr_sta_arm(int32_t arm); /* start control, actual machine */
int32_t zr_ext_arm(int32_t arm); /* end control, actual machine (ends simulation too) */
int32_t zr_sta_sim(int32_t arm); /* start control in simulation */
int32_t zr_ext_sim(int32_t arm); /* end control in simulation */
int32_t zr_rst_ctl(int32_t arm); /* clear the arm's error */
/* A completion check: sends code 102 with the class word of the previous
 * request and waits. */
int32_t zr_chk_cnt(int32_t arm);

/* Motions. A routine with a nowait argument waits for the completion when it
 * is 0 and returns the error word as it stood before the core ran the request
 * otherwise; the core's refusals then show in later results. Angles in rad,
 * lengths in mm. A NULL array or record is refused with -20, a float that is
 * not finite (NaN, +inf, -inf) with -1; nothing is sent then. */
int32_t zr_stp_arm(int32_t arm, int32_t nowait); /* stop the motion */
int32_t zr_sus_arm(int32_t arm, int32_t nowait); /* pause the motion */
int32_t zr_rsm_arm(int32_t arm, int32_t nowait); /* resume the paused motion */
/* Each-axis move of the axes in mask to angles, each held inside its joint
 * limits. On a six-axis arm the caller's angles[2] is set to 0. */
int32_t zr_exe_axs(int32_t arm, int32_t mask, float angles[7], int32_t nowait);
int32_t zr_exe_hom(int32_t arm, int32_t nowait); /* to the home posture */
int32_t zr_exe_esc(int32_t arm, int32_t nowait); /* to the escape posture */
int32_t zr_exe_saf(int32_t arm, int32_t nowait); /* to the safety posture */
/* Tip moves by an offset in base coordinates (zr_mov_XYZ, zr_mov_YPR) or in
 * tip coordinates (the others; zr_mov_XYZ0 and zr_mov_YPR0 send exactly the
 * requests of zr_mov_xyz and zr_mov_ypr). */
int32_t zr_mov_XYZ(int32_t arm, float x, float y, float z, int32_t nowait);
int32_t zr_mov_YPR(int32_t arm, float yaw, float pitch, float roll, int32_t nowait);
int32_t zr_mov_xyz(int32_t arm, float dx, float dy, float dz, int32_t nowait);
int32_t zr_mov_ypr(int32_t arm, float yaw, float pitch, float roll, int32_t nowait);
int32_t zr_mov_XYZ0(int32_t arm, float dx, float dy, float dz, int32_t nowait);
int32_t zr_mov_YPR0(int32_t arm, float yaw, float pitch, float roll, int32_t nowait);
/* Frame move of kind ZR_MAT_* to pose with the restraint angles axes (on a
 * six-axis arm the caller's axes[2] is set to 0); another kind gives -33. */
int32_t zr_mov_mat(int32_t arm, int32_t kind, const PoseMatrix* pose, float axes[7], int32_t nowait);
/* Redundancy move of S3 to angle; a six-axis arm sends nothing and gives 0. */
int32_t zr_mov_jou(int32_t arm, float angle, int32_t nowait);

/* Modes and orders. */
int32_t zr_mod_axs(int32_t arm); /* each-axis mode */
/* Velocity mode ZR_VEL_* for the axes of mask (mode 516 on a six-axis arm
 * drops S3 from the mask); another mode gives -30. Waits. */
int32_t zr_mod_vel(int32_t arm, int32_t mode, int32_t mask);
/* Velocity orders of the mode in force: seven values, returns after the
 * acknowledge. zr_odr_axs sets the caller's v[2] to 0 on a six-axis arm. */
int32_t zr_odr_vel(int32_t arm, const float v[7]);
int32_t zr_odr_axs(int32_t arm, float v[7]);
/* Redundancy mode ZR_JOU_*; another mode gives -31. A six-axis arm sends
 * nothing and gives 0, whatever the mode. Waits. */
int32_t zr_mod_jou(int32_t arm, int32_t mode);
/* Direction order of the redundancy parameter mode: -1, 0 or 1 (another gives
 * -32); waits. A six-axis arm sends nothing and gives 0. */
int32_t zr_odr_jou(int32_t arm, int32_t direction);
/* Position-offset order on the sub channel; waits for its completion. */
int32_t zr_odr_xyz(int32_t arm, const OffsetSet* offsets);
/* The two coordinate frames: frame and the identity (zr_set_mtx), or frame1
 * and frame2 (zr_set_mat). Wait. */
int32_t zr_set_mtx(int32_t arm, const PoseMatrix* frame);
int32_t zr_set_mat(int32_t arm, const PoseMatrix* frame1, const PoseMatrix* frame2);

/* Status readers. Each copies words the core publishes into the caller's
 * memory and returns the arm's error word, all without the arm mutex, so that
 * a reader never waits for another client's command; -20 for an arm outside 0
 * to 15 or a NULL output, -5 for an arm not opened, -4 once the arm's host has
 * gone (looked for at most every 250 ms; the outputs then hold the last
 * published words, and zr_get_err leaves its output as it was). Outputs hold
 * words of the latest publication, or of two when the core published during
 * the copy. */
int32_t zr_get_sts(int32_t arm, ArmStatus* status);
int32_t zr_get_cnt(int32_t arm, int32_t* count); /* completion counter */
int32_t zr_get_err(int32_t arm, int32_t* error); /* stores the error word and returns it */
/* Joint angles S1 to W2; S3 is 0 on a six-axis arm, copied on a seven-axis
 * arm and left as it was for any other axis count. */
int32_t zr_get_agl(int32_t arm, float angles[7]);
int32_t zr_get_xyz(int32_t arm, float xyz[3]); /* tip position, mm */
int32_t zr_get_ypr(int32_t arm, float ypr[3]); /* tip yaw, pitch, roll, rad */
int32_t zr_get_noa(int32_t arm, PoseMatrix* pose);
/* Target of the motion: 0-6 joint angles (S3 as zr_get_agl), 7-18 the
 * target pose as a PoseMatrix, 19-21 its yaw, pitch, roll. */
int32_t zr_get_tar(int32_t arm, float target[22]);
/* The two frames the core accepted (zr_set_mat, zr_set_mtx). */
int32_t zr_get_mat(int32_t arm, PoseMatrix* frame1, PoseMatrix* frame2);
int32_t zr_get_sns(int32_t arm, OffsetSet* offsets);
int32_t zr_get_prm(int32_t arm, ArmParameters* parameters);
int32_t zr_get_lgh(int32_t arm, float* length); /* wrist centre from the shoulder, mm */
int32_t zr_get_ver(int32_t arm, float* version);
int32_t zr_get_mod(int32_t arm, int32_t* state);    /* the arm's state number */
int32_t zr_get_com(int32_t arm, int32_t* running);  /* 0 none, 1 actual machine, 2 simulation */
int32_t zr_get_sav(int32_t arm, int32_t* servo_on); /* bit i = axis i */
/* Redundancy mode as ZR_JOU_ALL_AXIS to ZR_JOU_S3_FIXED; a six-axis arm gives 0 at once and
 * leaves the output as it was. */
int32_t zr_get_jou(int32_t arm, int32_t* mode);
int32_t zr_get_pdo(int32_t arm, int32_t* on);         /* 1 when the DO switch is 1, else 0 */
int32_t zr_get_drt(int32_t arm, int32_t* direction);  /* 1 floor, -1 ceiling */
int32_t zr_get_tim(int32_t arm, int32_t* limit_10ms); /* checking-time limit */
int32_t zr_get_dlc(int32_t arm, int32_t* value);
int32_t zr_get_nom(int32_t arm, int32_t* option); /* 1 TRAXEL, 0 Matrix */
int32_t zr_get_rmd(int32_t arm, int32_t* normal); /* TRAXEL normal-mode flag */
/* Word index of the status group (0 drt, 1 tim, 2 dlc, 3 pdo, 4 joint mode,
 * 5 nom, 7 ctl_running, 8 emergency stop, 9 rmd, 10 ddm mask; 0 to 31), and
 * float index from the offset speed limit (0 offset speed limit, 1 simulation
 * speed, 2 move speed, 3 user override, 4 effective override; 0 to 15). An
 * index outside these words gives -20 and nothing is written. */
int32_t zr_get_lvl(int32_t arm, int32_t index, int32_t* value);
int32_t zr_get_fvl(int32_t arm, int32_t index, float* value);
int32_t zr_get_lmt(int32_t arm, int32_t* bits);     /* the offset speed limit's 4 bytes */
int32_t zr_get_pvl(int32_t arm, float* speed);      /* move speed */
int32_t zr_get_sim(int32_t arm, int32_t* speed);    /* simulation speed, truncated */
int32_t zr_get_inc(int32_t arm, float* ratio);      /* user speed override */
int32_t zr_get_idn(int32_t arm, int32_t* id);       /* ID of the current point image */
int32_t zr_get_cur(int32_t arm, int32_t* position); /* current point's place in its key */
int32_t zr_get_num(int32_t arm, int32_t* count);    /* points of the current key */
int32_t zr_get_pmd(int32_t arm, int32_t* mode);     /* 0 play, 1 to 3 teaching Low, Mid, High */
int32_t zr_get_lok(int32_t arm, int32_t* lock);
int32_t zr_get_smd(int32_t arm, int32_t* on); /* 1 while the external teach switch is on */
int32_t zr_get_max(int32_t arm, int32_t* slots);
int32_t zr_get_spt(int32_t arm, int32_t* slot);
/* Latched status words of the seven amplifiers, then the master's. */
int32_t zr_sav_sts(int32_t arm, int32_t words[8]);
int32_t zr_get_dbg(int32_t arm, int32_t words[48]);
/* Elapsed-time word (ms) and the tip pose of the diagnostic words. */
int32_t zr_get_cnp(int32_t arm, int32_t* elapsed_ms, PoseMatrix* pose);
/* The current point image; its reserved words stay as they were. */
int32_t zr_mon_pnt(int32_t arm, TeachingPoint* point);
/* The current point (class 1 code 42), and the point a selector names (code
 * 76): wait; on a non-zero error word return it and leave point as it was;
 * else fill point (S3 0 on a six-axis arm, reserved words untouched). */
int32_t zr_get_pnt(int32_t arm, TeachingPoint* point);
int32_t zr_get_cpt(int32_t arm, int32_t selector, TeachingPoint* point);

/* ---- Teaching points, teaching-data files, projects and parameters -------
 * Requests wait for the core's completion and return the arm's error word
 * (those with a nowait argument only when it is 0; otherwise they return after
 * the acknowledge). A kind or mode outside its table sends nothing and returns
 * its library code; a NULL pointer where a value must be read or stored is
 * refused with -20, a float that is not finite (NaN, +inf, -inf) with -1, and
 * nothing is sent then. */

/* Current point: 0x7100 first, 0x7101 next main, 0x7102 previous main, 0x7103
 * last, 0x7104 the point whose ID is value, 0x7105 and 0x7106 no change; any
 * other kind -28. */
int32_t zr_chg_pnt(int32_t arm, int32_t kind, int32_t value);
/* Adds a point of kind 0x7100 to 0x7113 (CP recording, PTP and NOAP points of
 * the four interpolations, arc and circle points); any other kind -27. */
int32_t zr_add_pnt(int32_t arm, int32_t kind);
/* An attribute of the current point: 0x7300 tip speed (value, mm/s), 0x7301
 * dwell (values[0], 10 ms), 0x7302 profile values[0] (0 to 4, else -26) with
 * start-up values[1] and shut-down values[2] times, 0x7303 second speed (value,
 * rad/s), 0x7304 joint and 0x7305 position accuracy (value), 0x7306 JUMP
 * number (values[0]); any other kind -25. */
int32_t zr_set_pnt(int32_t arm, int32_t kind, const int32_t* values, float value);
/* Deletes: 0 every key (-40 when the arm has none, nothing sent), 0x7500 the
 * current step, 0x7501 the next step, 0x7502 the active key; else -24. */
int32_t zr_del_pnt(int32_t arm, int32_t kind);
/* The current point takes the arm's present angles (and a NOAP point its pose). */
int32_t zr_rpl_pnt(int32_t arm);
/* Moves to the current point: under rate control (each-axis for a point of
 * kind 0), or by each-axis motion. */
int32_t zr_mov_pnt(int32_t arm, int32_t nowait);
int32_t zr_axs_pnt(int32_t arm, int32_t nowait);
/* Playback: mode 0 one step forward, 1 one step back, 2 through the list
 * (count 0 once, a positive count that many times, a negative one without
 * end); another mode -23. */
int32_t zr_ply_pnt(int32_t arm, int32_t mode, int32_t count, int32_t nowait);
/* Playback velocity coefficient. */
int32_t zr_vel_pnt(int32_t arm, float v);
/* Makes key the active key (0: none); gives the active key the number key. */
int32_t zr_act_pnt(int32_t arm, int32_t key);
int32_t zr_chg_key(int32_t arm, int32_t key);
/* The key at position index of the core's key list into *key (stored only
 * when the result is 0). */
int32_t zr_ply_set(int32_t arm, int32_t index, int32_t* key);
/* The current point's comment: at most the first 32 bytes of text (with its
 * NUL when shorter); text is not changed. zr_jmp_cmt makes key active and its
 * point with that comment the current point. */
int32_t zr_set_cmt(int32_t arm, const char* text);
int32_t zr_jmp_cmt(int32_t arm, int32_t key, const char* text);
/* Readers without the arm mutex: the active key, the playback time in ms. */
int32_t zr_get_key(int32_t arm, int32_t* key);
int32_t zr_tct_tim(int32_t arm, int32_t* value);

/* Teaching-data file of one key. A save replaces the file only once the whole
 * key has arrived (an empty key, -1046, leaves an existing file as it was); a
 * load checks the whole file first and sends nothing from a bad one: -1 (file
 * missing or broken), -8 (an angle S1 to W1 outside its limits). zr_lod_pnt
 * files the points under key (0: the smallest free key); the _ptj forms carry
 * the key's JUMP section too (loaded for the new active key). */
int32_t zr_sav_pnt(int32_t arm, const char* path);
int32_t zr_lod_pnt(int32_t arm, int32_t key, const char* path);
int32_t zr_sav_ptj(int32_t arm, const char* path);
int32_t zr_lod_ptj(int32_t arm, const char* path);

/* Project name: zr_get_prj stores its 128 bytes and a NUL (name holds 129
 * bytes); zr_set_prj sends at most 128 bytes of name. */
int32_t zr_get_prj(int32_t arm, char* name);
int32_t zr_set_prj(int32_t arm, const char* name);
/* Project folder: "project.csv" and one "<key>.csv" per key. A save uploads
 * every key before it writes any file; a load reads and checks every file
 * before it sends anything. */
int32_t zr_sav_prj(int32_t arm, const char* folder);
int32_t zr_lod_prj(int32_t arm, const char* folder);

/* Parameter setters: tool offset (entries 155 to 157 sent as 0); default
 * velocities (kind 0 seven joint speeds, 1 tip, 2 orientation; else -29);
 * home, safety and escape postures. On a six-axis arm the joint forms set the
 * caller's S3 element (index 2) to 0 and send that. */
int32_t zr_set_tol(int32_t arm, float x, float y, float z, float work);
int32_t zr_set_vel(int32_t arm, int32_t kind, float* values);
int32_t zr_set_hom(int32_t arm, float* values);
int32_t zr_set_saf(int32_t arm, float* values);
int32_t zr_set_esc(int32_t arm, float* values);
/* The present joint angles become the home, escape or safety posture. */
int32_t zr_def_hom(int32_t arm);
int32_t zr_def_esc(int32_t arm);
int32_t zr_def_saf(int32_t arm);
/* The core reads (zr_sav_def, zr_lod_rom) or writes (zr_lod_def, zr_sav_rom)
 * its parameter file; the _rom forms return -7 while control runs. */
int32_t zr_sav_def(int32_t arm);
int32_t zr_lod_def(int32_t arm);
int32_t zr_lod_rom(int32_t arm);
int32_t zr_sav_rom(int32_t arm);
/* Control files (the parameter file's format): zr_lod_ctl loads one into the
 * core, zr_sav_ctl writes the arm's parameters to one (owner read and write,
 * replacing an old file only when complete). -7 while control runs, -1 for a
 * file that cannot be read or written (a message on stderr names it). */
int32_t zr_lod_ctl(int32_t arm, const char* path);
int32_t zr_sav_ctl(int32_t arm, const char* path);
/* Timed joint move to seven targets (rad) on the axes of mask. */
int32_t zr_exe_edr(int32_t arm, int32_t mask, const float* targets, int32_t nowait);

/* Error texts. Writes the text of code (which begins with the code) into
 * buffer and returns 0; a code without a text gives "<code> will not be
 * registered." and -37. buffer must hold ZR_ERR_MES_BUFFER_SIZE bytes; a NULL
 * buffer is refused with -20 and nothing written. */
int32_t zr_err_mes(int32_t code, char* buffer);

/* ---- Settings, digital I/O, JUMP data and interference areas ------------
 * Requests that wait for the core's completion (unless noted) and return the
 * arm's error word, -20 / -5 / -4 as above, or the routine's own code. A NULL
 * record or output pointer is refused with -20, a float that is not finite
 * (NaN, +inf, -inf) with -1, before anything is sent. */

/* An interference area as a client reads it (64 bytes). */
typedef struct CubeInfo {
    int32_t valid;          /* 1 valid (watched), 0 invalid */
    int32_t state;          /* 1 set by numbers, 2 first corner taught, 4 second corner
                               taught, 8 centre taught, 16 side lengths set */
    float first_corner[3];  /* mm; the side lengths of a centre-and-sides area */
    float second_corner[3]; /* mm; the centre of a centre-and-sides area */
    char comment[32];       /* not terminated when all 32 bytes are used */
} CubeInfo;

/* Settings. */
int32_t zr_set_tim(int32_t arm, int32_t value_10ms); /* checking-time limit */
int32_t zr_set_sim(int32_t arm, int32_t speed);      /* simulation speed (1 to 50) */
int32_t zr_set_inc(int32_t arm, float value);        /* user speed override; sub channel */
int32_t zr_lmt_xyz(int32_t arm, float value);        /* offset speed limit, mm per cycle */
int32_t zr_set_dlc(int32_t arm, int32_t value);      /* DO stop while the arm is stopped */
int32_t zr_ena_nom(int32_t arm, int32_t value);      /* 1 TRAXEL, 0 Matrix */
int32_t zr_tst_nom(int32_t arm, int32_t value);      /* TRAXEL normal-mode flag */
/* Sets (on 1) or clears (any other on) bit `bit` of the mask word; -36 for a
 * bit outside 0 to 31. */
int32_t zr_set_ddm(int32_t arm, int32_t bit, int32_t on);
/* *out := bit `bit` of the mask word, 0 or 1; -36 for a bit outside 0 to 31. */
int32_t zr_get_ddm(int32_t arm, int32_t bit, int32_t* out);
int32_t zr_ply_mod(int32_t arm, int32_t mode); /* 0 play, 1 to 3 teaching Low, Mid, High */
int32_t zr_set_lok(int32_t arm, int32_t on);   /* teach lock */
/* ID attribute of the current teaching point; -25 unless kind is 0x7304. */
int32_t zr_set_idn(int32_t arm, int32_t kind, int32_t id);
int32_t zr_sta_log(int32_t arm, int32_t period_ms, int32_t duration_s); /* sampling log */
int32_t zr_end_log(int32_t arm);
/* Upload the robot (zr_lod_rob) or tool (zr_lod_tol) definition text of a
 * file, at most its first 10000 bytes, in chunks of 256: -1 when the file
 * cannot be opened, -6 without memory. zr_sav_rob has the core store them. */
int32_t zr_lod_rob(int32_t arm, const char* path);
int32_t zr_lod_tol(int32_t arm, const char* path);
int32_t zr_sav_rob(int32_t arm);
/* Sends the 256 bytes of in to the servo driver's initialisation and, on
 * success, copies the core's 256-byte answer into out; -7 while control runs. */
int32_t zr_ini_drv(int32_t arm, const char in[256], char out[256]);

/* Digital I/O: board 0 system, 1 user (-38 for another board); port 0 to 3
 * the bytes of the input image, 4 to 7 of the output image, 8 to 11 of the
 * third image (-35); channel 0 to 7 the bit of the byte (-36). The output and
 * mask routines run on the sub channel and leave the other board's words as
 * they are. */
int32_t zr_inp_dio(int32_t arm, int32_t board, int32_t* out);
/* *out := the addressed byte AND (1 << channel), the bit in its place. */
int32_t zr_get_dio(int32_t arm, int32_t board, int32_t port, int32_t channel, int32_t* out);
/* *out := the DI mask (which 0) or DO mask (which 1, else -39) of the board. */
int32_t zr_get_msk(int32_t arm, int32_t which, int32_t board, int32_t* out);
/* Sets the board's whole output image to the 4 bytes at value. */
int32_t zr_oup_dio(int32_t arm, int32_t board, const void* value);
/* Sets or clears one output bit (ports 0 to 3 only). */
int32_t zr_set_dio(int32_t arm, int32_t board, int32_t port, int32_t channel);
int32_t zr_rst_dio(int32_t arm, int32_t board, int32_t port, int32_t channel);
/* Sets the DI mask (which 0) or DO mask (which 1, else -39) of the board. */
int32_t zr_dio_msk(int32_t arm, int32_t which, int32_t board, int32_t mask);
/* Playback uses (on not 0) or ignores the points' digital outputs; sub channel. */
int32_t zr_swt_dio(int32_t arm, int32_t on);
/* DO bits of the current teaching point, the four bytes little-endian. */
int32_t zr_chg_dio(int32_t arm, const unsigned char bits[4]);

/* Direct control. */
int32_t zr_wet_ded(int32_t arm, int32_t mask); /* direct teaching of the mask's axes */
int32_t zr_mod_dir(int32_t arm, int32_t on);   /* direct-teaching mode 1 on, 0 off; else -34 */
int32_t zr_get_amp(int32_t arm);
int32_t zr_drt_ded(int32_t arm, int32_t direction); /* -1 suspended, else floor mounted */
int32_t zr_mod_dpd(int32_t arm);                    /* enter the direct position mode */
/* One direct-position order: pose is a PoseMatrix (12 floats, rows x, y, z of
 * n, o, a, p), axes the seven joint values. Returns after the acknowledge. */
int32_t zr_odr_dpd(int32_t arm, const float pose[12], const float axes[7]);

/* JUMP data of a key (key 0: the active key, except for zr_get_jmp). */
/* The JUMP record of the point with ID attribute `point`; a point without one
 * gives 0 and a record whose number is the core's code (-1251 or -1254). */
int32_t zr_get_jmp(int32_t arm, int32_t key, int32_t point, JumpRecord* out);
/* Stores the record under its own number (pass the same as `number`). */
int32_t zr_set_jmp(int32_t arm, int32_t key, int32_t number, const JumpRecord* in);
/* The key's record at index (0 the newest). */
int32_t zr_jmp_set(int32_t arm, int32_t key, int32_t index, JumpRecord* out);
int32_t zr_del_jmp(int32_t arm, int32_t key, int32_t number);
int32_t zr_ena_jmp(int32_t arm, int32_t on);   /* JUMP processing at playback */
int32_t zr_get_ena(int32_t arm, int32_t* out); /* reader: 1 while enabled */

/* Interference areas 0 to 23. Corners and lengths are three floats, mm. */
int32_t zr_set_cub(int32_t arm, int32_t area, const float first[3], const float second[3]);
/* Teaches the present tip position: which 1 second corner, 2 first corner,
 * 3 centre. */
int32_t zr_get_cub(int32_t arm, int32_t area, int32_t which);
int32_t zr_cub_len(int32_t arm, int32_t area, const float lengths[3]);
/* The area's comment: the text up to its NUL, at most 32 bytes. */
int32_t zr_cub_cmt(int32_t arm, int32_t area, const char* text);
int32_t zr_del_cub(int32_t arm, int32_t area);             /* area < 0: all 24 */
int32_t zr_ena_cub(int32_t arm, int32_t area, int32_t on); /* area < 0 with 0: all 24 */
int32_t zr_inf_cub(int32_t arm, int32_t area, CubeInfo* out);

/* Controller-board routines. No board driver exists on this platform, so no
 * board can be opened: WinRTinit returns -200 and WinRTabort -100. */
int32_t WinRTinit(int32_t arm);
int32_t WinRTabort(int32_t arm);

/* Ordinal binding. The address of the routine exported under ordinal, or NULL
 * for ordinal 156, an ordinal outside 1 to 183 or a routine this build lacks. */
void* zrlib_proc_by_ordinal(int32_t ordinal);
/* The name exported under ordinal ("zr_opn_arm" for 3), or NULL as above
 * for 156 and ordinals outside 1 to 183. */
const char* zrlib_name_by_ordinal(int32_t ordinal);

#ifdef __cplusplus
}
#endif

#endif /* ZR70_ZRLIB_ZRLIB_H */
