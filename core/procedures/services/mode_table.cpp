// The ModeTable's lookups: a handler's index and the state number.
#include "core/procedures/services/mode_table.hpp"

#include "core/state/core_state.hpp"

namespace zr70 {

// Looks up a handler index with no bounds check, so arm_state_number tests mode and sub-mode
// before it calls here.
int mode_table_entry(int mode, int sub_mode) {
    return ModeTable[static_cast<size_t>(mode)][static_cast<size_t>(sub_mode)];
}

int arm_state_number(CoreSlot& s) {
    const ArmState& st = s.state;
    const int mode = st.mode[0], sub = st.mode[1];
    if (mode < 0 || mode >= kControlModes || sub < 0 || sub >= kSubModes) return -1;
    const int k = mode_table_entry(mode, sub);
    // Mode 3, sub-mode 3 has entry 15, so a zero flag reports 23.
    if (st.mode[2] == 0 && k == 15) return 23;
    if (st.mode[2] == 0 && k == 21) return 24;
    return k;
}

}  // namespace zr70
