// The Tavo program without a display: one clear line and status 1, not the
// toolkit's abort.
#include <gtest/gtest.h>

#include "qtclient/testing_no_display.hpp"

namespace {

TEST(TavoProgram, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne) {
    zr70::forms::testing::ExpectClearEndWithoutDisplay(QStringLiteral(ZR70_TAVO_PROGRAM),
                                                       QStringLiteral("Tavo"));
}

}  // namespace
