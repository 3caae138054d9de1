// The arm's control states as the mode triple names them: (control mode,
// sub-mode, mode flag), the words the reply publishes and the control step
// reads from its request words every cycle.
#pragma once

#include <cstdint>

namespace zr70 {

struct ModeTriple {
    int32_t mode;
    int32_t sub_mode;
    int32_t flag;
};

// The mode flag: what the state is part of.
inline constexpr int32_t kModeFlagNone = 0;
inline constexpr int32_t kModeFlagPlayback = 1;       // a playback runs, is suspended or has ended
inline constexpr int32_t kModeFlagRmrcApproach = 2;   // the rate-control approach to a teaching point
inline constexpr int32_t kModeFlagTipCorrection = 3;  // the tip correction after an each-axis approach

// Control mode 0.
inline constexpr ModeTriple kBrakeStop{0, 0, kModeFlagNone};
// Control mode 2: each-axis angle control.
inline constexpr ModeTriple kAxisAngleControl{2, 1, kModeFlagNone};   // an each-axis move runs
inline constexpr ModeTriple kAxisAngleVelocity{2, 2, kModeFlagNone};  // each-axis jog
// Control mode 3: each-axis servo lock and the each-axis playback states.
inline constexpr ModeTriple kAxisCorrection{3, 0, kModeFlagNone};  // the each-axis approach before playback
inline constexpr ModeTriple kAxisCorrectionInPlayback{3, 0, kModeFlagPlayback};
inline constexpr ModeTriple kAxisPlaybackBetween{3, 1, kModeFlagPlayback};  // between segments
inline constexpr ModeTriple kServoLock{3, 2, kModeFlagNone};
inline constexpr ModeTriple kAxisServoLock{3, 3, kModeFlagNone};  // after an each-axis move or jog
inline constexpr ModeTriple kAxisServoLockPlayback{3, 3, kModeFlagPlayback};  // a playback suspended or ended
inline constexpr ModeTriple kAxisPlaybackWait{3, 4, kModeFlagPlayback};       // waiting for playback start
inline constexpr ModeTriple kPlaybackEachAxis{3, 5, kModeFlagPlayback};       // each-axis interpolation
inline constexpr ModeTriple kAxisRealTime{3, 6, kModeFlagNone};
inline constexpr ModeTriple kPlaybackAxisToPoint{3, 7, kModeFlagPlayback};  // each-axis move between points
// Control mode 4: resolved motion rate control and the Cartesian playback states.
inline constexpr ModeTriple kRmrcEntry{4, 0, kModeFlagNone};  // the redundant-axis entry phase
inline constexpr ModeTriple kRmrcEntryPlayback{4, 0, kModeFlagPlayback};
inline constexpr ModeTriple kRmrcEntryApproach{4, 0, kModeFlagRmrcApproach};
inline constexpr ModeTriple kRmrcEntryTipCorrection{4, 0, kModeFlagTipCorrection};
inline constexpr ModeTriple kRmrcControl{4, 1, kModeFlagNone};  // a tip move or tip jog runs
inline constexpr ModeTriple kRmrcServoLock{4, 2, kModeFlagNone};
inline constexpr ModeTriple kRmrcServoLockPlayback{4, 2, kModeFlagPlayback};
inline constexpr ModeTriple kRmrcServoLockApproach{4, 2, kModeFlagRmrcApproach};
inline constexpr ModeTriple kPlaybackCircle{4, 3, kModeFlagPlayback};
inline constexpr ModeTriple kPlaybackLine{4, 4, kModeFlagPlayback};
inline constexpr ModeTriple kPlaybackArc{4, 5, kModeFlagPlayback};
inline constexpr ModeTriple kRmrcPlaybackWait{4, 6, kModeFlagRmrcApproach};  // waiting for playback start
inline constexpr ModeTriple kRmrcPlaybackWaitCorrected{4, 6, kModeFlagTipCorrection};
inline constexpr ModeTriple kTipCorrection{4, 7, kModeFlagPlayback};
inline constexpr ModeTriple kRedundantAxisControl{4, 8, kModeFlagNone};
inline constexpr ModeTriple kRmrcRealTime{4, 9, kModeFlagNone};
inline constexpr ModeTriple kPlaybackConversion{4, 10, kModeFlagPlayback};  // coordinates conversion
inline constexpr ModeTriple kS3Interpolation{4, 11, kModeFlagNone};
inline constexpr ModeTriple kPlaybackRmrcToPoint{4, 12,
                                                 kModeFlagPlayback};  // rate-control move between points
// Control mode 5: direct teaching.
inline constexpr ModeTriple kSimpleWeightCompensation{5, 2, kModeFlagNone};
inline constexpr ModeTriple kWeightCompensation{5, 3, kModeFlagNone};

}  // namespace zr70
