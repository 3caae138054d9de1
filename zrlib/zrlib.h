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

/* Error texts. Writes the text of code (which begins with the code) into
 * buffer and returns 0; a code without a text gives "<code> will not be
 * registered." and -37. buffer must hold ZR_ERR_MES_BUFFER_SIZE bytes; a NULL
 * buffer is refused with -20 and nothing written. */
int32_t zr_err_mes(int32_t code, char* buffer);

/* ---- Settings, digital I/O, JUMP data and interference areas ------------
 * Requests that wait for the core's completion (unless noted) and return the
 * arm's error word, -20 / -5 / -4 as above, or the routine's own code. A NULL
 * record or output pointer is refused with -20 before anything is sent. */

/* An interference area as a client reads it (64 bytes). */
typedef struct CubeInfo {
    int32_t valid;           /* 1 valid (watched), 0 invalid */
    int32_t state;           /* 1 set by numbers, 2 first corner taught, 4 second corner
                                taught, 8 centre taught, 16 side lengths set */
    float first_corner[3];   /* mm; the side lengths of a centre-and-sides area */
    float second_corner[3];  /* mm; the centre of a centre-and-sides area */
    char comment[32];        /* not terminated when all 32 bytes are used */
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
int32_t zr_ena_jmp(int32_t arm, int32_t on); /* JUMP processing at playback */
int32_t zr_get_ena(int32_t arm, int32_t* out); /* reader: 1 while enabled */

/* Interference areas 0 to 23. Corners and lengths are three floats, mm. */
int32_t zr_set_cub(int32_t arm, int32_t area, const float first[3], const float second[3]);
/* Teaches the present tip position: which 1 second corner, 2 first corner,
 * 3 centre. */
int32_t zr_get_cub(int32_t arm, int32_t area, int32_t which);
int32_t zr_cub_len(int32_t arm, int32_t area, const float lengths[3]);
/* The area's comment: the text up to its NUL, at most 32 bytes. */
int32_t zr_cub_cmt(int32_t arm, int32_t area, const char* text);
int32_t zr_del_cub(int32_t arm, int32_t area);              /* area < 0: all 24 */
int32_t zr_ena_cub(int32_t arm, int32_t area, int32_t on);  /* area < 0 with 0: all 24 */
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
