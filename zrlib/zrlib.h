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
    int32_t target_id;    /* ID attribute of the target point */
    int32_t unused6;      /* not used */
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
 * recursive, taken over when its holder died, waited for without a limit. */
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

/* ---- Arm control ------------------------------------------------------------
 * Requests that wait for the core's completion and return the arm's error
 * word (-4 when the core does not answer or its host has gone). */
int32_t zr_sta_sim(int32_t arm); /* start control in simulation */
int32_t zr_ext_sim(int32_t arm); /* end control in simulation */
int32_t zr_rst_ctl(int32_t arm); /* clear the arm's error */

/* ---- Teaching points, teaching-data files, projects and parameters -------
 * Requests wait for the core's completion and return the arm's error word
 * (those with a nowait argument only when it is 0; otherwise they return after
 * the acknowledge). A kind or mode outside its table sends nothing and returns
 * its library code; a NULL pointer where a value must be read or stored is
 * refused with -20 and sends nothing. */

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
