// The democlient program without a display: one clear line and status 1, not
// the toolkit's abort.
#include <gtest/gtest.h>

#include "qtclient/testing_no_display.hpp"

namespace {

TEST(DemoclientProgram, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne) {
    zr70::forms::testing::ExpectClearEndWithoutDisplay(QStringLiteral(ZR70_DEMOCLIENT_PROGRAM),
                                                       QStringLiteral("democlient"));
}

}  // namespace
