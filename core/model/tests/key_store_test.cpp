// Keys and JUMP records of the teaching-data store: creation, selection, renaming and deletion of
// keys, the JUMP record operations with their result codes, and the allocation trace lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/teach_store.hpp"

namespace zr70 {
namespace {

class KeyStoreTest : public ::testing::Test {
  protected:
    KeyStoreTest() {
        prm_.entry(kPrmTipSpeedLimit) = 500.0f;
        prm_.entry(kPrmTipSpeed) = 100.0f;
        ctx_.prm = &prm_;
        ctx_.work_sphere_radius_mm = 1000.0f;
    }

    // Makes key k in `slot` with one line point per ID given, and leaves it active.
    void make_key(int slot, int32_t k, std::initializer_list<int32_t> ids) {
        store_.select_key(slot, 0);
        for (int32_t id : ids) {
            ASSERT_EQ(store_.teach_insert_after(slot, k, 0, 1, ctx_), 0);
            ASSERT_EQ(store_.set_point_attribute(slot, 504, id, 0.0f, 0, 0, prm_), 0);
        }
        ASSERT_EQ(store_.active_key(slot), k);
    }

    static JumpRecord record(int32_t number, int32_t marker) {
        JumpRecord rec{};
        rec.number = number;
        rec.conditions[0].flags = 0x01010100;
        rec.conditions[0].target_id = marker;
        return rec;
    }

    TeachStore store_;
    Prm prm_{};
    TeachArmContext ctx_;
};

TEST_F(KeyStoreTest, KeyNumbersAndIndices) {
    EXPECT_EQ(store_.check_key_number(0), 1);  // no keys at all
    EXPECT_EQ(store_.check_key_number(5), 5);
    make_key(0, 1, {10});
    make_key(0, 2, {20});
    make_key(0, 4, {40});
    EXPECT_EQ(store_.check_key_number(0), 3);
    EXPECT_EQ(store_.check_key_number(2), -1);
    EXPECT_EQ(store_.check_key_number(3), 3);
    EXPECT_EQ(store_.key_count(), 3);
    // Counted from the oldest key.
    EXPECT_EQ(store_.key_at_index(0, 0), 1);
    EXPECT_EQ(store_.key_at_index(0, 2), 4);
    EXPECT_EQ(store_.key_at_index(0, 3), -1249);
    EXPECT_EQ(store_.key_at_index(0, -1), -1249);
}

TEST_F(KeyStoreTest, SelectingAKeyLoadsItsList) {
    make_key(0, 1, {10, 11});
    make_key(0, 2, {20});
    EXPECT_EQ(store_.teach_point_count(0), 1);
    EXPECT_EQ(store_.select_key(0, 1), 0);
    EXPECT_EQ(store_.teach_point_count(0), 2);
    PointImage image;
    store_.copy_point_data(0, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.id, 11);  // the key kept its current point
    EXPECT_EQ(store_.select_key(0, 9), -1);
    EXPECT_EQ(store_.active_key(0), 1);  // the slot keeps its list
    EXPECT_EQ(store_.teach_point_count(0), 2);
    // Key 0 leaves the slot without points.
    EXPECT_EQ(store_.select_key(0, 0), -1);
    EXPECT_EQ(store_.active_key(0), 0);
    EXPECT_EQ(store_.teach_point_count(0), 0);
}

TEST_F(KeyStoreTest, RenamingKeys) {
    EXPECT_EQ(store_.renumber_key(0, 3), -1250);  // no active key
    make_key(0, 1, {10});
    make_key(0, 2, {20});
    EXPECT_EQ(store_.renumber_key(0, -1), -1101);
    EXPECT_EQ(store_.renumber_key(0, 0), -1103);
    EXPECT_EQ(store_.renumber_key(0, 2), 0);      // already its number
    EXPECT_EQ(store_.renumber_key(0, 1), -1250);  // in use by another key
    // Slot 1 has the same key active: the rename holds for both.
    ASSERT_EQ(store_.select_key(1, 2), 0);
    EXPECT_EQ(store_.renumber_key(0, 7), 0);
    EXPECT_EQ(store_.active_key(0), 7);
    EXPECT_EQ(store_.active_key(1), 7);
    EXPECT_EQ(store_.check_key_number(2), 2);
    EXPECT_EQ(store_.key_at_index(0, 1), 7);
}

TEST_F(KeyStoreTest, DeletingKeys) {
    make_key(0, 1, {10, 11});
    make_key(0, 2, {20});
    // Deleting another key keeps the active one.
    EXPECT_EQ(store_.delete_key(0, 1), 0);
    EXPECT_EQ(store_.key_count(), 1);
    EXPECT_EQ(store_.active_key(0), 2);
    EXPECT_EQ(store_.teach_point_count(0), 1);
    // Deleting the active key leaves the slot without one.
    EXPECT_EQ(store_.delete_key(0, 2), 0);
    EXPECT_EQ(store_.key_count(), 0);
    EXPECT_EQ(store_.active_key(0), 0);
    EXPECT_EQ(store_.teach_point_count(0), 0);
    EXPECT_EQ(store_.delete_key(0, 5), 0);  // no such key: nothing
    store_.remove_key(5);
}

TEST_F(KeyStoreTest, JumpRecordsCreateReadChangeDelete) {
    JumpRecord out;
    EXPECT_EQ(store_.put_jump_record(0, 0, record(1, 1)), -1046);  // no keys
    make_key(0, 1, {10, 11});
    EXPECT_EQ(store_.put_jump_record(0, 0, record(0, 1)), -1255);
    EXPECT_EQ(store_.put_jump_record(0, 8, record(1, 1)), -1250);
    ASSERT_EQ(store_.put_jump_record(0, 0, record(3, 30)), 0);
    ASSERT_EQ(store_.put_jump_record(0, 1, record(5, 50)), 0);
    ASSERT_EQ(store_.put_jump_record(0, 0, record(3, 31)), 0);  // same number: replaced
    EXPECT_EQ(store_.count_jump_records(0), 2);

    EXPECT_EQ(store_.find_jump_record(0, 0, 3, out), 0);
    EXPECT_EQ(out.conditions[0].target_id, 31);
    EXPECT_EQ(store_.find_jump_record(0, 1, 4, out), -1254);
    EXPECT_EQ(store_.find_jump_record(0, 6, 3, out), -1254);
    EXPECT_EQ(store_.find_jump_record(0, 0, 0, out), -1251);

    // Index 0 is the newest record.
    EXPECT_EQ(store_.get_jump_record_at(0, 0, 0, out), 0);
    EXPECT_EQ(out.number, 5);
    EXPECT_EQ(store_.get_jump_record_at(0, 1, 1, out), 0);
    EXPECT_EQ(out.number, 3);
    EXPECT_EQ(store_.get_jump_record_at(0, 1, 2, out), -1252);
    EXPECT_EQ(store_.get_jump_record_at(0, 1, -1, out), -1252);
    EXPECT_EQ(store_.get_jump_record_at(0, 4, 0, out), -1250);

    store_.copy_jump_record(0, 0, 9, out);
    JumpRecord zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);

    EXPECT_EQ(store_.delete_jump_record(0, 0, 42), 0);  // a number the key lacks: no change
    EXPECT_EQ(store_.count_jump_records(0), 2);
    EXPECT_EQ(store_.delete_jump_record(0, -1, 3), -1101);
    EXPECT_EQ(store_.delete_jump_record(0, 9, 3), -1250);
    EXPECT_EQ(store_.delete_jump_record(0, 1, 3), 0);
    EXPECT_EQ(store_.delete_jump_record(0, 0, 5), 0);
    EXPECT_EQ(store_.count_jump_records(0), 0);
    EXPECT_EQ(store_.delete_jump_record(0, 0, 5), -1251);  // the key has no records
}

TEST_F(KeyStoreTest, JumpRecordsNeedAnActiveKeyForKeyZero) {
    make_key(0, 1, {10});
    store_.select_key(0, 0);
    JumpRecord out;
    EXPECT_EQ(store_.put_jump_record(0, 0, record(1, 1)), -1101);
    EXPECT_EQ(store_.delete_jump_record(0, 0, 1), -1101);
    EXPECT_EQ(store_.find_jump_record(0, 0, 1, out), -1101);
    EXPECT_EQ(store_.count_jump_records(0), 0);
    // A key that is not active is still reachable by its number.
    EXPECT_EQ(store_.put_jump_record(0, 1, record(2, 20)), 0);
    EXPECT_EQ(store_.find_jump_record(0, 1, 2, out), 0);
}

TEST_F(KeyStoreTest, RecordIndexIsBoundedByTheKeyAskedFor) {
    make_key(0, 2, {20});
    ASSERT_EQ(store_.put_jump_record(0, 0, record(1, 1)), 0);
    ASSERT_EQ(store_.put_jump_record(0, 0, record(2, 2)), 0);
    make_key(0, 1, {10});  // active, without records
    JumpRecord out;
    EXPECT_EQ(store_.count_jump_records(0), 0);
    EXPECT_EQ(store_.get_jump_record_at(0, 2, 1, out), 0);
    EXPECT_EQ(out.number, 1);
    EXPECT_EQ(store_.get_jump_record_at(0, 0, 0, out), -1252);
}

TEST_F(KeyStoreTest, PointsByIdAndTheirJumpRecords) {
    make_key(0, 1, {10, 11});
    ASSERT_EQ(store_.put_jump_record(0, 0, record(4, 40)), 0);
    ASSERT_EQ(store_.set_point_attribute(0, 312, 4, 0.0f, 0, 0, prm_), 0);  // on point 11
    ASSERT_EQ(store_.teach_insert_after(0, 1, 0, 1, ctx_), 0);
    ASSERT_EQ(store_.set_point_attribute(0, 504, 12, 0.0f, 0, 0, prm_), 0);
    ASSERT_EQ(store_.set_point_attribute(0, 312, 9, 0.0f, 0, 0, prm_), 0);  // names no record
    make_key(0, 2, {20});

    struct Case {
        int32_t key, id, result, number;
    };
    const Case cases[] = {
        {1, 11, 0, 4},     {1, 10, -1251, 0}, {1, 12, -1254, 0}, {1, 13, -1253, 0},
        {3, 11, -1253, 0}, {0, 11, -1256, 0}, {1, 0, -1255, 0},
    };
    for (const Case& c : cases) {
        JumpRecord out;
        EXPECT_EQ(store_.find_key_point(0, c.key, c.id, out), c.result) << c.key << "/" << c.id;
        EXPECT_EQ(out.number, c.number) << c.key << "/" << c.id;
    }

    JumpTarget target;
    EXPECT_EQ(store_.find_point_by_id(1, 11, target), 0);
    EXPECT_EQ(target.key, 1);
    EXPECT_EQ(store_.find_point_by_id(1, 99, target), -1250);
    EXPECT_EQ(store_.find_point_by_id(5, 11, target), -1101);
}

TEST_F(KeyStoreTest, JumpTargetIsOnlyTakenWhileItsPointExists) {
    make_key(0, 1, {10, 11, 12});
    make_key(0, 2, {20});
    JumpTarget target;
    ASSERT_EQ(store_.find_point_by_id(1, 11, target), 0);
    ASSERT_EQ(store_.select_jump_target(0, target), 0);
    PointImage image;
    store_.copy_point_data(0, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.id, 11);
    // Delete the target point; a later jump selects the key but not the freed point.
    ASSERT_EQ(store_.delete_step(0), 0);
    ASSERT_EQ(store_.select_key(0, 2), 0);
    ASSERT_EQ(store_.select_jump_target(0, target), 0);
    store_.copy_point_data(0, PointRef::kCurrent, 0, image);
    EXPECT_EQ(image.data.id, 10);
}

TEST_F(KeyStoreTest, AllocationsArePrintedWithTheLiveCount) {
    testing::internal::CaptureStdout();
    {
        TeachStore store;
        store.teach_insert_after(0, 1, 0, 1, ctx_);
        store.select_key(0, 0);
        store.teach_insert_after(0, 2, 0, 1, ctx_);
        store.put_jump_record(0, 0, record(1, 1));
        store.put_jump_record(0, 0, record(2, 1));
        store.put_jump_record(0, 0, record(2, 2));  // replaced: no allocation
        store.delete_jump_record(0, 0, 1);
        store.delete_key(0, 2);
        store.delete_key(0, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "aloclist:1\naloclist:2\nalocjump:1\nalocjump:2\nfreejump:1\n"
              "freejump:0\nfreelist:1\nfreelist:0\n");
}

}  // namespace
}  // namespace zr70
