// The joint grid of the all-joint dialogs: one row per joint, 420 twips apart
// from the top 540, each its name Label2(k), a degree field Text1(k) and the
// unit Label3(k), between the dialog's own instruction line and its buttons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/core/forms.hpp"
#include "console/motion/joint_axes.hpp"

namespace zr70::console {

// The dialog's controls: the instruction, the seven joint rows, then the rows after them.
template <std::size_t N>
constexpr std::array<ControlDesign, 1 + 3 * kJointCount + N> JointGridControls(
    const ControlDesign& instruction, const ControlDesign (&after)[N]) {
    using namespace design;
    std::array<ControlDesign, 1 + 3 * kJointCount + N> rows{};
    std::size_t n = 0;
    rows[n++] = instruction;
    for (int k = 0; k < kJointCount; ++k) {
        const int32_t top = 540 + 420 * k;
        const auto index = static_cast<int16_t>(k);
        rows[n++] = Label("Label2", index, 240, top + 45, 600, 300, kJointAxes[k].name);
        rows[n++] = TextBox("Text1", index, 840, top, 1500, 360, "0.0", kAlignRight);
        rows[n++] = Label("Label3", index, 2460, top + 45, 720, 300, "[deg]");
    }
    for (const ControlDesign& row : after) rows[n++] = row;
    return rows;
}

}  // namespace zr70::console
