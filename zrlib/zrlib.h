/* The arm library's public interface: the zr_ routines that clients call with
 * the arm number first, and the records they exchange. Usable from C and C++. */
#ifndef ZR70_ZRLIB_ZRLIB_H
#define ZR70_ZRLIB_ZRLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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
