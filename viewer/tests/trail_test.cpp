// The tool trail ring: appends only on movement, wraps, draws oldest first,
// and colours points by depth.
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/trail_ring.hpp"

namespace zr70::viewer {
namespace {

bool same(const Vec3f& a, const Vec3f& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class TrailRingTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ring.init(start), 0); }
    const Vec3f start{0.0f, 146.7f, 0.0f};
    TrailRing ring;
};

TEST_F(TrailRingTest, StartsFullOfOnePoint) {
    EXPECT_EQ(ring.next_index(), 0);
    EXPECT_EQ(ring.last_index(), kTrailPoints - 1);
    for (int32_t i = 0; i < kTrailPoints; ++i) ASSERT_TRUE(same(ring.point(i), start));
}

TEST_F(TrailRingTest, StillArmAddsNothing) {
    for (int frame = 0; frame < 10000; ++frame) ASSERT_EQ(ring.append(start), 0);
    EXPECT_EQ(ring.next_index(), 0);
    EXPECT_EQ(ring.last_index(), kTrailPoints - 1);
}

TEST_F(TrailRingTest, StoresEachMoveAndRepeatsOfOlderPoints) {
    const Vec3f a{1, 2, 3};
    const Vec3f b{1, 2, 3.5f};
    EXPECT_EQ(ring.append(a), 1);
    EXPECT_EQ(ring.append(a), 0);
    EXPECT_EQ(ring.append(b), 1);
    EXPECT_EQ(ring.append(a), 1);  // equal to an older point, not the last one
    EXPECT_EQ(ring.next_index(), 3);
    EXPECT_EQ(ring.last_index(), 2);
    EXPECT_TRUE(same(ring.point(0), a));
    EXPECT_TRUE(same(ring.point(1), b));
    EXPECT_TRUE(same(ring.point(2), a));
    // Drawing order: the untouched start points first, the newest last.
    EXPECT_EQ(ring.draw_index(0), 3);
    EXPECT_EQ(ring.draw_index(kTrailPoints - 1), 2);
}

TEST_F(TrailRingTest, The4097thPointOverwritesTheFirst) {
    for (int32_t n = 1; n <= kTrailPoints + 1; ++n) ASSERT_EQ(ring.append({float(n), 0.0f, 0.0f}), 1);
    EXPECT_EQ(ring.next_index(), 1);
    EXPECT_EQ(ring.last_index(), 0);
    EXPECT_EQ(ring.point(0).x, float(kTrailPoints + 1));
    // The strip now starts with the second point written and ends with the newest.
    EXPECT_EQ(ring.point(ring.draw_index(0)).x, 2.0f);
    for (int32_t k = 0; k < kTrailPoints; ++k) ASSERT_EQ(ring.point(ring.draw_index(k)).x, float(k + 2));
}

TEST_F(TrailRingTest, ClearFillsWithTheCurrentPointAndKeepsIndices) {
    for (int n = 0; n < 5; ++n) ring.append({float(n), 1.0f, 1.0f});
    const Vec3f now{7, 8, 9};
    ring.clear(now);
    EXPECT_EQ(ring.next_index(), 5);
    EXPECT_EQ(ring.last_index(), 4);
    for (int32_t i = 0; i < kTrailPoints; ++i) ASSERT_TRUE(same(ring.point(i), now));
    EXPECT_EQ(ring.append(now), 0);
}

TEST(TrailColour, ThresholdsOfDepth) {
    struct Case {
        float z;
        const Rgba* colour;
    };
    const Case cases[] = {
        {0.0f, &kBlue},    {-70.0f, &kBlue},   {std::nextafter(-71.0f, 0.0f), &kBlue},
        {-71.0f, &kGreen}, {-71.15f, &kGreen}, {-71.29f, &kGreen},
        {-71.3f, &kRed},  // the float nearest -71.3 lies below it
        {-72.0f, &kRed},   {-115.0f, &kRed},
    };
    for (const Case& c : cases) EXPECT_EQ(&trail_colour_for_depth(c.z), c.colour) << c.z;
    EXPECT_LT(double(-71.3f), -71.3);
}

}  // namespace
}  // namespace zr70::viewer
