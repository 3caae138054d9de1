// The board routines on a platform without a board driver: no board opens.
#include <gtest/gtest.h>

#include <cstdint>

#include "zrlib/zrlib.h"

namespace {

TEST(BoardDriver, NoBoardCanBeOpened) {
    // Arms are not checked by these routines; out-of-range ones must be harmless.
    for (int32_t arm : {0, 1, 2, 7, 14, 15, 16, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(arm);
        EXPECT_EQ(WinRTinit(arm), -200);
        // A failed open leaves nothing opened: the next open tries again
        // rather than reporting an opened pair.
        EXPECT_EQ(WinRTinit(arm), -200);
        EXPECT_EQ(WinRTabort(arm), -100);
    }
}

TEST(BoardDriver, CodesHaveTheirBoardTexts) {
    char text[ZR_ERR_MES_BUFFER_SIZE];
    ASSERT_EQ(zr_err_mes(WinRTinit(0), text), 0);
    EXPECT_STREQ(text, "-200 Error occurred in WinRTOpenNamedDevice");
    ASSERT_EQ(zr_err_mes(WinRTabort(0), text), 0);
    EXPECT_STREQ(text, "-100 Error occurred in WinRTUnMapMemory");
}

}  // namespace
