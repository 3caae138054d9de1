// Mode handlers whose states are not yet driven by the motion side: each
// refuses every command through the common refusal path (trace line, 0).
#include "core/runtime/mode_handlers.hpp"

#include "core/runtime/core_state.hpp"
#include "core/runtime/mode_admission.hpp"

namespace zr70 {

int lMod03(int slot, int code) { return refuse_with_trace("lMod03", slot, code); }
int lMod08(int slot, int code) { return refuse_with_trace("lMod08", slot, code); }
int lMod09(int slot, int code) { return refuse_with_trace("lMod09", slot, code); }
int lMod10(int slot, int code) { return refuse_with_trace("lMod10", slot, code); }
int lMod11(int slot, int code) { return refuse_with_trace("lMod11", slot, code); }
int lMod12(int slot, int code) { return refuse_with_trace("lMod12", slot, code); }
int lMod13(int slot, int code) { return refuse_with_trace("lMod13", slot, code); }
int lMod14(int slot, int code) { return refuse_with_trace("lMod14", slot, code); }
int lMod15(int slot, int code) {
    return refuse_with_trace(slot_of(slot).state.mode[2] != 0 ? "lMod15-1" : "lMod15-2", slot, code);
}
int lMod16(int slot, int code) { return refuse_with_trace("lMod16", slot, code); }
int lMod17(int slot, int code) { return refuse_with_trace("lMod17", slot, code); }
int lMod18(int slot, int code) { return refuse_with_trace("lMod18", slot, code); }
int lMod19(int slot, int code) { return refuse_with_trace("lMod19", slot, code); }
int lMod20(int slot, int code) { return refuse_with_trace("lMod20", slot, code); }
int lMod21(int slot, int code) {
    return refuse_with_trace(slot_of(slot).state.mode[2] != 0 ? "lMod21-1" : "lMod21-2", slot, code);
}
int lMod22(int slot, int code) { return refuse_with_trace("lMod22", slot, code); }
int lMod25(int slot, int code) { return refuse_with_trace("lMod25", slot, code); }
int lMod26(int slot, int code) { return refuse_with_trace("lMod26", slot, code); }
int lMod27(int slot, int code) { return refuse_with_trace("lMod27", slot, code); }
int lMod28(int slot, int code) { return refuse_with_trace("lMod28", slot, code); }
int lMod29(int slot, int code) { return refuse_with_trace("lMod29", slot, code); }
int lMod30(int slot, int code) { return refuse_with_trace("lMod30", slot, code); }
int lMod31(int slot, int code) { return refuse_with_trace("lMod31", slot, code); }
int lMod32(int slot, int code) { return refuse_with_trace("lMod32", slot, code); }
int lMod33(int slot, int code) { return refuse_with_trace("lMod33", slot, code); }
int lMod34(int slot, int code) { return refuse_with_trace("lMod34", slot, code); }

}  // namespace zr70
