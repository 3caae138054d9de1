// The command codes of the arm's requests and of the messages the core's tasks post to one
// another, as the handlers test and set them. The code lists of the state tables (the mode
// handlers' pass and target lists) stay numeric: they are tables of these codes themselves.
#pragma once

#include <cstdint>

namespace zr70 {

// Request classes (the handler table of task 2 is indexed by them).
inline constexpr int32_t kClassSystem = 0;
inline constexpr int32_t kClassMotion = 1;
inline constexpr int32_t kClassData = 3;
inline constexpr int32_t kClassControl = 4;
inline constexpr int32_t kClassSetting = 5;
inline constexpr int32_t kClassFrame = 6;
inline constexpr int32_t kClassOrder = 7;
inline constexpr int32_t kClassSub = 8;
inline constexpr int32_t kClassControlBlock = 9;

// Control start and end, stop, suspend and resume.
inline constexpr int32_t kCmdStartMachine = 1;  // control start on the machine
inline constexpr int32_t kCmdEndMachine = 2;    // control end; also the end the handlers pass on
// stop; also sent by the control step, the I/O check and the motion task
inline constexpr int32_t kCmdStop = 3;
inline constexpr int32_t kCmdSuspend = 25;           // suspend; also sent by the motion task
inline constexpr int32_t kCmdResume = 26;            // resume
inline constexpr int32_t kCmdHold = 225;             // hold requested by the motion task or the I/O check
inline constexpr int32_t kCmdStartSimulation = 301;  // control start in simulation
inline constexpr int32_t kCmdEndSimulation = 302;    // control end in simulation
inline constexpr int32_t kCmdDriverInit = 50;        // driver initialisation block

// Reports of the motion task and the cycle, and the segment types of playback.
inline constexpr int32_t kCmdMotionFinished = 4;  // the running motion, transition or correction has finished
// next segment: a point without motion of its own (interpolation 15)
inline constexpr int32_t kCmdSegmentNoMotion = 15;
inline constexpr int32_t kCmdSegmentCircle = 16;    // next segment: circle (interpolation 16)
inline constexpr int32_t kCmdSegmentArc = 17;       // next segment: arc (interpolation 17)
inline constexpr int32_t kCmdSegmentLine = 18;      // next segment: line (interpolation 18)
inline constexpr int32_t kCmdSegmentEachAxis = 21;  // next segment: each-axis (interpolation 21)
// next segment: rate-control move back from the current point
inline constexpr int32_t kCmdSegmentApproachBack = 89;
// next segment: rate-control move to the current point
inline constexpr int32_t kCmdSegmentApproachForward = 90;
inline constexpr int32_t kCmdSegmentRmrcToPoint = 220;  // next segment: rate-control move to a teaching point
// next segment: each-axis move to a teaching point
inline constexpr int32_t kCmdSegmentEachAxisToPoint = 221;
inline constexpr int32_t kCmdPlaybackEnded = 19;  // playback has ended
// rate-control approach to the current point (replaces 33)
inline constexpr int32_t kCmdRmrcMoveToPoint = 44;
inline constexpr int32_t kCmdIoCheckEvent = 45;   // I/O check event
inline constexpr int32_t kCmdTipCorrection = 87;  // tip correction after an each-axis approach
inline constexpr int32_t kCmdJumpSegment = 801;   // JUMP or list-wrap segment of playback

// Motions and motion modes.
inline constexpr int32_t kCmdEachAxis = 9;                   // each-axis move to the command targets
inline constexpr int32_t kCmdEachAxisVelocity = 10;          // each-axis velocity (jog) mode
inline constexpr int32_t kCmdSimpleWeightCompensation = 11;  // simplified self-weight compensation
inline constexpr int32_t kCmdWeightCompensation = 12;        // self-weight compensation on an axis mask
inline constexpr int32_t kCmdDirectOn = 27;                  // direct-teaching mode on
inline constexpr int32_t kCmdDirectOff = 31;                 // direct-teaching mode off
inline constexpr int32_t kCmdMoveToPoint = 33;               // move to the current teaching point
inline constexpr int32_t kCmdAxisMoveToPoint = 75;           // each-axis move to the current teaching point
inline constexpr int32_t kCmdAmplifier = 52;                 // amplifier state request
inline constexpr int32_t kCmdRedundancyMode = 53;  // redundancy mode, the mode in the command's integer value
inline constexpr int32_t kCmdRedundancyReset = 54;     // redundancy mode reset
inline constexpr int32_t kCmdHome = 60;                // move to the home posture
inline constexpr int32_t kCmdEscape = 61;              // move to the escape posture
inline constexpr int32_t kCmdSafety = 62;              // move to the safety posture
inline constexpr int32_t kCmdEachAxisMode = 77;        // each-axis real-time mode
inline constexpr int32_t kCmdBasePosition = 131;       // tip move, position in base coordinates
inline constexpr int32_t kCmdToolPosition = 132;       // tip move, position in tool coordinates
inline constexpr int32_t kCmdVelBasePosition = 133;    // tip velocity mode, position in base coordinates
inline constexpr int32_t kCmdVelTipPosition = 134;     // tip velocity mode, position in tool coordinates
inline constexpr int32_t kCmdVelTipOrientation = 135;  // tip velocity mode, orientation in tool coordinates
inline constexpr int32_t kCmdToolOrientation = 136;    // tip move, orientation in tool coordinates
inline constexpr int32_t kCmdRedundancyParameterMode = 137;  // redundant-axis parameter mode
inline constexpr int32_t kCmdDirectPosition = 138;           // real-time position mode
inline constexpr int32_t kCmdBaseOrientation = 139;          // tip move, orientation in base coordinates
inline constexpr int32_t kCmdVelBaseOrientation = 140;  // tip velocity mode, orientation in base coordinates
inline constexpr int32_t kCmdMatrixBase = 141;          // frame move in base coordinates
inline constexpr int32_t kCmdMatrixTip = 142;           // frame move in tool coordinates
inline constexpr int32_t kCmdMatrixAbsolute = 143;      // frame move to an absolute pose
inline constexpr int32_t kCmdRedundancyMove = 144;      // redundant-axis move
inline constexpr int32_t kCmdS3RotationMode = 145;      // redundant-axis rotation jog
inline constexpr int32_t kCmdVelBasePose = 146;         // tip velocity mode, pose in base coordinates
inline constexpr int32_t kCmdVelTipPose = 147;          // tip velocity mode, pose in tool coordinates
inline constexpr int32_t kCmdTimedJointMove = 999;      // each-axis move with its own values
inline constexpr int32_t kCmdFrames = 80;               // the two coordinate frames
inline constexpr int32_t kCmdVelocityOrder = 81;        // velocity order
inline constexpr int32_t kCmdDirectPositionOrder = 82;  // real-time position order
inline constexpr int32_t kCmdAxisOrder = 84;            // each-axis order
inline constexpr int32_t kCmdOffsetOrder = 514;         // position-offset order

// Teaching points and keys.
inline constexpr int32_t kCmdPlayList = 14;        // continuous playback with a repeat count
inline constexpr int32_t kCmdStepForward = 22;     // playback one point forward
inline constexpr int32_t kCmdStepBack = 23;        // playback one point backward
inline constexpr int32_t kCmdPlayBackward = 34;    // continuous playback backward
inline constexpr int32_t kCmdGoFirstPoint = 20;    // current point := the first point
inline constexpr int32_t kCmdGoLastPoint = 35;     // current point := the last point
inline constexpr int32_t kCmdGoNextMain = 66;      // current point := the next main point
inline constexpr int32_t kCmdGoPreviousMain = 67;  // current point := the previous main point
inline constexpr int32_t kCmdGoPointId = 68;       // current point := the point with the given ID attribute
// current point kept (the first of two kinds without a change)
inline constexpr int32_t kCmdKeepCurrentA = 71;
// current point kept (the second of two kinds without a change)
inline constexpr int32_t kCmdKeepCurrentB = 70;
inline constexpr int32_t kCmdCpRecordAfter = 28;  // continuous-path recording, points behind the current one
// continuous-path recording, the first point in front of the current one
inline constexpr int32_t kCmdCpRecordBefore = 65;
inline constexpr int32_t kCmdLinePointAfter = 29;   // PTP point, line interpolation, after the current point
inline constexpr int32_t kCmdLinePointBefore = 64;  // PTP point, line interpolation, before the current point
// PTP point, each-axis interpolation, after the current point
inline constexpr int32_t kCmdEachPointAfter = 43;
// PTP point, each-axis interpolation, before the current point
inline constexpr int32_t kCmdEachPointBefore = 73;
inline constexpr int32_t kCmdNoapPointAfter = 78;  // NOAP point, line interpolation, after the current point
// NOAP point, line interpolation, before the current point
inline constexpr int32_t kCmdNoapPointBefore = 79;
inline constexpr int32_t kCmdArcPoint1 = 701;              // PTP point, first point of an arc
inline constexpr int32_t kCmdArcPoint2 = 702;              // PTP point, second point of an arc
inline constexpr int32_t kCmdArcPoint3 = 703;              // PTP point, third point of an arc
inline constexpr int32_t kCmdNoapArcPoint1 = 704;          // NOAP point, first point of an arc
inline constexpr int32_t kCmdNoapArcPoint2 = 705;          // NOAP point, second point of an arc
inline constexpr int32_t kCmdNoapArcPoint3 = 706;          // NOAP point, third point of an arc
inline constexpr int32_t kCmdCirclePoint1 = 711;           // PTP point, first point of a circle
inline constexpr int32_t kCmdCirclePoint2 = 712;           // PTP point, second point of a circle
inline constexpr int32_t kCmdCirclePoint3 = 713;           // PTP point, third point of a circle
inline constexpr int32_t kCmdNoapCirclePoint1 = 714;       // NOAP point, first point of a circle
inline constexpr int32_t kCmdNoapCirclePoint2 = 715;       // NOAP point, second point of a circle
inline constexpr int32_t kCmdNoapCirclePoint3 = 716;       // NOAP point, third point of a circle
inline constexpr int32_t kCmdPointTipSpeed = 24;           // current point's tip position velocity
inline constexpr int32_t kCmdPointDwell = 51;              // current point's waiting time
inline constexpr int32_t kCmdPointProfile = 46;            // current point's velocity profile
inline constexpr int32_t kCmdPointSecondSpeed = 47;        // current point's second speed
inline constexpr int32_t kCmdPointJointAccuracy = 311;     // current point's joint accuracy
inline constexpr int32_t kCmdPointPositionAccuracy = 310;  // current point's position accuracy
inline constexpr int32_t kCmdPointJumpNumber = 312;        // current point's JUMP number
inline constexpr int32_t kCmdPointOutputs = 503;           // current point's digital outputs
inline constexpr int32_t kCmdPointId = 504;                // current point's ID attribute
inline constexpr int32_t kCmdDeleteStep = 69;              // delete the current point
inline constexpr int32_t kCmdDeleteNextStep = 36;          // delete the next point
inline constexpr int32_t kCmdDeleteKey = 37;               // delete a key (the active key for argument 0)
inline constexpr int32_t kCmdReplacePoint = 63;            // the current point takes the present angles
inline constexpr int32_t kCmdCurrentPoint = 42;            // the current point into the reply area
inline constexpr int32_t kCmdSelectedPoint = 76;           // a main or auxiliary point into the reply area
inline constexpr int32_t kCmdPlaybackVelocity = 72;        // playback velocity
inline constexpr int32_t kCmdPointComment = 74;            // current point's comment
inline constexpr int32_t kCmdRenumberPoints = 101;         // renumber the points of the list
inline constexpr int32_t kCmdSelectKey = 210;              // select a key
inline constexpr int32_t kCmdRenumberKey = 211;            // give the active key another number
inline constexpr int32_t kCmdJumpToComment = 212;  // current point := the point with the given comment
inline constexpr int32_t kCmdPointJump = 216;      // the JUMP record of a key's point into the reply area
inline constexpr int32_t kCmdDeleteJump = 313;     // delete a JUMP record
inline constexpr int32_t kCmdDownloadPoint = 40;   // teaching-data download, one point
inline constexpr int32_t kCmdUploadPoint = 41;     // teaching-data upload, one point
// Transfer phases of code 40 (the low byte of the request's first argument) and of code 41 (the
// phase the core gives each uploaded point).
inline constexpr int32_t kPhaseStart = 83;     // 'S'
inline constexpr int32_t kPhaseContinue = 67;  // 'C'
inline constexpr int32_t kPhaseEnd = 69;       // 'E'
// A code-40 request with phase 0 sends no point: it ends the transfers that a client left open
// (a download without its end phase is dropped, the upload starts again from the key's head).
// The library sends it when it takes the arm's mutex over from a client that died holding it.
inline constexpr int32_t kPhaseEndTransfers = 0;
inline constexpr int32_t kCmdKeyAtIndex = 240;   // the key at an index
inline constexpr int32_t kCmdJumpAtIndex = 241;  // the JUMP record at an index
inline constexpr int32_t kCmdJumpEnable = 242;   // JUMP evaluation on or off
inline constexpr int32_t kCmdStoreJump = 243;    // store a JUMP record
inline constexpr int32_t kCmdPlayMode = 244;     // teaching or playback mode
inline constexpr int32_t kCmdTeachLock = 245;    // teach lock

// Interference areas (class 1).
inline constexpr int32_t kCmdCubeDefine = 230;   // define an area by its corners
inline constexpr int32_t kCmdCubeTeach = 231;    // teach a corner or the centre of an area
inline constexpr int32_t kCmdCubeSides = 232;    // side lengths of an area
inline constexpr int32_t kCmdCubeComment = 233;  // comment of an area
inline constexpr int32_t kCmdCubeClear = 234;    // clear an area
inline constexpr int32_t kCmdCubeEnable = 235;   // area check on or off
inline constexpr int32_t kCmdCubeRead = 236;     // an area's record into the reply area

// Postures, parameters and settings.
inline constexpr int32_t kCmdHomePosture = 57;       // store the home posture
inline constexpr int32_t kCmdEscapePosture = 58;     // store the escape posture
inline constexpr int32_t kCmdSafetyPosture = 59;     // store the safety posture
inline constexpr int32_t kCmdDefineHome = 601;       // the present angles become the home posture
inline constexpr int32_t kCmdDefineEscape = 611;     // the present angles become the escape posture
inline constexpr int32_t kCmdDefineSafety = 621;     // the present angles become the safety posture
inline constexpr int32_t kCmdJointVelocities = 48;   // default joint velocities
inline constexpr int32_t kCmdTipVelocity = 49;       // default tip position velocity
inline constexpr int32_t kCmdOrientVelocity = 55;    // default tip orientation velocity
inline constexpr int32_t kCmdToolOffset = 56;        // tool words of the parameters
inline constexpr int32_t kCmdTextChunk = 5;          // robot or tool text download, one chunk
inline constexpr int32_t kCmdStoreDefinitions = 6;   // store the definitions
inline constexpr int32_t kCmdLoadControl = 8;        // client parameters
inline constexpr int32_t kCmdConditionMasks = 91;    // digital input condition masks
inline constexpr int32_t kCmdMounting = 92;          // arm mounting direction
inline constexpr int32_t kCmdOutputHold = 93;        // digital output mode
inline constexpr int32_t kCmdOutputs = 94;           // digital outputs (sub channel)
inline constexpr int32_t kCmdDoMask = 95;            // digital output mask (sub channel)
inline constexpr int32_t kCmdDiMask = 96;            // digital input mask (sub channel)
inline constexpr int32_t kCmdCheckingTime = 103;     // checking time of the streaming modes
inline constexpr int32_t kCmdTimeScale = 105;        // time scale
inline constexpr int32_t kCmdSpeedOverride = 106;    // speed override (sub channel)
inline constexpr int32_t kCmdOffsetSpeed = 516;      // position-offset speed
inline constexpr int32_t kCmdPointOutputsOn = 500;   // point outputs on
inline constexpr int32_t kCmdPointOutputsOff = 501;  // point outputs off
inline constexpr int32_t kCmdIoCheckSwitch = 505;    // I/O flag 4
inline constexpr int32_t kCmdForceTargets = 520;     // force targets
inline constexpr int32_t kCmdForceOn = 530;          // force control on
inline constexpr int32_t kCmdForceOff = 531;         // force control off
inline constexpr int32_t kCmdControlBlock = 502;     // control parameter block
inline constexpr int32_t kCmdLogStart = 668;         // sampling log start
inline constexpr int32_t kCmdLogEnd = 669;           // sampling log end
inline constexpr int32_t kCmdDdmWord = 202;          // DDM word

// System class (class 0).
inline constexpr int32_t kCmdClearError = 100;       // clear the arm error
inline constexpr int32_t kCmdCompletionCheck = 102;  // completion check
inline constexpr int32_t kCmdTraxelSelect = 200;     // traxel value
inline constexpr int32_t kCmdTraxelMode = 201;       // traxel mode
inline constexpr int32_t kCmdCoreLoadsFile = 993;    // the core loads the parameter file
inline constexpr int32_t kCmdCoreSavesFile = 994;    // the core saves the parameter file

// Data class (class 3).
inline constexpr int32_t kCmdSetProject = 214;  // the project block into the core
inline constexpr int32_t kCmdGetProject = 215;  // the project block into the reply area

}  // namespace zr70
