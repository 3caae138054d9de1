// The teaching-data task on explicit requests: downloads and uploads point by point, the
// replacement of a key that exists, the host copies of points and JUMP records, deletions of
// steps and keys, the saved postures, the chunked text download and the cap of CP recording.
#include "core/procedures/requests/command_task.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/procedures/requests/teaching_requests.hpp"
#include "core/procedures/services/tests/teach_task_fixture.hpp"
#include "core/procedures/supervision/point_generation.hpp"

namespace zr70 {
namespace {

// One taught point in the two parts a transfer keeps apart: download() puts the image in the
// slot's block and the pose in the command block, and upload() fills the same pair from the slot's
// upload image and the reply. Both ends can therefore be compared part by part.
struct Sent {
    PointImage image{};
    PointPose pose{};
};

// Nearly every number is derived from id, so a field or a node that ends up in the wrong place
// shows in a comparison. Id 3 gives speed 13, profile 3, dwell 9, output word 0x103, tolerances
// 0x00030004, startup 5 and shutdown 7. The point number is not set here; a test that compares it
// must fill it in, as mixed_key() does.
Sent make_point(int32_t interpolation, int32_t kind, int32_t id, const char* comment = "") {
    Sent p;
    PointData& d = p.image.data;
    for (int j = 0; j < kAxisCount; ++j) d.joints[j] = 0.01f * static_cast<float>(id * 10 + j);
    d.speed = 10.0f + static_cast<float>(id);
    d.second_speed = 0.1f * static_cast<float>(id);
    d.kind = kind;
    d.interpolation = interpolation;
    d.profile = id % 4;
    d.dwell_10ms = id * 3;
    d.id = id;
    d.output_word = 0x100 + id;
    d.tolerances = (id << 16) | (id + 1);
    d.jump_number = 0;
    d.startup_time = id + 2;
    d.shutdown_time = id + 4;
    // The length is bounded by the field, so a comment that fills it is stored without a
    // terminating zero; after a shorter one the zeros from the initialisation remain. Comparisons
    // of this field need a length, not a plain string compare.
    std::memcpy(p.image.comment, comment, strnlen(comment, kCommentSize));
    // Points of other kinds keep an all-zero pose. For a NOAP point with id 3 the position is 300,
    // 301, 302, which lets a test tell from the pose alone which point it was given.
    if (kind == kPointKindNoap) {
        for (int i = 0; i < 3; ++i)
            p.pose.position[i] = 100.0f * static_cast<float>(id) + static_cast<float>(i);
        // Indices 0, 4 and 8 are the diagonal of the 3 by 3 matrix, so the rotation is the
        // identity.
        for (int i = 0; i < 9; ++i) p.pose.rotation[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    }
    return p;
}

// Drives the handler by filling the blocks and calling command_task_message directly, so the error
// word and the reply can be read as soon as the call returns. The first argument is the sender: 2
// with the transfer codes 40 and 41, 8 with the teaching codes.
class CommandTask : public testing::TeachTaskFixture {
  protected:
    // Sends one point with code 40. Arguments, pose and image must all be in place before the
    // message, because the handler takes them from there during the call. The error word is not
    // cleared here, so a good point after a failed one gives 0 only because the handler resets it.
    int32_t download(int32_t phase, int32_t key, const Sent& p) {
        cmd().cmd_arg0 = phase;
        cmd().cmd_arg1 = key;
        cmd().cmd_point_pose = p.pose;
        slot_of(0).block.download_point = p.image;
        command_task_message(2, slot_of(0), 40);
        return get_arm_error(slot_of(0));
    }
    // A whole key as the library sends it: 'S', 'C' ... 'C', 'E' ('E' alone for one point).
    int32_t download_key(int32_t key, const std::vector<Sent>& points) {
        for (size_t i = 0; i < points.size(); ++i) {
            // The test for the last point comes first, which is what makes a single point an end
            // phase although its index is also 0.
            const int32_t phase =
                i + 1 == points.size() ? kPhaseEnd : (i == 0 ? kPhaseStart : kPhaseContinue);
            // The first error stops the sending, so the points after it never reach the task and
            // the caller gets that point's error.
            if (int32_t r = download(phase, key, points[i]); r != 0) return r;
        }
        return 0;
    }
    struct Upload {
        int32_t result, phase, index, count;
        Sent point;
    };
    // Each call asks for one point with code 41, and the task keeps the position between calls.
    // Phase, index and count come from header words 7 to 9. After an error only the result should
    // be relied on.
    Upload upload() {
        command_task_message(2, slot_of(0), 41);
        Upload u{get_arm_error(slot_of(0)),
                 slot_of(0).block.header[7],
                 slot_of(0).block.header[8],
                 slot_of(0).block.header[9],
                 {}};
        u.point.image = slot_of(0).upload_image;
        u.point.pose = rep().rep_point_pose;
        return u;
    }
    // Collects points up to and including the end phase. A failed upload is kept as the last
    // element so the caller can see its result, and the limit of 100 stops the loop if an end
    // phase never comes.
    std::vector<Upload> upload_all() {
        std::vector<Upload> out;
        for (int i = 0; i < 100; ++i) {
            out.push_back(upload());
            if (out.back().result != 0 || out.back().phase == kPhaseEnd) break;
        }
        return out;
    }
    // Runs one teaching code and returns its error. The word is cleared first so that an earlier
    // failure cannot be taken for this one's. Codes differ in where they look: 76, 210 and 211 are
    // given their operand in value, 37 and 216 in the command arguments.
    int32_t teach(int code, int32_t value = 0, int32_t a0 = 0, int32_t a1 = 0) {
        clear_arm_error(slot_of(0));
        slot_of(0).block.param_value = value;
        cmd().cmd_arg0 = a0;
        cmd().cmd_arg1 = a1;
        command_task_message(8, slot_of(0), code);
        return get_arm_error(slot_of(0));
    }
};

// A key of every kind of point: each-axis, NOAP line, arc with its auxiliary points, NOAP circle
// with its auxiliary points, an output point and a last each-axis point. The expected numbers are
// those renumbering gives: 1, 2, 3 (4, 5), 6 (7, 8), 9, 9.
std::vector<Sent> mixed_key() {
    std::vector<Sent> p = {
        make_point(kInterpEach, kPointKindPtp, 1, "first"),
        make_point(kInterpLine, kPointKindNoap, 2, "line"),
        make_point(kInterpArc, kPointKindPtp, 3, "arc"),
        make_point(kInterpArc, kPointKindPtp, 4),
        make_point(kInterpArc, kPointKindPtp, 5),
        make_point(kInterpCircle, kPointKindNoap, 6, "circle"),
        make_point(kInterpCircle, kPointKindNoap, 7),
        make_point(kInterpCircle, kPointKindNoap, 8),
        make_point(kInterpOutput, kPointKindOutput, 9, "outputs"),
        make_point(kInterpEach, kPointKindPtp, 10, "last with a full thirty-two chars"),
    };
    // The round trip compares whole PointData records, so the points must be sent with the numbers
    // they are expected to come back with. The output point and the point after it share number 9.
    const int32_t numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9};
    for (size_t i = 0; i < p.size(); ++i) p[i].image.data.number = numbers[i];
    return p;
}

TEST_F(CommandTask, DownloadThenUploadReturnsIdenticalImages) {
    const std::vector<Sent> sent = mixed_key();
    ASSERT_EQ(download_key(7, sent), 0);
    EXPECT_EQ(arm().teach.active_key(0), 7);
    // Auxiliary points count too: the key has six main points and two auxiliary points each for
    // the arc and the circle, which makes ten.
    EXPECT_EQ(arm().teach.teach_point_count(0), static_cast<int32_t>(sent.size()));

    const std::vector<Upload> got = upload_all();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(got[i].result, 0);
        EXPECT_EQ(got[i].phase, i + 1 == got.size() ? kPhaseEnd : (i == 0 ? kPhaseStart : kPhaseContinue));
        EXPECT_EQ(got[i].index, static_cast<int32_t>(i + 1));
        EXPECT_EQ(got[i].count, static_cast<int32_t>(sent.size()));
        EXPECT_EQ(std::memcmp(&got[i].point.image.data, &sent[i].image.data, sizeof(PointData)), 0);
        // Auxiliary points carry their main point's comment.
        size_t main = i;
        while (main > 0 && sent[main].image.comment[0] == '\0') --main;
        // A point sent without a comment is matched with the nearest earlier one that has one:
        // from index 4 the search steps over 3 and stops at 2, "arc"; from index 7 it stops at 5,
        // "circle". Index 0 has a comment, so the search ends there at the latest.
        EXPECT_EQ(std::memcmp(got[i].point.image.comment, sent[main].image.comment, kCommentSize), 0);
        if (sent[i].image.data.kind == kPointKindNoap) {
            EXPECT_EQ(std::memcmp(&got[i].point.pose, &sent[i].pose, sizeof(PointPose)), 0);
        }
    }
    // A second upload starts again at the head.
    EXPECT_EQ(upload().phase, kPhaseStart);
}

TEST_F(CommandTask, CircleBecomesOneMainNodeWithTwoAuxiliaryNodes) {
    const std::vector<Sent> circle = {make_point(kInterpCircle, kPointKindPtp, 1),
                                      make_point(kInterpCircle, kPointKindPtp, 2),
                                      make_point(kInterpCircle, kPointKindPtp, 3)};
    ASSERT_EQ(download_key(1, circle), 0);
    TeachNodeCopy node;
    // The store groups the three points into one node: entry 0 is the main point, entries 1 and 2
    // are the auxiliary points. That is why has_next is 0 here although three points were sent,
    // and why the upload must flatten the node into three images again.
    ASSERT_EQ(arm().teach.copy_current_node(0, node), 0);
    EXPECT_EQ(node.node[1].present, 1);
    EXPECT_EQ(node.node[2].present, 1);
    EXPECT_EQ(node.has_next, 0);
    EXPECT_EQ(node.node[2].data.id, 3);

    const std::vector<Upload> got = upload_all();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].point.image.data.id, 1);
    EXPECT_EQ(got[1].point.image.data.id, 2);
    EXPECT_EQ(got[2].point.image.data.id, 3);
    EXPECT_EQ(got[2].phase, kPhaseEnd);
}

// Key 0 asks the store to choose the number. The first download gets 1, and since 1 is then taken
// the second gets 2; neither replaces the other, so two keys are stored.
TEST_F(CommandTask, SinglePointDownloadIsItsOwnEndPhaseAndKeyZeroTakesAFreeNumber) {
    ASSERT_EQ(download_key(0, {make_point(kInterpEach, kPointKindPtp, 1)}), 0);
    EXPECT_EQ(arm().teach.active_key(0), 1);
    ASSERT_EQ(download_key(0, {make_point(kInterpEach, kPointKindPtp, 2)}), 0);
    EXPECT_EQ(arm().teach.active_key(0), 2);
    EXPECT_EQ(arm().teach.key_count(), 2);
    EXPECT_EQ(arm().download.key_word, 0);
}

// Every test starts with key 5 holding points 1 and 2 and one JUMP record, and key 9 holding point
// 50. Key 9 is downloaded last and is therefore active, so the tests replace a key that is not the
// active one.
class KeyReplacement : public CommandTask {
  protected:
    void SetUp() override {
        CommandTask::SetUp();
        ASSERT_EQ(download_key(5, {make_point(kInterpEach, kPointKindPtp, 1),
                                   make_point(kInterpEach, kPointKindPtp, 2)}),
                  0);
        JumpRecord record{};
        record.number = 3;
        ASSERT_EQ(arm().teach.put_jump_record(0, 5, record), 0);
        ASSERT_EQ(download_key(9, {make_point(kInterpEach, kPointKindPtp, 50)}), 0);
    }
    // Lists the ids of a key's main points; auxiliary points are not listed. It selects the key to
    // walk it, so the active key changes: check the active key before calling this, and select the
    // old one again if later checks need it. A key that cannot be selected gives an empty list.
    std::vector<int32_t> ids_of_key(int32_t key) {
        std::vector<int32_t> ids;
        if (arm().teach.select_key(0, key) != 0) return ids;
        // The walk has to start from the head, whatever position the key was left at, or the first
        // ids would be missing from the list.
        arm().teach.teach_go_head(0, ArcPhase{state().at_arc_end, state().at_point});
        for (int i = 0; i < 50; ++i) {
            TeachNodeCopy n;
            if (arm().teach.copy_current_node(0, n) != 0) break;
            ids.push_back(n.node[0].data.id);
            if (n.has_next == 0) break;
            arm().teach.teach_next(0, ArcPhase{state().at_arc_end, state().at_point});
        }
        return ids;
    }
    const std::vector<Sent> fresh_ = {make_point(kInterpEach, kPointKindPtp, 11),
                                      make_point(kInterpLine, kPointKindPtp, 12),
                                      make_point(kInterpEach, kPointKindPtp, 13)};
};

TEST_F(KeyReplacement, ACompleteDownloadReplacesTheKeyAndItsJumpRecords) {
    ASSERT_EQ(download_key(5, fresh_), 0);
    EXPECT_EQ(arm().teach.active_key(0), 5);
    // Still two keys: the new list takes the place of the old key 5 instead of standing beside it,
    // and the old JUMP record goes with the old points.
    EXPECT_EQ(arm().teach.key_count(), 2);
    EXPECT_EQ(arm().teach.count_jump_records(0), 0);
    EXPECT_EQ(ids_of_key(5), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(ids_of_key(9), (std::vector<int32_t>{50}));
}

TEST_F(KeyReplacement, AnInterruptedDownloadLosesNothing) {
    ASSERT_EQ(download(kPhaseStart, 5, fresh_[0]), 0);
    ASSERT_EQ(download(kPhaseContinue, 5, fresh_[1]), 0);
    // The transfer stops here. The old key keeps its points and its JUMP record.
    EXPECT_EQ(ids_of_key(5), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(arm().teach.count_jump_records(0), 1);

    // The next download starts over and leaves no trace of the unfinished one.
    ASSERT_EQ(download_key(5, fresh_), 0);
    EXPECT_EQ(arm().teach.key_count(), 2);
    // Three ids and not 11, 12, 11, 12, 13: the new start phase drops the two points that were
    // still pending from the broken transfer.
    EXPECT_EQ(ids_of_key(5), (std::vector<int32_t>{11, 12, 13}));
}

// What a client and the reply area see of the keys: the list in key order, the active key and
// its point count.
struct KeyView {
    std::vector<int32_t> keys;
    int32_t active = 0;
    int32_t points = 0;
    // Compares all three members, the order of the keys included, so one check covers the list,
    // the active key and its point count.
    bool operator==(const KeyView&) const = default;
};
// Reads the keys through the reply snapshot and by position, counted from 0. Unlike ids_of_key()
// it selects nothing itself, so it can be called between the points of a transfer without moving
// the active key.
KeyView key_view(TeachStore& store) {
    KeyView v;
    TeachReplySnapshot snap;
    store.snapshot_for_reply(0, snap);
    for (int32_t n = 0; n < snap.key_count; ++n) v.keys.push_back(store.key_at_index(0, n));
    v.active = snap.key_number;
    v.points = snap.point_count;
    return v;
}
// Lets a failed comparison print the keys in words. It has to stay in the namespace of KeyView,
// because the test library finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const KeyView& v) {
    os << "keys";
    for (int32_t k : v.keys) os << " " << k;
    return os << ", active " << v.active << " with " << v.points << " points";
}

// A download cut after any of its points, of a key that exists and of a new one, leaves the keys
// as they were: listed, active and with their points. Only its last point makes the new list the
// key, listed and active.
TEST_F(KeyReplacement, ADownloadCutAfterAnyPointLeavesTheKeysAsTheyWere) {
    const KeyView before = key_view(arm().teach);
    ASSERT_EQ(before, (KeyView{{5, 9}, 9, 1}));
    std::vector<Sent> points;
    for (int id = 20; id < 26; ++id) points.push_back(make_point(kInterpEach, kPointKindPtp, id));
    for (int32_t key : {5, 7}) {
        // With six points the cut runs from 1 to 5, so the end phase is never sent. Key 5 covers a
        // transfer over an existing key, key 7 one that would create a key.
        for (size_t cut = 1; cut < points.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << "key " << key << " cut after " << cut);
            for (size_t i = 0; i < cut; ++i)
                ASSERT_EQ(download(i == 0 ? kPhaseStart : kPhaseContinue, key, points[i]), 0);
            EXPECT_EQ(key_view(arm().teach), before);
            // The client that gave up ends its transfers: nothing more changes.
            ASSERT_EQ(download(kPhaseEndTransfers, 0, points[0]), 0);
            EXPECT_EQ(key_view(arm().teach), before);
            // Ending the transfers must also discard the pending points; otherwise the next round
            // would begin with some left over from this one.
            EXPECT_EQ(arm().teach.download_count(0), 0);
        }
    }
    ASSERT_EQ(download_key(7, points), 0);
    // The list follows the order in which downloads were completed, not the key numbers: the new
    // key 7 goes to the end.
    EXPECT_EQ(key_view(arm().teach), (KeyView{{5, 9, 7}, 7, 6}));
    ASSERT_EQ(download_key(5, points), 0);
    // Replacing key 5 moves it from the front to the end, since the finished list enters as the
    // newest key.
    EXPECT_EQ(key_view(arm().teach), (KeyView{{9, 7, 5}, 5, 6}));
    EXPECT_EQ(ids_of_key(5), (std::vector<int32_t>{20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(ids_of_key(9), (std::vector<int32_t>{50}));
}

TEST_F(KeyReplacement, AnEndPhaseAfterAnInterruptionFinishesTheDownload) {
    ASSERT_EQ(download(kPhaseStart, 5, fresh_[0]), 0);
    ASSERT_EQ(download(kPhaseContinue, 5, fresh_[1]), 0);
    // Pending points have no time limit here: an end phase for the same key joins them, giving
    // three points. With nothing pending, the same phase would make a key of one point.
    ASSERT_EQ(download(kPhaseEnd, 5, fresh_[2]), 0);
    EXPECT_EQ(arm().teach.key_count(), 2);
    EXPECT_EQ(ids_of_key(5), (std::vector<int32_t>{11, 12, 13}));
}

TEST_F(KeyReplacement, ALastPointThatFailsKeepsTheOldKey) {
    // Memory for no node (the last point fails), and for the point but not the key's node.
    for (int32_t budget : {0, 1}) {
        SCOPED_TRACE(budget);
        ASSERT_EQ(download(kPhaseStart, 5, fresh_[0]), 0);
        // The limit is set after the start phase, so the first point gets its memory and only the
        // end phase can run out.
        arm().teach.fail_allocations_after(budget);
        EXPECT_EQ(download(kPhaseEnd, 5, fresh_[2]), kErrNoMemory);
        arm().teach.fail_allocations_after(-1);
        // This must be checked before ids_of_key(5), which makes key 5 the active one.
        EXPECT_EQ(arm().teach.active_key(0), 9) << "the active key is the one before the download";
        EXPECT_EQ(arm().teach.key_count(), 2);
        EXPECT_EQ(arm().teach.download_count(0), 0);
        EXPECT_EQ(ids_of_key(5), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(arm().teach.count_jump_records(0), 1);
        // Makes key 9 active again, because the next budget's round expects it to be the active
        // key before its download.
        arm().teach.select_key(0, 9);
    }
}

TEST_F(CommandTask, UploadOfAnEmptySlotAnswersNoData) {
    EXPECT_EQ(upload().result, kErrNoPlaybackData);
    // Other codes from the dispatch task clear the error and do nothing.
    command_task_message(2, slot_of(0), 39);
    EXPECT_EQ(get_arm_error(slot_of(0)), 0);
}

TEST_F(CommandTask, HostCopiesOfTheCurrentPoint) {
    Sent arc = make_point(kInterpArc, kPointKindPtp, 1, "arc");
    // The jump number links the point to the record with number 4 stored below, which is how code
    // 76 can put that record in the reply along with the point.
    arc.image.data.jump_number = 4;
    ASSERT_EQ(download_key(
                  2, {arc, make_point(kInterpArc, kPointKindPtp, 2, "first aux"),
                      make_point(kInterpArc, kPointKindNoap, 3), make_point(kInterpLine, kPointKindNoap, 4)}),
              0);
    JumpRecord record{};
    record.number = 4;
    record.conditions[0].target_id = 77;
    ASSERT_EQ(arm().teach.put_jump_record(0, 2, record), 0);

    // The value chooses within the current node: 1 is the main point, 2 and 3 are its auxiliary
    // points, and 4 is out of range. The download has left the arc at the head as the current
    // node.
    EXPECT_EQ(teach(76, 2), 0);
    EXPECT_EQ(rep().rep_point.data.id, 2);
    EXPECT_STREQ(rep().rep_point.comment, "first aux");  // the auxiliary point's own comment
    EXPECT_EQ(teach(76, 3), 0);
    EXPECT_EQ(rep().rep_point.data.id, 3);
    EXPECT_STREQ(rep().rep_point.comment, "");
    EXPECT_FLOAT_EQ(rep().rep_point_pose.position[0], 300.0f);
    EXPECT_EQ(teach(76, 1), 0);
    EXPECT_EQ(rep().rep_point.data.id, 1);
    EXPECT_STREQ(rep().rep_point.comment, "arc");
    EXPECT_EQ(rep().rep_jump.conditions[0].target_id, 77);
    EXPECT_EQ(teach(76, 4), kErrCommandInvalid);

    EXPECT_EQ(teach(35), 0);  // the tail: a NOAP line
    // A line has no auxiliary points, so value 2 is refused here although it was accepted on the
    // arc.
    EXPECT_EQ(teach(76, 2), kErrCommandInvalid);
    EXPECT_EQ(teach(42), 0);
    EXPECT_EQ(rep().rep_point.data.id, 4);
    EXPECT_FLOAT_EQ(rep().rep_point_pose.position[0], 400.0f);
}

TEST_F(CommandTask, JumpQueryByPointId) {
    Sent a = make_point(kInterpEach, kPointKindPtp, 1);
    a.image.data.jump_number = 6;
    Sent b = make_point(kInterpEach, kPointKindPtp, 2);
    ASSERT_EQ(download_key(3, {a, b}), 0);

    // Two answers are told apart: the request's own result, and the first word of the record in
    // the reply. When the point exists but has no usable record, the request succeeds and that
    // first word carries the error code instead of a record number.
    struct Case {
        int32_t key, id, result, first_word;
    };
    const Case cases[] = {
        {3, 1, 0, kErrJumpMissing},  // a number that names no record
        {3, 2, 0, kErrNoJumpData},   // a point without a JUMP number
        {3, 9, kErrIdNoJump, -1},    // no such point: rep_jump untouched
        {0, 1, kErrJumpKeyParam, -1}, {3, 0, kErrJumpParam, -1},
    };
    for (const Case& c : cases) {
        // Presets a value that no answer uses, so that a refused request can be seen to have left
        // the record alone.
        rep().rep_jump.number = -1;
        EXPECT_EQ(teach(216, 0, c.key, c.id), c.result) << c.key << "/" << c.id;
        EXPECT_EQ(rep().rep_jump.number, c.first_word) << c.key << "/" << c.id;
    }
    JumpRecord record{};
    record.number = 6;
    record.conditions[7].target_key = 3;
    ASSERT_EQ(arm().teach.put_jump_record(0, 3, record), 0);
    EXPECT_EQ(teach(216, 0, 3, 1), 0);
    EXPECT_EQ(rep().rep_jump.number, 6);
    EXPECT_EQ(rep().rep_jump.conditions[7].target_key, 3);
}

TEST_F(CommandTask, DeletingTheLastStepRemovesTheKey) {
    ASSERT_EQ(download_key(4, {make_point(kInterpEach, kPointKindPtp, 1)}), 0);
    ASSERT_EQ(download_key(
                  8, {make_point(kInterpEach, kPointKindPtp, 1), make_point(kInterpEach, kPointKindPtp, 2)}),
              0);
    // Key 8 was downloaded last and stands at its head, so code 36 removes point 2. The second
    // call then finds no step after the current one.
    EXPECT_EQ(teach(36), 0);  // the step after the head
    EXPECT_EQ(arm().teach.teach_point_count(0), 1);
    EXPECT_EQ(teach(36), kErrNoNext);
    // Code 69 deletes the current step, which is now the only one, and the key goes with it. Key 4
    // is still stored but does not become active, so the next playback request has no data;
    // deleting by key with code 37 behaves differently.
    EXPECT_EQ(teach(69), 0);
    EXPECT_EQ(state().transfer_active, 0);
    EXPECT_EQ(arm().teach.active_key(0), 0);
    EXPECT_EQ(arm().teach.key_count(), 1);
    EXPECT_EQ(teach(20), kErrNoPlaybackData);
}

TEST_F(CommandTask, DeletingAKeyMakesTheNewestRemainingKeyActive) {
    ASSERT_EQ(download_key(4, {make_point(kInterpEach, kPointKindPtp, 1)}), 0);
    ASSERT_EQ(download_key(
                  6, {make_point(kInterpEach, kPointKindPtp, 2), make_point(kInterpEach, kPointKindPtp, 3)}),
              0);
    ASSERT_EQ(download_key(8, {make_point(kInterpEach, kPointKindPtp, 4)}), 0);
    EXPECT_EQ(teach(37, 0, 8), 0);
    // After 8 is deleted, the latest download left is key 6, and it is placed at its head, point
    // 2. With argument 0 the code deletes the active key, so the following calls remove 6 and then
    // 4, and the last finds none.
    EXPECT_EQ(arm().teach.active_key(0), 6);
    TeachNodeCopy n;
    ASSERT_EQ(arm().teach.copy_current_node(0, n), 0);
    EXPECT_EQ(n.node[0].data.id, 2);
    EXPECT_EQ(n.is_head, 1);
    EXPECT_EQ(teach(37), 0);  // the active key
    EXPECT_EQ(arm().teach.active_key(0), 4);
    EXPECT_EQ(teach(37), 0);
    EXPECT_EQ(teach(37), kErrNoPlaybackData);
    EXPECT_EQ(state().transfer_active, 0);
}

TEST_F(CommandTask, KeySelectionAndRenaming) {
    ASSERT_EQ(download_key(4, {make_point(kInterpEach, kPointKindPtp, 1)}), 0);
    EXPECT_EQ(teach(210, 5), kErrNoKeyData);
    // Value 0 is accepted and leaves no key active; key 4 stays stored and can be selected again.
    // Renaming with code 211 acts on the active key and refuses 0 as the new number.
    EXPECT_EQ(teach(210, 0), 0);
    EXPECT_EQ(arm().teach.active_key(0), 0);
    EXPECT_EQ(teach(210, 4), 0);
    EXPECT_EQ(teach(211, 0), kErrKeyChange);
    EXPECT_EQ(teach(211, 12), 0);
    EXPECT_EQ(arm().teach.active_key(0), 12);
}

TEST_F(CommandTask, SavedPosturesAndToolWords) {
    const int32_t counts[kAxisCount] = {1000, -2000, 3000, 0, 50000, -60000, 70000};
    set_joint_counts(counts);
    struct Case {
        int code, first_word;
    };
    for (const Case c :
         {Case{601, kPrmHomePosture}, Case{611, kPrmEscapePosture}, Case{621, kPrmSafetyPosture}}) {
        EXPECT_EQ(teach(c.code), 0);
        for (int j = 0; j < kAxisCount; ++j) {
            // Each posture takes one word per axis from its first word on, as joint angles in
            // radians, and must reach both the slot's parameters and the reply. The counts include
            // zero and negative values, so a lost sign would show.
            const float expected = static_cast<float>(counts[j] * kRadPerCount);
            EXPECT_FLOAT_EQ(slot_of(0).block.prm.entry(c.first_word + j), expected) << c.code;
            EXPECT_FLOAT_EQ(rep().rep_prm.entry(c.first_word + j), expected) << c.code;
        }
    }
    // Every word gets its own value, though only the tool words should be taken. A copy that ran
    // too far would then show up as a value other than zero in the reply.
    for (int w = 0; w < kPrmEntries; ++w) cmd().cmd_prm.entry(w) = 1000.0f + static_cast<float>(w);
    EXPECT_EQ(teach(56), 0);
    for (int w = kPrmToolOffset; w <= kPrmHandZOffset; ++w) {
        EXPECT_FLOAT_EQ(slot_of(0).block.prm.entry(w), 1000.0f + static_cast<float>(w));
        EXPECT_FLOAT_EQ(slot_of(0).client_prm.entry(w), 1000.0f + static_cast<float>(w));
    }
    EXPECT_FLOAT_EQ(rep().rep_prm.entry(kPrmHandZOffset + 1), 0.0f);  // only the seven tool words
}

TEST_F(CommandTask, MessagesFromOtherSendersAreRefused) {
    const int32_t done = event_counter(slot_of(0), kEventDone);
    command_task_message(5, slot_of(0), 20);
    EXPECT_EQ(get_arm_error(slot_of(0)), kErrUnexpectedSender);
    // A refused message still completes the request, exactly once, so a client waiting on the done
    // counter is not left hanging.
    EXPECT_EQ(event_counter(slot_of(0), kEventDone), done + 1);
    // The motion task's codes complete the command themselves.
    EXPECT_EQ(teach(20), kErrNoPlaybackData);
    EXPECT_EQ(event_counter(slot_of(0), kEventDone), done + 2);
    EXPECT_EQ(teach(999), 0);
}

TEST_F(CommandTask, ArcCommandsBuildAnArcAndReteachItsAuxiliaryPoint) {
    const int32_t counts[kAxisCount] = {100, 200, 300, 400, 500, 600, 700};
    set_joint_counts(counts);
    // An arc has to be taught in order: 701 its main point, 702 the first auxiliary point, 703 the
    // second. A step whose predecessor is absent is refused.
    EXPECT_EQ(teach(702), kErrPriorNeeded);
    EXPECT_EQ(teach(701), 0);
    EXPECT_EQ(teach(703), kErrPriorNeeded);
    EXPECT_EQ(teach(702), 0);
    EXPECT_EQ(teach(703), 0);
    // The first auxiliary point is already there, so it is taught again and the result says so
    // with a code that is not zero. The node does not grow: the count below is still one main
    // point and two auxiliary points.
    EXPECT_EQ(teach(702), kErrReplaced);
    EXPECT_EQ(teach(712), kErrArcDesignation);  // a circle's auxiliary point on an arc
    EXPECT_EQ(arm().teach.teach_point_count(0), 3);
    TeachNodeCopy n;
    ASSERT_EQ(arm().teach.copy_current_node(0, n), 0);
    EXPECT_EQ(n.node[0].data.interpolation, kInterpArc);
    EXPECT_EQ(n.node[2].data.number, 3);
}

// The chunked text download of the setting class (class 5 code 5).
class TextBlock : public testing::TeachTaskFixture {
  protected:
    // The whole data area is filled, not only length bytes, so a copy that took more than the
    // stated length would show in the text.
    int32_t chunk(int32_t kind, int32_t chunks, int32_t number, int32_t length, char fill) {
        cmd().cmd_arg0 = kind;
        cmd().cmd_arg1 = chunks;
        cmd().cmd_arg2 = number;
        cmd().cmd_arg3 = length;
        std::memset(cmd().cmd_data, fill, sizeof cmd().cmd_data);
        return receive_text_block(slot_of(0));
    }
};

TEST_F(TextBlock, ThreeChunksAssembleOneText) {
    EXPECT_EQ(chunk(1, 3, 1, 256, 'a'), 0);
    EXPECT_EQ(text_blocks(slot_of(0)).ready[1], 0);
    EXPECT_EQ(chunk(1, 3, 2, 256, 'b'), 0);
    EXPECT_EQ(text_blocks(slot_of(0)).ready[1], 0);
    // Chunk n of kind 1 starts at (n - 1) * 256, so this one starts at 512 and ends the text at
    // 612 bytes. Only the chunk whose number equals the chunk count sets the ready flag.
    EXPECT_EQ(chunk(1, 3, 3, 100, 'c'), 0);
    EXPECT_EQ(text_blocks(slot_of(0)).ready[1], 1);
    const std::string text = text_blocks(slot_of(0)).text1;
    ASSERT_EQ(text.size(), 612u);
    EXPECT_EQ(text, std::string(256, 'a') + std::string(256, 'b') + std::string(100, 'c'));
}

TEST_F(TextBlock, ChunksOutsideTheRequestAreRefused) {
    EXPECT_EQ(chunk(2, 1, 1, 10, 'x'), 0);
    ASSERT_EQ(std::string(text_blocks(slot_of(0)).text2), std::string(10, 'x'));
    struct Case {
        int32_t number, length;
    };
    // Numbers below 1, a negative length and one byte more than the 256 of the data area are
    // refused before anything is written, so the text received earlier stays whole and ready.
    for (const Case c : {Case{0, 10}, Case{-3, 10}, Case{1, 257}, Case{1, -1}}) {
        EXPECT_EQ(chunk(2, 1, c.number, c.length, 'y'), kErrCommandFormat) << c.number << "/" << c.length;
        EXPECT_EQ(std::string(text_blocks(slot_of(0)).text2), std::string(10, 'x'));
    }
    EXPECT_EQ(chunk(3, 1, 1, 10, 'z'), 0);  // another kind: nothing
}

TEST_F(TextBlock, BytesBeyondTheBufferAreDropped) {
    // Chunk 40 of kind 1 starts at byte 9984: only 15 of its bytes and the zero fit, and chunk 41
    // falls wholly outside.
    for (int32_t n = 1; n <= 41; ++n) EXPECT_EQ(chunk(1, 41, n, 256, static_cast<char>('a' + n % 26)), 0);
    EXPECT_EQ(text_blocks(slot_of(0)).ready[1], 1);
    // Chunk 41 would start at byte 10240, past the end, so it adds no bytes. As the last chunk it
    // still puts the zero at byte 9999 and publishes the text.
    EXPECT_EQ(std::strlen(text_blocks(slot_of(0)).text1), 9999u);
    EXPECT_EQ(text_blocks(slot_of(0)).text1[9998], static_cast<char>('a' + 40 % 26));
}

using CpRecording = testing::TeachTaskFixture;

TEST_F(CpRecording, ListStopsGrowingAtTheCapWithItsError) {
    int32_t r = 0;
    int32_t inserted = 0;
    while ((r = insert_cp_point(slot_of(0), 0, inserted == 1)) == 0) ++inserted;
    EXPECT_EQ(r, kErrCpLimit);
    // The insertion that fails is not counted, so the cap itself is still reached: exactly
    // kMaxCpListNodes points are in the list, and another try is refused in the same way.
    EXPECT_EQ(inserted, kMaxCpListNodes);
    EXPECT_EQ(arm().teach.teach_point_count(0), kMaxCpListNodes);
    EXPECT_EQ(insert_cp_point(slot_of(0), 0, false), kErrCpLimit);
}

// Two arm objects side by side: a procedure given a slot works on that slot's arm (its shared
// block, its teaching store) and on nothing of the other.
TEST(CoreRecords, AProcedureWorksOnTheArmOfTheSlotItIsGiven) {
    // Gives each arm a shared block of its own, so that a write through the wrong arm would land
    // in the other block and be noticed.
    struct OwnBlockCore {
        ArmCore arm{KernelClock::test};
        std::unique_ptr<ArmSharedBlock> block = std::make_unique<ArmSharedBlock>();
        OwnBlockCore() {
            arm.shm = block.get();
            CoreSlot& s = arm.slot(0);
            s.block.prm.entry(kPrmTipSpeedLimit) = 1000.0f;
            s.geometry.sphere_radius = 1.0e6;
        }
    };
    auto a = std::make_unique<OwnBlockCore>();
    auto b = std::make_unique<OwnBlockCore>();
    ASSERT_EQ(&core_of(b->arm.slot(1)), &b->arm);
    EXPECT_EQ(b->arm.slot(1).number, 1);

    // The request is written straight into the second arm's block for slot 1. The procedure
    // receives only the slot, so it can find this command only by going from the slot to its own
    // arm.
    CommandBlock& cmd = b->block->internal[1].command;
    cmd.cmd_arg0 = 2;  // a text of kind 2 in one chunk of 5 bytes
    cmd.cmd_arg1 = 1;
    cmd.cmd_arg2 = 1;
    cmd.cmd_arg3 = 5;
    std::memcpy(cmd.cmd_data, "hello", 5);
    ASSERT_EQ(receive_text_block(b->arm.slot(1)), 0);
    EXPECT_STREQ(b->arm.slot(1).text.text2, "hello");
    // Neither the other slot of the same arm nor the same slot of the other arm may show the text
    // as ready.
    EXPECT_EQ(b->arm.slot(0).text.ready[2], 0);
    EXPECT_EQ(a->arm.slot(1).text.ready[2], 0);

    // Now the other way round: a point recorded on the first arm must not appear in the second
    // arm's teaching store.
    ASSERT_EQ(insert_cp_point(a->arm.slot(0), 0, false), 0);
    EXPECT_EQ(a->arm.teach.teach_point_count(0), 1);
    EXPECT_EQ(b->arm.teach.teach_point_count(0), 0);
}

}  // namespace
}  // namespace zr70
