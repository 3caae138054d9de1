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
