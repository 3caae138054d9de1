// Interference areas of an arm slot: definitions, the query into the reply area and the
// per-cycle entry test of the control step.
#include "core/procedures/motion/interference_areas.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/model/block_layout.hpp"
#include "core/model/command_codes.hpp"
#include "core/model/error_codes.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Keeps a slot's table of boxes and tests the tip position against them. The functions on a
// CubeTable hold the logic; the CoreSlot overloads feed them from the command block and the
// current pose, and run_cube_command maps command codes onto those. Each box carries state bits
// that tell how it was defined, and these decide both which further definitions are accepted and
// how the stored numbers are read in the test. check_cubes compares each result with the previous
// call, so it reports entries and not presence.
bool valid_number(int n) {
    return n >= 0 && n < kCubeCount;
}

bool all_finite(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A state that holds no bits but those of mask (0 included).
bool only_bits(int32_t state, int32_t mask) {
    return (state & ~mask) == 0;
}

CubeTable& table_of(CoreSlot& s) {
    return s.cubes;
}

// Fills every field whatever the kind of definition; define_cube then reads those its kind needs.
CubeDefinition definition_from_slot(CoreSlot& s) {
    const CommandBlock& cmd = command_of(s);
    CubeDefinition def{};
    std::memcpy(def.position, cmd.cmd_xyz, sizeof def.position);
    std::memcpy(def.orientation, cmd.cmd_ypr, sizeof def.orientation);
    std::memcpy(def.comment, cmd.cmd_data, sizeof def.comment);
    std::memcpy(def.tip, s.block.current_pose.position, sizeof def.tip);
    return def;
}

const float* current_tip(CoreSlot& s) {
    return s.block.current_pose.position;
}

}  // namespace

// A box is defined by numbers, by two taught corners, or by centre and sides, and the ways do not
// mix: a box whose upper corner was taught refuses numbers until clear_cube resets its state.
// Repeating a step of the same way overwrites the earlier value.
int32_t define_cube(CubeTable& table, int n, int type, const CubeDefinition& def) {
    if (!valid_number(n)) return kErrCubeNumber;
    CubeInfo& c = table.cube[n];
    constexpr int32_t kCorners = kCubeUpperTaught | kCubeLowerTaught;
    constexpr int32_t kCentreSides = kCubeCentreTaught | kCubeSidesSet;
    switch (type) {
        case kCubeDefineNumbers:
            // A corner that is not a number would leave an enabled area out of every test.
            if (!only_bits(c.state, kCubeByNumbers) || !all_finite(def.position) ||
                !all_finite(def.orientation))
                return kErrCubeNumbers;
            std::memcpy(c.upper, def.position, sizeof c.upper);
            std::memcpy(c.lower, def.orientation, sizeof c.lower);
            c.state = kCubeByNumbers;
            return 0;
        case kCubeDefineUpper:
            if (!only_bits(c.state, kCorners)) return kErrCubeUpper;
            std::memcpy(c.upper, def.tip, sizeof c.upper);
            c.state |= kCubeUpperTaught;
            return 0;
        case kCubeDefineLower:
            if (!only_bits(c.state, kCorners)) return kErrCubeLower;
            std::memcpy(c.lower, def.tip, sizeof c.lower);
            c.state |= kCubeLowerTaught;
            return 0;
        case kCubeDefineCentre:
            if (!only_bits(c.state, kCentreSides)) return kErrCubeCentre;
            // The centre is stored in lower and the side lengths in upper; cube_contains_tcp tells
            // them from corners by the state bits.
            std::memcpy(c.lower, def.tip, sizeof c.lower);
            c.state |= kCubeCentreTaught;
            return 0;
        case kCubeDefineSides:
            if (!only_bits(c.state, kCentreSides)) return kErrCubeSides;
            // A negative side would make an empty box that is enabled but never met.
            for (float side : def.position)
                if (!(std::isfinite(side) && side >= 0.0f)) return kErrCubeSides;
            std::memcpy(c.upper, def.position, sizeof c.upper);
            c.state |= kCubeSidesSet;
            return 0;
        case kCubeDefineComment:
            // Allowed in any state and leaves the state alone, so a comment neither completes nor
            // blocks a definition.
            std::memcpy(c.comment, def.comment, sizeof c.comment);
            return 0;
        default:
            return 0;
    }
}

int32_t clear_cube(CubeTable& table, int n) {
    if (n < 0) {
        // A negative number clears the whole table, including the enable flags and comments.
        for (CubeInfo& c : table.cube) c = CubeInfo{};
        return 0;
    }
    if (!valid_number(n)) return kErrCubeNumber;
    table.cube[n] = CubeInfo{};
    return 0;
}

int32_t enable_cube(CubeTable& table, int n, int on) {
    if (on == 0) {
        // A negative number switches every area off; there is no matching way to switch all on, as
        // the branch for 1 demands a valid number.
        if (n < 0) {
            for (CubeInfo& c : table.cube) c.enabled = 0;
            return 0;
        }
        if (!valid_number(n)) return kErrCubeNumber;
        table.cube[n].enabled = 0;
        return 0;
    }
    if (on == 1) {
        // Enabling does not look at the definition: an area switched on before its corners are
        // taught takes part in the test from the cycle its definition is complete.
        if (!valid_number(n)) return kErrCubeNumber;
        table.cube[n].enabled = 1;
        return 0;
    }
    // Values other than 0 and 1 change nothing and still report success.
    return 0;
}

int32_t read_cube(const CubeTable& table, int n, CubeInfo* out) {
    if (!valid_number(n)) return kErrCubeNumber;
    // With a null out the call only checks the number.
    if (out != nullptr) *out = table.cube[n];
    return 0;
}

int32_t cube_contains_tcp(const CubeTable& table, int n, const float tip[3]) {
    if (!valid_number(n)) return 0;
    const CubeInfo& c = table.cube[n];
    if (c.enabled == 0) return 0;
    double lower[3], upper[3];
    // Compares the whole state, so a box with just one corner taught matches no branch and takes
    // no part in the test.
    if (c.state == kCubeByNumbers || c.state == (kCubeUpperTaught | kCubeLowerTaught)) {
        for (int k = 0; k < 3; ++k) {
            lower[k] = c.lower[k];
            upper[k] = c.upper[k];
            // Corners may be given in any order, axis by axis: upper 10 and lower 50 become the
            // range 10 to 50.
            if (upper[k] < lower[k]) std::swap(lower[k], upper[k]);
        }
    } else if (c.state == (kCubeCentreTaught | kCubeSidesSet)) {
        for (int k = 0; k < 3; ++k) {
            // The stored side is a full length: centre 100 and side 40 give 80 to 120.
            const double centre = c.lower[k], half = 0.5 * static_cast<double>(c.upper[k]);
            lower[k] = centre - half;
            upper[k] = centre + half;
        }
    } else {
        return 0;
    }
    for (int k = 0; k < 3; ++k) {
        const double p = tip[k];
        // The negated test also puts a tip coordinate that is NaN outside the area.
        if (!(lower[k] <= p && p <= upper[k])) return 0;  // the faces belong to the area
    }
    return int32_t{1} << n;
}

int32_t check_cubes(CubeTable& table, const float tip[3]) {
    int32_t now = 0;
    for (int n = 0; n < kCubeCount; ++n) now |= cube_contains_tcp(table, n, tip);
    // Keeps the bits that are set now but were not before: before 0b001 and now 0b011 give 0b010.
    // An area that is enabled while the tip already stands in it therefore counts as entered.
    const int32_t entered = now & ~table.inside_before;
    table.inside_now = now;
    // Each call uses up the entries it returns, so a second call in the same cycle would hide them
    // from the other caller.
    table.inside_before = now;
    return entered;
}

int32_t define_cube(CoreSlot& s, int n, int type) {
    const CubeDefinition def = definition_from_slot(s);
    return define_cube(table_of(s), n, type, def);
}

int32_t clear_cube(CoreSlot& s, int n) {
    return clear_cube(table_of(s), n);
}

int32_t enable_cube(CoreSlot& s, int n, int on) {
    return enable_cube(table_of(s), n, on);
}

int32_t publish_cube(CoreSlot& s, int n) {
    CubeInfo record{};
    const int32_t r = read_cube(table_of(s), n, &record);
    // Returns before the copy, so a bad number leaves the previous reply record in place.
    if (r != 0) return r;
    // A raw byte copy, so rep_cube must keep the layout of CubeInfo.
    std::memcpy(&reply_of(s).rep_cube, &record, sizeof record);
    return 0;
}

int32_t cube_contains_tcp(CoreSlot& s, int n) {
    return cube_contains_tcp(table_of(s), n, current_tip(s));
}

int32_t check_cubes(CoreSlot& s) {
    return check_cubes(table_of(s), current_tip(s));
}

int32_t run_cube_command(CoreSlot& s, int code) {
    const CommandBlock& cmd = command_of(s);
    // a0 is the area number for every code; a1 selects the taught point for the teach code and is
    // the on/off value for the enable code.
    const int32_t a0 = cmd.cmd_arg0;
    const int32_t a1 = cmd.cmd_arg1;
    switch (code) {
        case kCmdCubeDefine:
            return define_cube(s, a0, kCubeDefineNumbers);
        case kCmdCubeTeach:
            // The selector numbers are not the kCubeDefine values: 1 is the lower corner and 2 the
            // upper one. A wrong selector is reported before the area number is checked.
            switch (a1) {
                case 1:
                    return define_cube(s, a0, kCubeDefineLower);
                case 2:
                    return define_cube(s, a0, kCubeDefineUpper);
                case 3:
                    return define_cube(s, a0, kCubeDefineCentre);
                default:
                    return kErrCubeSelector;
            }
        case kCmdCubeSides:
            return define_cube(s, a0, kCubeDefineSides);
        case kCmdCubeComment:
            return define_cube(s, a0, kCubeDefineComment);
        case kCmdCubeClear:
            return clear_cube(s, a0);
        case kCmdCubeEnable:
            return enable_cube(s, a0, a1);
        case kCmdCubeRead:
            return publish_cube(s, a0);
        default:
            return kErrCommandFormat;
    }
}

}  // namespace zr70
