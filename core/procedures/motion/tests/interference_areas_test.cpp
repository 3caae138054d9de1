// Interference areas: definitions by corners and by centre and sides, the refusals that keep the
// kinds apart, enabling, and the entry test the control step runs every cycle.
#include "core/procedures/motion/interference_areas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/model/block_layout.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {
namespace {

CubeDefinition numbers(float ux, float uy, float uz, float lx, float ly, float lz) {
    CubeDefinition d{};
    d.position[0] = ux, d.position[1] = uy, d.position[2] = uz;
    d.orientation[0] = lx, d.orientation[1] = ly, d.orientation[2] = lz;
    return d;
}

CubeDefinition at_tip(float x, float y, float z) {
    CubeDefinition d{};
    d.tip[0] = x, d.tip[1] = y, d.tip[2] = z;
    return d;
}

CubeDefinition sides(float x, float y, float z) {
    return numbers(x, y, z, 0, 0, 0);
}

bool inside(const CubeTable& t, int n, float x, float y, float z) {
    const float p[3] = {x, y, z};
    return cube_contains_tcp(t, n, p) == (1 << n);
}

TEST(InterferenceAreas, CornersByNumbersAreOrderedPerAxisAndIncludeTheirFaces) {
    CubeTable t{};
    // Upper corner below the lower one on every axis.
    ASSERT_EQ(define_cube(t, 3, kCubeDefineNumbers, numbers(0, 0, 0, 100, 100, 100)), 0);
    EXPECT_EQ(t.cube[3].state, kCubeByNumbers);
    EXPECT_EQ(t.cube[3].enabled, 0);
    EXPECT_FALSE(inside(t, 3, 50, 50, 50));  // not enabled yet
    ASSERT_EQ(enable_cube(t, 3, 1), 0);

    struct Case {
        float x, y, z;
        bool in;
    } cases[] = {
        {50, 50, 50, true},       {0, 0, 0, true},         {100, 100, 100, true},   {100, 50, 0, true},
        {100.01f, 50, 50, false}, {50, -0.01f, 50, false}, {50, 50, 100.5f, false}, {-50, -50, -50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside(t, 3, c.x, c.y, c.z), c.in) << c.x << " " << c.y << " " << c.z;

    // Mixed order: only the y axis is reversed.
    ASSERT_EQ(define_cube(t, 4, kCubeDefineNumbers, numbers(10, -10, 10, -10, 10, -10)), 0);
    ASSERT_EQ(enable_cube(t, 4, 1), 0);
    EXPECT_TRUE(inside(t, 4, 0, 0, 0));
    EXPECT_TRUE(inside(t, 4, -10, 10, 10));
    EXPECT_FALSE(inside(t, 4, 0, 11, 0));

    // Redefining by numbers replaces both corners and keeps the valid word.
    ASSERT_EQ(define_cube(t, 3, kCubeDefineNumbers, numbers(200, 200, 200, 300, 300, 300)), 0);
    EXPECT_EQ(t.cube[3].enabled, 1);
    EXPECT_FALSE(inside(t, 3, 50, 50, 50));
    EXPECT_TRUE(inside(t, 3, 250, 250, 250));
}

TEST(InterferenceAreas, TaughtCornersTakePartOnlyWhenBothAreTaught) {
    CubeTable t{};
    ASSERT_EQ(define_cube(t, 0, kCubeDefineUpper, at_tip(100, 100, 100)), 0);
    EXPECT_EQ(t.cube[0].state, kCubeUpperTaught);
    // A half-defined area is switched on without a word about its definition (enable first,
    // teach the corners later), and it stays out of the test until both corners are taught.
    EXPECT_EQ(enable_cube(t, 0, 1), 0);
    EXPECT_EQ(t.cube[0].enabled, 1);
    EXPECT_FALSE(inside(t, 0, 100, 100, 100));

    ASSERT_EQ(define_cube(t, 0, kCubeDefineLower, at_tip(-100, 0, 50)), 0);
    EXPECT_EQ(t.cube[0].state, kCubeUpperTaught | kCubeLowerTaught);
    EXPECT_EQ(t.cube[0].enabled, 1);
    EXPECT_TRUE(inside(t, 0, 0, 50, 75));
    EXPECT_FALSE(inside(t, 0, 0, 50, 49));

    // A corner taught again replaces the earlier position.
    ASSERT_EQ(define_cube(t, 0, kCubeDefineUpper, at_tip(10, 10, 60)), 0);
    EXPECT_EQ(t.cube[0].upper[0], 10.0f);
    EXPECT_FALSE(inside(t, 0, 50, 50, 55));
    EXPECT_TRUE(inside(t, 0, 5, 5, 55));
}

TEST(InterferenceAreas, CentreAndSides) {
    CubeTable t{};
    ASSERT_EQ(define_cube(t, 23, kCubeDefineSides, sides(50, 20, 0)), 0);
    ASSERT_EQ(define_cube(t, 23, kCubeDefineCentre, at_tip(100, -40, 300)), 0);
    EXPECT_EQ(t.cube[23].state, kCubeCentreTaught | kCubeSidesSet);
    // The record keeps the side lengths in the upper triple and the centre in the lower one.
    EXPECT_EQ(t.cube[23].upper[0], 50.0f);
    EXPECT_EQ(t.cube[23].lower[2], 300.0f);
    ASSERT_EQ(enable_cube(t, 23, 1), 0);

    EXPECT_TRUE(inside(t, 23, 100, -40, 300));
    EXPECT_TRUE(inside(t, 23, 75, -30, 300));  // corner of the box, zero height
    EXPECT_TRUE(inside(t, 23, 125, -50, 300));
    EXPECT_FALSE(inside(t, 23, 125.5f, -40, 300));
    EXPECT_FALSE(inside(t, 23, 100, -40, 300.01f));
}

TEST(InterferenceAreas, NegativeOrNonNumericSidesAndCornersAreRefused) {
    CubeTable t{};
    ASSERT_EQ(define_cube(t, 5, kCubeDefineCentre, at_tip(0, 0, 0)), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const CubeDefinition& d :
         {sides(-1, 10, 10), sides(10, 10, -0.001f), sides(nan, 1, 1), sides(1, inf, 1)}) {
        EXPECT_EQ(define_cube(t, 5, kCubeDefineSides, d), kErrCubeSides);
        EXPECT_EQ(t.cube[5].state, kCubeCentreTaught);
        EXPECT_EQ(t.cube[5].upper[0], 0.0f);
    }
    // Enabled with only its centre, the area is never met.
    EXPECT_EQ(enable_cube(t, 5, 1), 0);
    EXPECT_FALSE(inside(t, 5, 0, 0, 0));

    EXPECT_EQ(define_cube(t, 6, kCubeDefineNumbers, numbers(nan, 0, 0, 1, 1, 1)), kErrCubeNumbers);
    EXPECT_EQ(define_cube(t, 6, kCubeDefineNumbers, numbers(0, 0, 0, 1, -inf, 1)), kErrCubeNumbers);
    EXPECT_EQ(t.cube[6].state, 0);
}

TEST(InterferenceAreas, DefinitionsOfAnotherKindAreRefusedAndChangeNothing) {
    struct Case {
        int32_t state;
        int type;
        int32_t result;
    } cases[] = {
        {kCubeUpperTaught, kCubeDefineNumbers, kErrCubeNumbers},
        {kCubeCentreTaught, kCubeDefineNumbers, kErrCubeNumbers},
        {kCubeByNumbers, kCubeDefineUpper, kErrCubeUpper},
        {kCubeSidesSet, kCubeDefineUpper, kErrCubeUpper},
        {kCubeByNumbers, kCubeDefineLower, kErrCubeLower},
        {kCubeCentreTaught, kCubeDefineLower, kErrCubeLower},
        {kCubeUpperTaught | kCubeLowerTaught, kCubeDefineCentre, kErrCubeCentre},
        {kCubeByNumbers, kCubeDefineCentre, kErrCubeCentre},
        {kCubeByNumbers, kCubeDefineSides, kErrCubeSides},
        {kCubeLowerTaught, kCubeDefineSides, kErrCubeSides},
    };
    for (const Case& c : cases) {
        CubeTable t{};
        t.cube[7].state = c.state;
        t.cube[7].upper[1] = 7.0f;
        t.cube[7].lower[1] = 8.0f;
        CubeDefinition d = numbers(1, 2, 3, 4, 5, 6);
        d.tip[0] = d.tip[1] = d.tip[2] = 9.0f;
        EXPECT_EQ(define_cube(t, 7, c.type, d), c.result) << c.state << " " << c.type;
        EXPECT_EQ(t.cube[7].state, c.state);
        EXPECT_EQ(t.cube[7].upper[1], 7.0f);
        EXPECT_EQ(t.cube[7].lower[1], 8.0f);
    }
}

TEST(InterferenceAreas, AreaNumbersCommentsClearAndEnable) {
    CubeTable t{};
    const CubeDefinition box = numbers(0, 0, 0, 10, 10, 10);
    EXPECT_EQ(define_cube(t, 24, kCubeDefineNumbers, box), kErrCubeNumber);
    EXPECT_EQ(define_cube(t, -1, kCubeDefineNumbers, box), kErrCubeNumber);
    EXPECT_EQ(define_cube(t, 2, 64, box), 0);  // an unknown kind does nothing
    EXPECT_EQ(t.cube[2].state, 0);

    // A comment of all 32 characters is stored without a terminator, on any state.
    CubeDefinition text{};
    std::memcpy(text.comment, "0123456789abcdefghijklmnopqrstuv", 32);
    ASSERT_EQ(define_cube(t, 2, kCubeDefineComment, text), 0);
    EXPECT_EQ(std::memcmp(t.cube[2].comment, "0123456789abcdefghijklmnopqrstuv", 32), 0);

    for (int n : {0, 1, 2, 23}) {
        ASSERT_EQ(define_cube(t, n, kCubeDefineNumbers, box), 0);
        ASSERT_EQ(enable_cube(t, n, 1), 0);
    }
    EXPECT_EQ(enable_cube(t, -1, 1), kErrCubeNumber);
    EXPECT_EQ(enable_cube(t, 24, 1), kErrCubeNumber);
    EXPECT_EQ(enable_cube(t, 24, 0), kErrCubeNumber);
    EXPECT_EQ(enable_cube(t, 1, 2), 0);  // neither on nor off: nothing
    EXPECT_EQ(t.cube[1].enabled, 1);
    EXPECT_EQ(enable_cube(t, 1, 0), 0);
    EXPECT_EQ(t.cube[1].enabled, 0);
    EXPECT_EQ(t.cube[0].enabled, 1);
    EXPECT_EQ(enable_cube(t, -5, 0), 0);
    for (const CubeInfo& c : t.cube) EXPECT_EQ(c.enabled, 0);
    EXPECT_EQ(t.cube[0].state, kCubeByNumbers);  // switching off keeps the definition

    CubeInfo got{};
    EXPECT_EQ(read_cube(t, 24, &got), kErrCubeNumber);
    ASSERT_EQ(read_cube(t, 2, &got), 0);
    EXPECT_EQ(std::memcmp(&got, &t.cube[2], sizeof got), 0);

    EXPECT_EQ(clear_cube(t, 24), kErrCubeNumber);
    ASSERT_EQ(clear_cube(t, 2), 0);
    const CubeInfo zero{};
    EXPECT_EQ(std::memcmp(&t.cube[2], &zero, sizeof zero), 0);
    EXPECT_EQ(t.cube[23].state, kCubeByNumbers);
    ASSERT_EQ(clear_cube(t, -1), 0);
    for (const CubeInfo& c : t.cube) EXPECT_EQ(std::memcmp(&c, &zero, sizeof zero), 0);

    // Once cleared, an area takes a definition of the other kind.
    ASSERT_EQ(define_cube(t, 0, kCubeDefineNumbers, box), 0);
    EXPECT_EQ(define_cube(t, 0, kCubeDefineCentre, at_tip(1, 1, 1)), kErrCubeCentre);
    ASSERT_EQ(clear_cube(t, 0), 0);
    EXPECT_EQ(define_cube(t, 0, kCubeDefineCentre, at_tip(1, 1, 1)), 0);
}

TEST(InterferenceAreas, EntryIsReportedOncePerEntry) {
    CubeTable t{};
    ASSERT_EQ(define_cube(t, 1, kCubeDefineNumbers, numbers(100, 100, 100, 0, 0, 0)), 0);
    ASSERT_EQ(define_cube(t, 9, kCubeDefineSides, sides(20, 20, 20)), 0);
    ASSERT_EQ(define_cube(t, 9, kCubeDefineCentre, at_tip(100, 100, 100)), 0);
    ASSERT_EQ(enable_cube(t, 1, 1), 0);
    ASSERT_EQ(enable_cube(t, 9, 1), 0);
    // A third area, defined but never switched on, is crossed as well.
    ASSERT_EQ(define_cube(t, 2, kCubeDefineNumbers, numbers(-10, -10, -10, 500, 500, 500)), 0);

    struct Step {
        float x, y, z;
        int32_t entered;
    } path[] = {
        {-50, 50, 50, 0},                      // outside both
        {0, 50, 50, 1 << 1},                   // onto the face of area 1
        {50, 50, 50, 0},                       // staying inside: no second report
        {95, 95, 95, 1 << 9},                  // into the overlap: only the newly entered area
        {105, 105, 105, 0},                    // left area 1, still in area 9
        {95, 95, 95, 1 << 1},                  // back into area 1
        {300, 300, 300, 0},                    // out of both
        {100, 100, 100, (1 << 1) | (1 << 9)},  // into both on one cycle
    };
    for (const Step& s : path) {
        const float tip[3] = {s.x, s.y, s.z};
        EXPECT_EQ(check_cubes(t, tip), s.entered) << s.x;
    }
    EXPECT_EQ(t.inside_now, (1 << 1) | (1 << 9));

    // Switched off while inside and on again: a new entry.
    const float tip[3] = {50, 50, 50};
    ASSERT_EQ(enable_cube(t, 1, 0), 0);
    EXPECT_EQ(check_cubes(t, tip), 0);
    ASSERT_EQ(enable_cube(t, 1, 1), 0);
    EXPECT_EQ(check_cubes(t, tip), 1 << 1);
}

// Slot 0 with a block of its own, and the area commands run on it as task 11 runs them.
struct AreaSlot {
    std::unique_ptr<ArmCore> arm = std::make_unique<ArmCore>(KernelClock::test);
    std::unique_ptr<ArmSharedBlock> block = std::make_unique<ArmSharedBlock>();
    CommandBlock& cmd = block->internal[0].command;
    CoreSlot& s = arm->slot(0);
    AreaSlot() { arm->shm = block.get(); }
    int32_t run(int code, int32_t a0, int32_t a1) {
        cmd.cmd_arg0 = a0;
        cmd.cmd_arg1 = a1;
        return run_cube_command(s, code);
    }
    void move_tip(float x, float y, float z) {
        s.block.current_pose.position[0] = x;
        s.block.current_pose.position[1] = y;
        s.block.current_pose.position[2] = z;
    }
};

// The slot-level commands read their numbers from the slot's command block and the tip from the
// current pose, and the query lands in rep_cube.
TEST(InterferenceAreas, CommandsOfTheTeachingDataTaskOnASlot) {
    AreaSlot a;
    const float upper[3] = {400, 400, 400}, lower[3] = {300, 300, 300};
    std::memcpy(a.cmd.cmd_xyz, upper, sizeof upper);
    std::memcpy(a.cmd.cmd_ypr, lower, sizeof lower);
    EXPECT_EQ(a.run(230, 4, 0), 0);
    EXPECT_EQ(a.s.cubes.cube[4].upper[0], 400.0f);
    EXPECT_EQ(a.s.cubes.cube[4].lower[0], 300.0f);

    // Selector 1 teaches the lower corner, 2 the upper one, 3 the centre.
    a.move_tip(10, 20, 30);
    EXPECT_EQ(a.run(231, 5, 1), 0);
    a.move_tip(40, 50, 60);
    EXPECT_EQ(a.run(231, 5, 2), 0);
    EXPECT_EQ(a.s.cubes.cube[5].lower[2], 30.0f);
    EXPECT_EQ(a.s.cubes.cube[5].upper[2], 60.0f);
    EXPECT_EQ(a.s.cubes.cube[5].state, 6);
    EXPECT_EQ(a.run(231, 5, 4), kErrCubeSelector);
    EXPECT_EQ(a.run(231, 24, 4), kErrCubeSelector);
    EXPECT_EQ(a.run(231, 24, 1), kErrCubeNumber);
    EXPECT_EQ(a.run(231, 6, 3), 0);
    const float lengths[3] = {10, 10, 10};
    std::memcpy(a.cmd.cmd_xyz, lengths, sizeof lengths);
    EXPECT_EQ(a.run(232, 6, 0), 0);
    EXPECT_EQ(a.s.cubes.cube[6].state, 24);
    EXPECT_EQ(a.s.cubes.cube[6].lower[0], 40.0f);

    std::memcpy(a.cmd.cmd_data, "area five", 10);
    EXPECT_EQ(a.run(233, 5, 0), 0);
    EXPECT_EQ(a.run(235, 5, 1), 0);

    std::memset(&a.block->host[0].reply.rep_cube, 0x55, sizeof(CubeInfo));
    EXPECT_EQ(a.run(236, 24, 0), kErrCubeNumber);
    EXPECT_EQ(a.run(236, 5, 0), 0);
    const CubeInfo& out = a.block->host[0].reply.rep_cube;
    EXPECT_EQ(out.enabled, 1);
    EXPECT_EQ(out.state, 6);
    EXPECT_EQ(out.upper[0], 40.0f);
    EXPECT_EQ(out.lower[1], 20.0f);
    EXPECT_STREQ(out.comment, "area five");

    // The cycle's test sees the slot's tip.
    a.move_tip(0, 0, 0);
    EXPECT_EQ(check_cubes(a.s), 0);
    a.move_tip(25, 35, 45);
    EXPECT_EQ(cube_contains_tcp(a.s, 5), 1 << 5);
    EXPECT_EQ(check_cubes(a.s), 1 << 5);
    EXPECT_EQ(check_cubes(a.s), 0);

    EXPECT_EQ(a.run(235, -1, 0), 0);
    EXPECT_EQ(a.s.cubes.cube[5].enabled, 0);
    EXPECT_EQ(a.run(234, -1, 0), 0);
    EXPECT_EQ(a.run(236, 5, 0), 0);
    const CubeInfo zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof zero), 0);
}

// Enable first, teach the corners later: the switch is accepted on an empty area, and the
// cycle's test meets the area from the moment its second corner is taught around the tip.
TEST(InterferenceAreas, AnAreaEnabledBeforeItsCornersAreTaughtIsTestedOnceComplete) {
    AreaSlot a;
    EXPECT_EQ(a.run(235, 7, 1), 0);
    EXPECT_EQ(a.s.cubes.cube[7].enabled, 1);
    EXPECT_EQ(a.s.cubes.cube[7].state, 0);
    a.move_tip(100, 100, 100);
    EXPECT_EQ(a.run(231, 7, 2), 0);  // upper corner at the tip
    EXPECT_EQ(check_cubes(a.s), 0) << "one corner only: not tested";
    a.move_tip(0, 0, 0);
    EXPECT_EQ(a.run(231, 7, 1), 0);  // lower corner at the tip, which now lies on a face
    EXPECT_EQ(a.s.cubes.cube[7].enabled, 1);
    EXPECT_EQ(check_cubes(a.s), 1 << 7);
    a.move_tip(50, 50, 50);
    EXPECT_EQ(check_cubes(a.s), 0) << "staying inside is no new entry";
}

// Definitions of task 11 between the cycle's tests of task 6, as the executor runs them: an area
// redefined as the same box keeps the tip inside, so it is never reported entered twice, and an
// area that comes and goes around the tip without being complete is never reported at all.
TEST(InterferenceAreas, DefinitionsBetweenTheCycleTests) {
    AreaSlot a;
    CoreSlot& s = a.s;
    CommandBlock& cmd = a.cmd;
    const float upper[3] = {100, 100, 100}, lower[3] = {-100, -100, -100};
    std::memcpy(cmd.cmd_xyz, upper, sizeof upper);
    std::memcpy(cmd.cmd_ypr, lower, sizeof lower);
    ASSERT_EQ(define_cube(s, 0, kCubeDefineNumbers), 0);
    ASSERT_EQ(enable_cube(s, 0, 1), 0);
    ASSERT_EQ(check_cubes(s), 1);  // the tip at the origin is inside

    for (int i = 0; i < 200; ++i) {
        // Area 0 is redefined with its corners exchanged: the same box. Area 1 comes and goes.
        std::memcpy(cmd.cmd_xyz, (i & 1) ? lower : upper, sizeof upper);
        std::memcpy(cmd.cmd_ypr, (i & 1) ? upper : lower, sizeof lower);
        ASSERT_EQ(define_cube(s, 0, kCubeDefineNumbers), 0);
        ASSERT_EQ(check_cubes(s), 0) << i;
        ASSERT_EQ(clear_cube(s, 1), 0);
        ASSERT_EQ(check_cubes(s), 0) << i;
        ASSERT_EQ(define_cube(s, 1, kCubeDefineCentre), 0);
        ASSERT_EQ(check_cubes(s), 0) << i;
    }
}

}  // namespace
}  // namespace zr70
