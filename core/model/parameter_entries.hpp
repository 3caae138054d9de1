// The entry numbers of the machine parameter block Prm (records.hpp): the first entry of each
// group, as the core, the library and the console address the block. Constants only, so that a
// client that has the record from the library's own header can name its entries too.
#pragma once

namespace zr70 {

inline constexpr int kPrmEntries = 180;
inline constexpr int kPrmFirstInt = 166;
inline constexpr int kPrmSpaFirst = 173;
inline constexpr int kPrmSpaCount = 7;

inline constexpr int kPrmUpperLimit = 0;         // 0..6 upper joint limits
inline constexpr int kPrmLowerLimit = 7;         // 7..13 lower joint limits
inline constexpr int kPrmMaxJointSpeed = 14;     // 14..20 maximum joint speeds (play)
inline constexpr int kPrmTipSpeedLimit = 21;     // tip speed limit (play)
inline constexpr int kPrmOrientSpeedLimit = 22;  // orientation speed limit (play)
inline constexpr int kPrmJointSpeed = 23;        // 23..29 default each-axis speeds (play)
inline constexpr int kPrmTipSpeed = 30;          // default tip speed (play)
inline constexpr int kPrmOrientSpeed = 31;       // default orientation speed (play)
inline constexpr int kPrmTeachLimit = 32;        // 32..40 limits of the teaching modes
inline constexpr int kPrmTeachHigh = 41;         // 41..49 speeds of teaching mode 3 (High)
inline constexpr int kPrmTeachMid = 50;          // 50..58 speeds of teaching mode 2 (Mid)
inline constexpr int kPrmTeachLow = 59;          // 59..67 speeds of teaching mode 1 (Low)
inline constexpr int kPrmSpeedGroup = 9;         // seven joints, tip, orientation
inline constexpr int kPrmGainBase = 68;          // 68..74 gains in base coordinates, then integral
inline constexpr int kPrmGainHold = 75;          // 75..81 position-hold gains S1 to W2
inline constexpr int kPrmGainTool = 82;          // 82..88 gains in tool coordinates, then integral
inline constexpr int kPrmGainEntries = 21;       // the three gain rows, 68..88
inline constexpr int kPrmGravityWords = 89;      // 89..92 gravity-model words
inline constexpr int kPrmInPosition = 96;        // 96..98 in-position tolerances of axis groups
inline constexpr int kPrmMaxOrientDeviation = 100;
inline constexpr int kPrmSpeedRatio = 101;  // commanded speed ratio
inline constexpr int kPrmSingularRatioFloor = 102;
inline constexpr int kPrmTransAccel = 103;
inline constexpr int kPrmTransDecel = 104;
inline constexpr int kPrmJointAccel = 105;  // joints and rotation
inline constexpr int kPrmJointDecel = 106;
inline constexpr int kPrmTorqueDivisor = 107;       // direct teaching
inline constexpr int kPrmWristSingularAngle = 108;  // stored in degrees
inline constexpr int kPrmBaseSingularRadius = 109;
inline constexpr int kPrmLinkLength = 110;  // 110..116 link lengths L0 to L6
inline constexpr int kPrmLinkCount = 7;
inline constexpr int kPrmGravityModel = 117;  // 117..130 gravity model
inline constexpr int kPrmGravityModelCount = 14;
inline constexpr int kPrmHomePosture = 131;    // 131..137
inline constexpr int kPrmSafetyPosture = 138;  // 138..144
inline constexpr int kPrmEscapePosture = 145;  // 145..151
inline constexpr int kPrmToolOffset = 152;     // 152..154 tool offset x, y, z
inline constexpr int kPrmToolSpare = 155;      // 155..157 unread; the tool request sends 0
inline constexpr int kPrmToolSpareCount = 3;
inline constexpr int kPrmHandZOffset = 158;         // extra offset along the hand z axis (work surface)
inline constexpr int kPrmIntegralLimitTrans = 159;  // mm
inline constexpr int kPrmIntegralLimitRot = 160;    // stored in degrees
inline constexpr int kPrmSpeedRatioRate = 161;
inline constexpr int kPrmW2RunCycles = 162;
inline constexpr int kPrmRampMode = 169;  // int
inline constexpr int kPrmFriction = 170;  // 170..172 friction torques S2, E1, W1 (int)
// spa indices (Prm::spa(k)).
inline constexpr int kSpaDriverAxes = 0;  // 7 or 8 select driver kinds 7 and 8
inline constexpr int kSpaArmAxes = 2;     // 6 a six-axis arm, anything else seven
inline constexpr int kSpaTraxelMode = 6;  // 2 normal, anything else calibration

}  // namespace zr70
