// Mode handlers whose states are not yet driven by the motion side: each
// refuses every command through the common refusal path (trace line, 0).
#include "core/runtime/mode_handlers.hpp"

#include "core/runtime/core_state.hpp"
#include "core/runtime/mode_admission.hpp"

namespace zr70 {

// Each handler passes its own name to refuse_with_trace, so the trace line tells which state
// refused the code. No mode or command field is written here. mode_handlers_rmrc.cpp defines the
// same functions in the same namespace, so a program can link one of the two files but not both.
int lMod13(int slot, int code) { return refuse_with_trace("lMod13", slot, code); }
int lMod14(int slot, int code) { return refuse_with_trace("lMod14", slot, code); }
int lMod18(int slot, int code) { return refuse_with_trace("lMod18", slot, code); }
int lMod19(int slot, int code) { return refuse_with_trace("lMod19", slot, code); }
int lMod20(int slot, int code) { return refuse_with_trace("lMod20", slot, code); }
int lMod21(int slot, int code) {
    // Reading the mode flag picks the trace name: non-zero gives lMod21-1 and zero gives lMod21-2,
    // the names the two servo lock tables use.
    return refuse_with_trace(slot_of(slot).state.mode[2] != 0 ? "lMod21-1" : "lMod21-2", slot, code);
}
int lMod25(int slot, int code) { return refuse_with_trace("lMod25", slot, code); }
int lMod26(int slot, int code) { return refuse_with_trace("lMod26", slot, code); }
int lMod27(int slot, int code) { return refuse_with_trace("lMod27", slot, code); }
int lMod28(int slot, int code) { return refuse_with_trace("lMod28", slot, code); }
int lMod30(int slot, int code) { return refuse_with_trace("lMod30", slot, code); }
int lMod31(int slot, int code) { return refuse_with_trace("lMod31", slot, code); }
int lMod33(int slot, int code) { return refuse_with_trace("lMod33", slot, code); }

}  // namespace zr70
