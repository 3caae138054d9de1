// The mode handlers of the arm states, one per handler index of the ModeTable.
#pragma once

namespace zr70 {

// Declares the per-state handlers, which take a slot and a command code and return an int. The
// shared signature lets one table hold them all. Indices 23 and 24 have no function of their own,
// because lMod15 and lMod21 serve those states by testing the mode flag.
int lMod03(int slot, int code);
int lMod08(int slot, int code);
int lMod09(int slot, int code);
int lMod10(int slot, int code);
int lMod11(int slot, int code);
int lMod12(int slot, int code);
int lMod13(int slot, int code);
int lMod14(int slot, int code);
int lMod15(int slot, int code);
int lMod16(int slot, int code);
int lMod17(int slot, int code);
int lMod18(int slot, int code);
int lMod19(int slot, int code);
int lMod20(int slot, int code);
int lMod21(int slot, int code);
int lMod22(int slot, int code);
int lMod25(int slot, int code);
int lMod26(int slot, int code);
int lMod27(int slot, int code);
int lMod28(int slot, int code);
int lMod29(int slot, int code);
int lMod30(int slot, int code);
int lMod31(int slot, int code);
int lMod32(int slot, int code);
int lMod33(int slot, int code);
int lMod34(int slot, int code);

}  // namespace zr70
