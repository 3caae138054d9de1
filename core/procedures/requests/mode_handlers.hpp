// The mode handlers of the arm states, one per handler index of the ModeTable.
#pragma once

namespace zr70 {

struct CoreSlot;

int lMod03(CoreSlot& s, int code);
int lMod08(CoreSlot& s, int code);
int lMod09(CoreSlot& s, int code);
int lMod10(CoreSlot& s, int code);
int lMod11(CoreSlot& s, int code);
int lMod12(CoreSlot& s, int code);
int lMod13(CoreSlot& s, int code);
int lMod14(CoreSlot& s, int code);
int lMod15(CoreSlot& s, int code);
int lMod16(CoreSlot& s, int code);
int lMod17(CoreSlot& s, int code);
int lMod18(CoreSlot& s, int code);
int lMod19(CoreSlot& s, int code);
int lMod20(CoreSlot& s, int code);
int lMod21(CoreSlot& s, int code);
int lMod22(CoreSlot& s, int code);
int lMod25(CoreSlot& s, int code);
int lMod26(CoreSlot& s, int code);
int lMod27(CoreSlot& s, int code);
int lMod28(CoreSlot& s, int code);
int lMod29(CoreSlot& s, int code);
int lMod30(CoreSlot& s, int code);
int lMod31(CoreSlot& s, int code);
int lMod32(CoreSlot& s, int code);
int lMod33(CoreSlot& s, int code);
int lMod34(CoreSlot& s, int code);

// States 22 and 31 wait before they hold a suspended motion (code 25): the
// handler asks task 2's timer for the code below and ends; on its message the
// dispatcher runs the hold.
inline constexpr int kSuspendWaitMs = 20;
int lMod22_hold_after_wait(CoreSlot& s);
int lMod31_hold_after_wait(CoreSlot& s);

}  // namespace zr70
