// The client's point record filled from the core's answer: each word lands in its named field, the
// reserved words stay as the caller had them, and C code sees the same layout.
#include "zrlib/client_records.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives a point image, a pose and a jump record mostly different values, has fill_teaching_point
// merge them into one client TeachingPoint, and checks where the values arrive. The destination is
// first filled with 0xee bytes, so a word the merge leaves alone can be told from one it sets to
// zero. At the end the jump record goes through to_client and from_client and must come back byte
// for byte.
TEST(ClientRecords, TeachingPointTakesTheCoreAnswerWordForWord) {
    zr70::PointImage image{};
    for (int k = 0; k < 7; ++k) image.data.joints[k] = 0.1f * (k + 1);
    image.data.speed = 250.0f;
    image.data.second_speed = 0.5f;
    image.data.kind = 2;
    image.data.interpolation = 17;
    image.data.profile = 3;
    image.data.dwell_10ms = 40;
    image.data.number = 6;
    image.data.id = 60;
    image.data.output_word = 0x81;
    // The shift binds tighter than the or, so 10 sits in the upper 16 bits and 5 in the lower:
    // 0xA0005.
    image.data.tolerances = 10 << 16 | 5;
    image.data.jump_number = 4;
    image.data.startup_time = 11;
    image.data.shutdown_time = 12;
    image.data.reserved = 13;
    std::memset(image.comment, 'c', sizeof image.comment);  // all 32 bytes, no terminator
    zr70::PointPose pose{};
    for (int k = 0; k < 3; ++k) pose.position[k] = 100.0f * (k + 1);
    // Entries 0, 4 and 8 become 1, an identity matrix. The first and last of them are expected at
    // pose[3] and pose[11], behind the three position values.
    for (int k = 0; k < 9; ++k) pose.rotation[k] = k % 4 == 0 ? 1.0f : 0.0f;
    zr70::JumpRecord jump{};
    jump.number = 4;
    jump.conditions[7].target_id = 77;

    ::TeachingPoint point;
    std::memset(&point, 0xee, sizeof point);
    zrlib::fill_teaching_point(point, image, pose, jump);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(point.angles[k], 0.1f * (k + 1));
    EXPECT_EQ(point.tip_velocity, 250.0f);
    EXPECT_EQ(point.second_speed, 0.5f);
    EXPECT_EQ(point.kind, 2);
    EXPECT_EQ(point.interpolation, 17);
    EXPECT_EQ(point.profile, 3);
    EXPECT_EQ(point.waiting_time, 40);
    EXPECT_EQ(point.number, 6);
    EXPECT_EQ(point.id, 60);
    EXPECT_EQ(point.do_bits, 0x81);
    EXPECT_EQ(point.accuracy, 10 << 16 | 5);
    EXPECT_EQ(point.jump_number, 4);
    EXPECT_EQ(point.startup_time, 11);
    EXPECT_EQ(point.shutdown_time, 12);
    EXPECT_EQ(point.word20, 13);
    EXPECT_EQ(std::string(point.comment, 32), std::string(32, 'c'));
    EXPECT_EQ(point.pose[0], 100.0f);
    EXPECT_EQ(point.pose[2], 300.0f);
    EXPECT_EQ(point.pose[3], 1.0f);
    EXPECT_EQ(point.pose[11], 1.0f);
    EXPECT_EQ(point.jump.number, 4);
    EXPECT_EQ(point.jump.conditions[7].target_id, 77);
    for (int32_t word : point.reserved) EXPECT_EQ(static_cast<uint32_t>(word), 0xeeeeeeeeu);

    const zr70::JumpRecord back = zrlib::from_client(zrlib::to_client(jump));
    EXPECT_EQ(std::memcmp(&back, &jump, sizeof jump), 0);
}

}  // namespace
