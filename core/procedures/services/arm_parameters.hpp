// The arm's parameters in the running core: the start-up load of the
// parameter file, its apply, a client's parameter image, and what the
// parameters give the slot (limits, configuration, gain tables).
#pragma once

#include <cstdint>
#include <functional>

#include "core/model/records.hpp"

namespace zr70 {

struct CoreSlot;

// An apply of the parameters waits this long after its configuration lines,
// before it takes the configuration words.
inline constexpr int kParameterApplyWaitMs = 100;

// At start-up: loads "kinema%d.dat" for slot 0 (other slots return at once)
// and applies it, with wait(ms) as the apply's wait.
void load_param_file(CoreSlot& s, const std::function<void(int ms)>& wait);
// Applies the control step's prm copy up to the apply's wait: the copies, the
// limits and the configuration lines; end_parameter_apply takes it on after
// the wait (the configuration words, gain table A, the control block's inverse).
void apply_parameters(CoreSlot& s);
void end_parameter_apply(CoreSlot& s);
// Class 5 code 8: the prm image of the command block becomes the arm's, up to
// the apply's wait (then end_parameter_apply); 0, or -1350 with nothing changed.
int32_t load_client_parameters(CoreSlot& s);
// Loads gain table A (kind 1) or B (kind 2) into the control step's prm copy,
// then copies that copy into the working record.
void load_gain_table(CoreSlot& s, int kind);
void reload_simulation_gains(CoreSlot& s);
// The control block's pseudo-inverse (words 48..95 from the calibration block).
void update_control_block_inverse(ControlParams& control);

}  // namespace zr70
