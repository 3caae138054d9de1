// Teaching-point lists: insertion, numbering, deletion, navigation, attributes and the reply
// snapshot, checked through the store's own operations on small lists.
#include "core/model/teach_store.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zr70 {
namespace {

constexpr int kSlot = 0;

Prm default_prm() {
    Prm prm{};
    prm.entry(kPrmMaxJointSpeed) = 1.5f;
    prm.entry(kPrmTipSpeedLimit) = 500.0f;
    prm.entry(kPrmOrientSpeedLimit) = 3.0f;
    prm.entry(kPrmJointSpeed) = 0.5f;
    prm.entry(kPrmTipSpeed) = 100.0f;
    prm.entry(kPrmOrientSpeed) = 0.7f;
    return prm;
}

// A list is written as a string of points: 'P' a PTP line point, 'E' an each-axis point, 'N' a
// NOAP line point, '0' a kind-0 point, 'A' an ARC and 'C' a CIRCLE with both auxiliary points.
// Every main point gets the ID of its position (1, 2, ...), which the tests use as its name.
class TeachStoreTest : public ::testing::Test {
  protected:
    TeachStoreTest() : prm_(default_prm()), phase_{at_arc_end_, at_point_} {
        ctx_.prm = &prm_;
        ctx_.work_sphere_distance_mm = 100.0f;
        ctx_.work_sphere_radius_mm = 1000.0f;
        ctx_.output_word = &output_word_;
    }

    void teach_joints(float j0) {
        for (int i = 0; i < kAxisCount; ++i) ctx_.joints_rad[i] = j0 + 0.01f * static_cast<float>(i);
        ctx_.tip_position_mm[0] = j0 * 10.0f;
    }

    void build(const std::string& points, int key = 1) {
        int id = 0;
        for (char c : points) {
            teach_joints(static_cast<float>(++id));
            int type = c == 'P' ? 1 : c == 'E' ? 4 : c == 'N' ? 5 : c == '0' ? 0 : c == 'A' ? 2 : 3;
            ASSERT_EQ(store_->teach_insert_after(kSlot, key, 0, type, ctx_), 0);
            ASSERT_EQ(store_->set_point_attribute(kSlot, 504, id, 0.0f, 0, 0, prm_), 0);
            if (c == 'A' || c == 'C') {
                ASSERT_EQ(store_->make_aux_points(kSlot, 1, 0, type, ctx_), 0);
                ASSERT_EQ(store_->make_aux_points(kSlot, 2, 0, type, ctx_), 0);
            }
        }
        ASSERT_EQ(store_->renumber_points(kSlot), 0);
    }

    // Moves the current point to the main point with ID `id`.
    void go_to(int id) {
        ASSERT_EQ(store_->teach_go_head(kSlot, phase_), 0);
        while (current_id() != id) ASSERT_EQ(store_->teach_next(kSlot, phase_), 0) << "no point " << id;
    }

    int current_id() {
        PointImage image;
        if (store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image) != 0) return -1;
        return image.data.id;
    }

    // The IDs of the main points in list order; the current point is left where it was.
    std::vector<int> ids() {
        std::vector<int> out;
        const int here = current_id();
        if (store_->teach_go_head(kSlot, phase_) != 0) return out;
        do {
            out.push_back(current_id());
        } while (store_->teach_next(kSlot, phase_) == 0);
        if (here >= 0) go_to(here);
        return out;
    }

    // Every node's point number in list order, auxiliary nodes after their main point.
    std::vector<int> numbers() {
        std::vector<int> out;
        const int here = current_id();
        if (store_->teach_go_head(kSlot, phase_) != 0) return out;
        do {
            for (int sel = 0; sel <= 2; ++sel) {
                PointImage image;
                store_->copy_point_data(kSlot, PointRef::kCurrent, sel, image);
                if (sel == 0 || image.data.interpolation != 0) out.push_back(image.data.number);
            }
        } while (store_->teach_next(kSlot, phase_) == 0);
        if (here >= 0) go_to(here);
        return out;
    }

    std::optional<TeachStore> store_{std::in_place};
    Prm prm_;
    TeachArmContext ctx_;
    int32_t output_word_ = 0;
    int32_t at_arc_end_ = 0;
    int32_t at_point_ = 0;
    ArcPhase phase_;
};

TEST_F(TeachStoreTest, RenumberingGivesKindZeroPointsTheNumberOfTheirMotionPoint) {
    struct Case {
        const char* list;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"P00PA", {1, 2, 2, 2, 3, 4, 5}}, {"0P", {1, 1}}, {"AP", {1, 2, 3, 4}},
        {"PC0P", {1, 2, 3, 4, 5, 5}},     {"P", {1}},
    };
    for (const Case& c : cases) {
        store_.emplace();
        build(c.list);
        EXPECT_EQ(numbers(), c.numbers) << c.list;
    }
}

TEST_F(TeachStoreTest, CountHoldsEveryNodeAndInsertMakesTheNewPointCurrent) {
    build("P0A");
    EXPECT_EQ(store_->teach_point_count(kSlot), 5);
    EXPECT_EQ(current_id(), 3);
    go_to(1);
    teach_joints(9.0f);
    ASSERT_EQ(store_->teach_insert_before(kSlot, 1, 0, 4, ctx_), 0);
    store_->set_point_attribute(kSlot, 504, 9, 0.0f, 0, 0, prm_);
    EXPECT_EQ(ids(), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_EQ(store_->teach_point_count(kSlot), 6);
    PointImage image;
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.interpolation, kInterpEach);
    EXPECT_FLOAT_EQ(image.data.second_speed, prm_.entry(kPrmJointSpeed));
    EXPECT_FLOAT_EQ(image.data.joints[0], 9.0f);
    EXPECT_EQ(image.data.profile, kProfileTrap);
}

TEST_F(TeachStoreTest, DeletionsRemoveExactlyTheirNodes) {
    enum Op { kStep, kNextStep, kCurrent };
    struct Case {
        const char* list;
        int current;
        Op op;
        int result;
        std::vector<int> remaining;
        int new_current;
        int count;
    };
    const Case cases[] = {
        // The step of a kind-0 point is its run of kind-0 points and the motion point after it.
        {"P00PA", 3, kStep, 0, {1, 5}, 1, 4},
        // At the head exactly the head step goes; the next step's kind-0 point stays.
        {"0P0P", 1, kStep, 0, {3, 4}, 3, 2},
        {"PP", 2, kStep, 0, {1}, 1, 1},
        // A trailing run of kind-0 points without a motion point is a step of its own.
        {"P00", 2, kStep, 0, {1}, 1, 1},
        {"P0PP", 1, kNextStep, 0, {1, 4}, 1, 2},
        {"P0P", 2, kNextStep, -1043, {1, 2, 3}, 2, 3},
        {"PP", 2, kNextStep, -1043, {1, 2}, 2, 2},
        {"PAP", 1, kCurrent, 0, {2, 3}, 2, 4},
        {"PAP", 2, kCurrent, 0, {1, 3}, 1, 2},
    };
    for (const Case& c : cases) {
        store_.emplace();
        build(c.list);
        go_to(c.current);
        int r = c.op == kStep       ? store_->delete_step(kSlot)
                : c.op == kNextStep ? store_->delete_next_step(kSlot)
                                    : store_->teach_delete_current(kSlot);
        EXPECT_EQ(r, c.result) << c.list << " at " << c.current;
        EXPECT_EQ(current_id(), c.new_current) << c.list << " at " << c.current;
        EXPECT_EQ(ids(), c.remaining) << c.list << " at " << c.current;
        EXPECT_EQ(store_->teach_point_count(kSlot), c.count) << c.list << " at " << c.current;
    }
}

TEST_F(TeachStoreTest, DeletingTheOnlyArcEmptiesTheList) {
    build("A");
    ASSERT_EQ(store_->teach_point_count(kSlot), 3);
    EXPECT_EQ(store_->teach_delete_current(kSlot), 0);
    EXPECT_EQ(store_->teach_point_count(kSlot), 0);
    EXPECT_EQ(store_->teach_go_head(kSlot, phase_), -1046);
    EXPECT_EQ(store_->teach_go_tail(kSlot, phase_), -1046);
    EXPECT_EQ(store_->teach_delete_current(kSlot), -1049);
    EXPECT_EQ(store_->delete_step(kSlot), -1046);
    TeachReplySnapshot snap;
    store_->snapshot_for_reply(kSlot, snap);
    EXPECT_EQ(snap.has_point, 0);
    EXPECT_EQ(snap.point_count, 0);
}

TEST_F(TeachStoreTest, ClearFreesTheWholeList) {
    build("P0AC");
    EXPECT_EQ(store_->teach_clear(kSlot), 0);
    EXPECT_EQ(store_->teach_point_count(kSlot), 0);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(store_->teach_clear(kSlot), 0);  // an empty list clears too
}

TEST_F(TeachStoreTest, NextMainStopsAtTheEndOfTheList) {
    build("P0P00");
    go_to(1);
    EXPECT_EQ(store_->teach_next_main(kSlot, phase_), 0);
    EXPECT_EQ(current_id(), 2);
    EXPECT_EQ(store_->teach_next_main(kSlot, phase_), 0);  // over P3 to the trailing run
    EXPECT_EQ(current_id(), 4);
    EXPECT_EQ(store_->teach_next_main(kSlot, phase_), -1043);
    EXPECT_EQ(current_id(), 4);
}

TEST_F(TeachStoreTest, PrevMainGoesBackOneStep) {
    struct Case {
        const char* list;
        int from;
        int result;
        int to;
    };
    const Case cases[] = {
        {"P0P0P", 5, 0, 3},  // over this step's kind-0 point to the previous motion point
        {"P0P0P", 4, 0, 3},  // a kind-0 point acts from its motion point
        {"P0P0P", 3, 0, 1},  {"P0P0P", 1, -1044, 1},
        {"PP0P", 2, 0, 1},  // the previous node is a motion point: its step's first node
        {"0PP", 3, 0, 1},    {"0PP", 2, -1044, 2},  // only kind-0 points before: the current point stays
        {"0P", 1, -1044, 1},                        // from a kind-0 head: the current point stays
    };
    for (const Case& c : cases) {
        store_.emplace();
        build(c.list);
        go_to(c.from);
        EXPECT_EQ(store_->teach_prev_main(kSlot, phase_), c.result) << c.list << " from " << c.from;
        EXPECT_EQ(current_id(), c.to) << c.list << " from " << c.from;
    }
}

TEST_F(TeachStoreTest, NavigationSetsTheArcPhaseWords) {
    build("APC");
    ASSERT_EQ(store_->teach_go_tail(kSlot, phase_), 0);
    EXPECT_EQ(at_arc_end_, 1);
    EXPECT_EQ(at_point_, 0);
    at_arc_end_ = 1, at_point_ = 0;
    ASSERT_EQ(store_->teach_prev(kSlot, phase_), 0);  // onto the line point: words stay
    EXPECT_EQ(at_arc_end_, 1);
    ASSERT_EQ(store_->teach_prev(kSlot, phase_), 0);  // onto the arc
    EXPECT_EQ(at_arc_end_, 0);
    EXPECT_EQ(at_point_, 1);
    EXPECT_EQ(store_->teach_prev(kSlot, phase_), -1044);
    ASSERT_EQ(store_->teach_go_tail(kSlot, phase_), 0);
    EXPECT_EQ(store_->teach_next(kSlot, phase_), -1043);
}

TEST_F(TeachStoreTest, GotoIdRestoresTheCurrentPointWhenNotFound) {
    build("PPP");
    go_to(2);
    EXPECT_EQ(store_->teach_goto_id(kSlot, 77, phase_), -1047);
    EXPECT_EQ(current_id(), 2);
    TeachStore empty;
    EXPECT_EQ(empty.teach_goto_id(kSlot, 1, phase_), -1046);
}

TEST_F(TeachStoreTest, AttributesAreCheckedAgainstTheirLimits) {
    build("PE");
    struct Case {
        int point;
        int32_t code;
        int32_t v;
        float r;
        int32_t result;
    };
    const Case cases[] = {
        {1, 24, 0, 0.0f, -1051},
        {1, 24, 0, 501.0f, -1051},
        {1, 24, 0, 500.0f, 0},
        {1, 47, 0, 2.0f, 0},
        {1, 47, 0, 3.5f, -1051},
        {1, 47, 0, -1.0f, -1051},
        // An each-axis point's second speed is a joint speed: the S1 joint speed limit holds.
        {2, 47, 0, 2.0f, -1051},
        {2, 47, 0, 1.5f, 0},
        {1, 46, 4, 0.0f, -1051},
        {1, 46, -1, 0.0f, -1051},
        {1, 51, -1, 0.0f, -1051},
        {1, 51, 20, 0.0f, 0},
        {1, 312, -2, 0.0f, -1051},
        {1, 312, 3, 0.0f, 0},
        {1, 9999, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        go_to(c.point);
        EXPECT_EQ(store_->set_point_attribute(kSlot, c.code, c.v, c.r, 0, 0, prm_), c.result)
            << "code " << c.code << " r " << c.r;
    }
    TeachStore empty;
    EXPECT_EQ(empty.set_point_attribute(kSlot, 24, 0, 10.0f, 0, 0, prm_), -1046);
}

TEST_F(TeachStoreTest, TolerancesAndProfileTimesKeepTheirOtherHalves) {
    build("P");
    ASSERT_EQ(store_->set_point_attribute(kSlot, 311, 0, 3.0f, 0, 0, prm_), 0);
    ASSERT_EQ(store_->set_point_attribute(kSlot, 310, 0, 1.25f, 0, 0, prm_), 0);
    ASSERT_EQ(store_->set_point_attribute(kSlot, 46, 3, 0.0f, -5, 7, prm_), 0);
    PointImage image;
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.tolerances, (12 << 16) | 30);
    EXPECT_EQ(image.data.profile, 3);
    EXPECT_EQ(image.data.startup_time, 0);
    EXPECT_EQ(image.data.shutdown_time, 7);
    // A negative tolerance stays within its half.
    ASSERT_EQ(store_->set_point_attribute(kSlot, 311, 0, -0.5f, 0, 0, prm_), 0);
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.tolerances >> 16, 12);
    ASSERT_EQ(store_->set_point_attribute(kSlot, 46, 2, 0.0f, 9, 4, prm_), 0);
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.startup_time, 0);
    EXPECT_EQ(image.data.shutdown_time, 4);
}

TEST_F(TeachStoreTest, TolerancesAreTheTenthsTheClientTyped) {
    // Every value from 0 to 25.5 in steps of 0.1, read as the float a client sends, is stored as
    // its own number of tenths in either half.
    build("P");
    for (int tenths = 0; tenths <= 255; ++tenths) {
        const float r = static_cast<float>(tenths / 10.0);
        ASSERT_EQ(store_->set_point_attribute(kSlot, 310, 0, r, 0, 0, prm_), 0);
        ASSERT_EQ(store_->set_point_attribute(kSlot, 311, 0, r, 0, 0, prm_), 0);
        PointImage image;
        store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
        EXPECT_EQ(image.data.tolerances, (tenths << 16) | tenths) << "value " << r;
    }
}

TEST_F(TeachStoreTest, KindZeroPointsFollowTheDigitalInputCondition) {
    ctx_.dio_condition_masks[0] = 0x4;
    ctx_.dio_condition_masks[1] = 0x30;
    ctx_.dio_inputs = 0x6;
    output_word_ = 0x1;
    build("0");
    PointImage image;
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.output_word, 0x30);
    EXPECT_EQ(output_word_, 0x31);
    EXPECT_EQ(image.data.kind, 0);
    EXPECT_EQ(image.data.interpolation, kInterpOutput);
    ctx_.dio_inputs = 0x2;
    ASSERT_EQ(store_->teach_insert_after(kSlot, 1, 0, 0, ctx_), 0);
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.output_word, 0);
    EXPECT_EQ(output_word_, 0x1);
}

TEST_F(TeachStoreTest, WorkSphereAndGenerationChecks) {
    build("P0");
    ctx_.work_sphere_distance_mm = 1000.0f;  // on the sphere counts as outside
    EXPECT_EQ(store_->teach_insert_after(kSlot, 1, 1, 1, ctx_), -1062);
    EXPECT_EQ(store_->teach_insert_after(kSlot, 1, 1, 4, ctx_), 0);  // each-axis points need no check
    EXPECT_EQ(store_->teach_insert_after(kSlot, 1, 0, 1, ctx_), 0);  // no check asked
    EXPECT_EQ(store_->teach_point_count(kSlot), 4);

    store_.emplace();
    ctx_.work_sphere_distance_mm = 100.0f;
    build("P0P");
    struct Case {
        int current;
        int32_t code;
        int32_t result;
    };
    const Case cases[] = {
        {1, 28, 1}, {2, 28, 0}, {2, 701, 0}, {3, 716, 1}, {2, 65, 1},
        {3, 65, 0}, {1, 64, 1}, {3, 79, 0},  {2, 33, 0},
    };
    for (const Case& c : cases) {
        go_to(c.current);
        EXPECT_EQ(store_->point_generation_blocked(kSlot, c.code), c.result) << c.code << " at " << c.current;
    }
}

TEST_F(TeachStoreTest, ReplacePointRefusesKindZeroNeighboursAndTheSphere) {
    build("P0PE");
    go_to(3);
    teach_joints(40.0f);
    EXPECT_EQ(store_->replace_point(kSlot, ctx_), -1003);  // the point before is kind 0
    go_to(2);
    EXPECT_EQ(store_->replace_point(kSlot, ctx_), -1003);
    go_to(1);
    ctx_.work_sphere_distance_mm = 2000.0f;
    EXPECT_EQ(store_->replace_point(kSlot, ctx_), -1062);
    go_to(4);
    EXPECT_EQ(store_->replace_point(kSlot, ctx_), 0);  // each-axis: no sphere test
    PointImage image;
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_FLOAT_EQ(image.data.joints[0], 40.0f);
}

TEST_F(TeachStoreTest, AuxiliaryPoints) {
    EXPECT_EQ(store_->make_aux_points(kSlot, 1, 0, 2, ctx_), -1041);
    build("P");
    ASSERT_EQ(store_->teach_insert_after(kSlot, 1, 0, 7, ctx_), 0);   // NOAP arc
    EXPECT_EQ(store_->make_aux_points(kSlot, 2, 0, 7, ctx_), -1041);  // first missing
    EXPECT_EQ(store_->make_aux_points(kSlot, 1, 0, 3, ctx_), -1042);  // circle type on an arc
    ctx_.work_sphere_distance_mm = 5000.0f;
    EXPECT_EQ(store_->make_aux_points(kSlot, 1, 1, 7, ctx_), -1062);
    ctx_.work_sphere_distance_mm = 100.0f;
    teach_joints(20.0f);
    EXPECT_EQ(store_->make_aux_points(kSlot, 1, 1, 7, ctx_), 0);
    teach_joints(30.0f);
    EXPECT_EQ(store_->make_aux_points(kSlot, 2, 1, 7, ctx_), 0);
    EXPECT_EQ(store_->teach_point_count(kSlot), 4);
    EXPECT_EQ(store_->arc_point_type(kSlot, kInterpArc), kInterpArc);
    EXPECT_EQ(store_->arc_point_type(kSlot, kInterpCircle), 0);

    // The selector picks the auxiliary point's own pose.
    PointPose main_pose, aux_pose;
    store_->copy_point_pose(kSlot, PointRef::kCurrent, 0, main_pose);
    store_->copy_point_pose(kSlot, PointRef::kCurrent, 1, aux_pose);
    EXPECT_FLOAT_EQ(main_pose.position[0], 10.0f);
    EXPECT_FLOAT_EQ(aux_pose.position[0], 200.0f);

    // Teaching the first auxiliary point again re-teaches it.
    teach_joints(50.0f);
    EXPECT_EQ(store_->make_aux_points(kSlot, 1, 0, 7, ctx_), -1048);
    EXPECT_EQ(store_->teach_point_count(kSlot), 4);
    PointData aux;
    store_->copy_aux_point_data(kSlot, aux);
    EXPECT_FLOAT_EQ(aux.joints[0], 50.0f);
    EXPECT_EQ(aux.kind, kPointKindNoap);
    store_->copy_point_pose(kSlot, PointRef::kCurrent, 1, aux_pose);
    EXPECT_FLOAT_EQ(aux_pose.position[0], 500.0f);
    store_->copy_aux2_point_data(kSlot, aux);
    EXPECT_FLOAT_EQ(aux.joints[0], 30.0f);
    EXPECT_EQ(aux.interpolation, kInterpArc);

    // A point copy with an absent auxiliary node is all zero.
    PointImage image;
    store_->copy_point_data(kSlot, PointRef::kPrevious, 1, image);
    PointImage zero{};
    EXPECT_EQ(std::memcmp(&image, &zero, sizeof image), 0);
}

TEST_F(TeachStoreTest, ApproachNeedsRmrcForNoapTargets) {
    build("P");
    EXPECT_EQ(store_->approach_needs_rmrc(kSlot, 0), 0);
    ASSERT_EQ(store_->teach_insert_after(kSlot, 1, 0, 2, ctx_), 0);  // PTP arc, NOAP end point
    ASSERT_EQ(store_->make_aux_points(kSlot, 1, 0, 2, ctx_), 0);
    ASSERT_EQ(store_->make_aux_points(kSlot, 2, 0, 7, ctx_), 0);
    EXPECT_EQ(store_->approach_needs_rmrc(kSlot, 0), 0);
    EXPECT_EQ(store_->approach_needs_rmrc(kSlot, 1), 1);
    ASSERT_EQ(store_->teach_insert_after(kSlot, 1, 0, 5, ctx_), 0);
    EXPECT_EQ(store_->approach_needs_rmrc(kSlot, 0), 1);
}

TEST_F(TeachStoreTest, AnEmptyListWithAKeyInUseMakesNoKey) {
    build("PP", 3);
    ASSERT_EQ(store_->select_key(kSlot, 0), -1);  // the slot now has no points
    EXPECT_EQ(store_->teach_insert_after(kSlot, 3, 0, 1, ctx_), -1250);
    EXPECT_EQ(store_->teach_insert_after(kSlot, -4, 0, 1, ctx_), -1250);
    EXPECT_EQ(store_->teach_point_count(kSlot), 0);
    EXPECT_EQ(store_->key_count(), 1);
    EXPECT_EQ(store_->check_key_number(-1), -1);  // no key -1 exists
    EXPECT_EQ(store_->teach_insert_after(kSlot, 0, 0, 1, ctx_), 0);
    EXPECT_EQ(store_->active_key(kSlot), 1);  // key 0 takes the smallest free number
    EXPECT_EQ(store_->key_count(), 2);
}

TEST_F(TeachStoreTest, MemoryExhaustionLeavesTheListAsItWas) {
    build("PA");
    const std::vector<int> before = numbers();
    store_->fail_allocations_after(0);
    EXPECT_EQ(store_->teach_insert_after(kSlot, 1, 0, 1, ctx_), -1040);
    EXPECT_EQ(store_->set_point_comment(kSlot, "comment text"), -1040);
    store_->fail_allocations_after(1);  // the node, but not its pose
    EXPECT_EQ(store_->teach_insert_after(kSlot, 1, 0, 5, ctx_), -1040);
    EXPECT_EQ(store_->teach_point_count(kSlot), 4);
    EXPECT_EQ(numbers(), before);
    EXPECT_EQ(current_id(), 2);

    TeachStore fresh;
    fresh.fail_allocations_after(1);  // the node, but not its key
    EXPECT_EQ(fresh.teach_insert_after(kSlot, 1, 0, 1, ctx_), -1040);
    EXPECT_EQ(fresh.teach_point_count(kSlot), 0);
    EXPECT_EQ(fresh.key_count(), 0);
    fresh.fail_allocations_after(-1);
    EXPECT_EQ(fresh.teach_insert_after(kSlot, 1, 0, 1, ctx_), 0);
}

TEST_F(TeachStoreTest, CommentsAndGotoComment) {
    build("PPP");
    go_to(2);
    char text[32];
    std::memset(text, 'x', sizeof text);  // all 32 characters used: no terminator
    ASSERT_EQ(store_->set_point_comment(kSlot, text), 0);
    PointImage image;
    store_->copy_point_data(kSlot, PointRef::kCurrent, 0, image);
    EXPECT_EQ(std::memcmp(image.comment, text, 32), 0);
    go_to(3);
    ASSERT_EQ(store_->set_point_comment(kSlot, "third"), 0);

    go_to(1);
    EXPECT_EQ(store_->teach_goto_comment(kSlot, 1, text, phase_), 0);
    EXPECT_EQ(current_id(), 2);
    EXPECT_EQ(store_->teach_goto_comment(kSlot, 1, "none such", phase_), -1047);
    EXPECT_EQ(store_->teach_goto_comment(kSlot, 9, "third", phase_), -1047);
    EXPECT_EQ(current_id(), 2);

    // The comment is found in a key that is not active, which then becomes active.
    ASSERT_EQ(store_->select_key(kSlot, 0), -1);
    ASSERT_EQ(store_->teach_insert_after(kSlot, 2, 0, 1, ctx_), 0);
    EXPECT_EQ(store_->teach_goto_comment(kSlot, 1, "third", phase_), 0);
    EXPECT_EQ(store_->active_key(kSlot), 1);
    EXPECT_EQ(current_id(), 3);
}

TEST_F(TeachStoreTest, DownloadedImagesReplaceTheCreatedNode) {
    build("C");
    PointImage image{};
    image.data.kind = kPointKindPtp;
    image.data.interpolation = kInterpCircle;
    image.data.id = 44;
    std::strcpy(image.comment, "aux two");
    ASSERT_EQ(store_->load_point_image(kSlot, 2, image, nullptr), 0);
    PointImage out;
    store_->copy_point_data(kSlot, PointRef::kCurrent, 2, out);
    EXPECT_EQ(out.data.id, 44);
    EXPECT_STREQ(out.comment, "aux two");
    EXPECT_EQ(store_->load_point_image(kSlot, 3, image, nullptr), -1001);
}

TEST_F(TeachStoreTest, ReplySnapshotOfTheCurrentPoint) {
    TeachReplySnapshot snap;
    store_->snapshot_for_reply(kSlot, snap);
    EXPECT_EQ(snap.has_point, 0);
    EXPECT_EQ(snap.key_number, 0);

    build("P0N");
    JumpRecord rec{};
    rec.number = 6;
    rec.conditions[2].target_id = 33;
    ASSERT_EQ(store_->put_jump_record(kSlot, 0, rec), 0);
    ASSERT_EQ(store_->set_point_attribute(kSlot, 312, 6, 0.0f, 0, 0, prm_), 0);
    ASSERT_EQ(store_->set_point_comment(kSlot, "noap"), 0);
    store_->snapshot_for_reply(kSlot, snap);
    EXPECT_EQ(snap.key_number, 1);
    EXPECT_EQ(snap.key_count, 1);
    EXPECT_EQ(snap.point_count, 3);
    EXPECT_EQ(snap.current_number, 2);
    EXPECT_EQ(snap.last_number, 2);
    EXPECT_EQ(snap.jump_count, 1);
    EXPECT_EQ(snap.has_point, 1);
    EXPECT_EQ(snap.kind, kPointKindNoap);
    EXPECT_EQ(snap.image.data.id, 3);
    EXPECT_STREQ(snap.image.comment, "noap");
    EXPECT_FLOAT_EQ(snap.pose.position[0], 30.0f);
    EXPECT_EQ(snap.jump.number, 6);
    EXPECT_EQ(snap.jump.conditions[2].target_id, 33);

    go_to(1);  // no JUMP number: the zero record
    store_->snapshot_for_reply(kSlot, snap);
    EXPECT_EQ(snap.jump.number, 0);
    EXPECT_EQ(snap.current_number, 1);
}

// The reply task reads between the teaching task's edits (both run on the arm's executor, one
// handler at a time): every snapshot must show a point that is consistent in itself (its joints
// were taught together, and its ID names the same round) and a count that agrees with it.
TEST(TeachStoreSnapshots, EverySnapshotBetweenEditsShowsAConsistentPoint) {
    TeachStore store;
    Prm prm = default_prm();
    TeachArmContext ctx;
    ctx.prm = &prm;
    ctx.work_sphere_radius_mm = 1000.0f;
    int32_t arc_end = 0, at_point = 0;
    ArcPhase phase{arc_end, at_point};
    constexpr int kRounds = 3000;
    int bad = 0;
    int reads = 0;
    int with_point = 0;

    auto read = [&] {
        TeachReplySnapshot snap;
        store.snapshot_for_reply(0, snap);
        const PointData& d = snap.image.data;
        // All joints were taught in one fill; the ID follows in a second call.
        for (float j : d.joints)
            if (j != d.joints[0]) ++bad;
        if (snap.has_point != 0 && d.id != 0 && d.joints[0] != static_cast<float>(d.id)) ++bad;
        if (snap.point_count < 0 || (snap.has_point == 0) != (snap.point_count == 0)) ++bad;
        if (snap.has_point != 0) ++with_point;
        ++reads;
    };

    for (int i = 1; i <= kRounds; ++i) {
        for (float& j : ctx.joints_rad) j = static_cast<float>(i);
        const int type = i % 3 == 0 ? 2 : i % 3 == 1 ? 0 : 5;
        if (store.teach_insert_after(0, 1, 0, type, ctx) == 0) {
            read();
            store.set_point_attribute(0, 504, i, 0.0f, 0, 0, prm);
            read();
            if (type == 2) {
                store.make_aux_points(0, 1, 0, 2, ctx);
                read();
                store.make_aux_points(0, 2, 0, 2, ctx);
                read();
            }
        }
        if (i % 4 == 0) store.delete_step(0);
        read();
        if (i % 7 == 0) store.teach_go_head(0, phase);
        read();
        if (i % 11 == 0) store.delete_next_step(0);
        read();
        if (i % 13 == 0) store.renumber_points(0);
        read();
        if (i % 97 == 0) store.delete_key(0, 1);
        read();
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GE(reads, 5 * kRounds);
    EXPECT_GT(with_point, 0);
}

}  // namespace
}  // namespace zr70
