// Scoped names of the arm objects and the validation of the scope.
#include "platform/names.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/errors.hpp"

namespace zr70::platform {
namespace {

// Checks the three name functions against fixed tables. The scope is an environment variable and
// so shared by the whole process; TearDown unsets it so that no test hands its scope to the next.
class NamesTest : public ::testing::Test {
  protected:
    void TearDown() override { unsetenv(kScopeVariable); }
};

TEST_F(NamesTest, UnscopedNamesAreTheSystemsOwn) {
    unsetenv(kScopeVariable);
    struct Case {
        int arm;
        const char* block;
        const char* mutex;
        const char* channel;
    };
    // Block and channel follow the arm, while two neighbouring arms share a mutex named after the
    // even one: arms 0 and 1 use 00, arm 3 uses 02, arm 15 uses 14. The block number is padded to
    // two digits and the channel number is not.
    const Case cases[] = {{0, "Kinema00", "ArmMutex-00", "ZR70ARM0"},
                          {1, "Kinema01", "ArmMutex-00", "ZR70ARM1"},
                          {3, "Kinema03", "ArmMutex-02", "ZR70ARM3"},
                          {14, "Kinema14", "ArmMutex-14", "ZR70ARM14"},
                          {15, "Kinema15", "ArmMutex-14", "ZR70ARM15"}};
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(block_name(c.arm, &name), kOk);
        EXPECT_EQ(name, c.block);
        EXPECT_EQ(arm_mutex_name(c.arm, &name), kOk);
        EXPECT_EQ(name, c.mutex);
        EXPECT_EQ(host_channel_name(c.arm, &name), kOk);
        EXPECT_EQ(name, c.channel);
    }
}

TEST_F(NamesTest, ArmOutsideRangeIsRefused) {
    std::string name = "stale";
    // -1 and 16 lie just outside the accepted arms 0 to 15. The earlier text in name must be
    // cleared, so a caller that misses the error does not go on with an old name.
    for (int arm : {-1, 16, 1000}) {
        EXPECT_EQ(block_name(arm, &name), kErrArgument);
        EXPECT_TRUE(name.empty());
        EXPECT_EQ(arm_mutex_name(arm, &name), kErrArgument);
        EXPECT_EQ(host_channel_name(arm, &name), kErrArgument);
    }
}

TEST_F(NamesTest, ScopeIsAppendedAndValidated) {
    struct Case {
        const char* scope;
        int result;
        const char* block;
    };
    // An empty scope counts as none and adds no dot. 32 characters are the longest accepted; a
    // dot, slash, space or byte outside ASCII is refused.
    const Case cases[] = {
        {"", kOk, "Kinema03"},
        {"A-z_09", kOk, "Kinema03.A-z_09"},
        {"12345678901234567890123456789012", kOk, "Kinema03.12345678901234567890123456789012"},
        {"123456789012345678901234567890123", kErrScope, ""},  // 33 characters
        {"../x", kErrScope, ""},
        {"a/b", kErrScope, ""},
        {"a.b", kErrScope, ""},
        {"a b", kErrScope, ""},
        {"\xc3\xa9", kErrScope, ""},
    };
    for (const Case& c : cases) {
        setenv(kScopeVariable, c.scope, 1);
        // Filled anew for each case, so that the empty name expected with kErrScope shows a real
        // clearing.
        std::string name = "stale";
        EXPECT_EQ(block_name(3, &name), c.result) << c.scope;
        EXPECT_EQ(name, c.block) << c.scope;
        EXPECT_EQ(host_channel_name(3, &name), c.result) << c.scope;
    }
}

}  // namespace
}  // namespace zr70::platform
