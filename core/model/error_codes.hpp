// The error codes of the system: those the core sets in an arm's error word or returns from its
// stores and checks, and those the arm library returns itself, each named after its text in the
// library's error texts. The per-axis families are named by their S1 code: the code of axis i
// (S1 = 0 to W2 = 6) is that code minus i.
#pragma once

#include <cstdint>

namespace zr70 {

// File and library family: the library's own results.
inline constexpr int32_t kErrFile = -1;             // "The specified file does not exist"; any unusable file
inline constexpr int32_t kErrNotFinite = kErrFile;  // a float argument that is not finite (NaN, +inf, -inf)
inline constexpr int32_t kErrFileWrite = -3;        // "File write failure"
inline constexpr int32_t kErrNoAcknowledge = -4;    // "Failed to Interrupt into 486": no answer, or host gone
inline constexpr int32_t kErrNotOpened = -5;        // "zr_opn_arm() not executed"
inline constexpr int32_t kErrLibraryMemory = -6;    // "Memory allocation failure" (the library's)
inline constexpr int32_t kErrWhileControl = -7;  // "Parameters are not allowed to be modified while control."
inline constexpr int32_t kErrAngleRange = -8;    // "A specified degree of Teaching data is out of range"
inline constexpr int32_t kErrNoArm = -20;        // "Designated arm not exist"; also a missing record pointer
inline constexpr int32_t kErrPlaybackMode = -23;   // "Incorrect mode of playback motion"
inline constexpr int32_t kErrDeleteKind = -24;     // "Wrong Teaching point deletion type."
inline constexpr int32_t kErrAttributeKind = -25;  // "Wrong modification type for Teaching point attribution"
inline constexpr int32_t kErrProfile = -26;        // "Wrong attribution of registered point velocity profile"
inline constexpr int32_t kErrAddKind = -27;        // "Wrong data type for Teaching point"
inline constexpr int32_t kErrChangeKind = -28;     // "Wrong Teaching point operation type"
inline constexpr int32_t kErrVelocityKind = -29;   // "Incorrect mode of default velocity change"
inline constexpr int32_t kErrVelocityMode = -30;   // "Wrong control mode type for velocity"
inline constexpr int32_t kErrJointMode = -31;      // "Wrong control mode type for redundant axis"
inline constexpr int32_t kErrJointDirection = -32;    // "Wrong operation type for redundant axis"
inline constexpr int32_t kErrMatrixKind = -33;        // "Wrong control mode type for target tip matrix"
inline constexpr int32_t kErrDirectKind = -34;        // "Wrong direct control type"
inline constexpr int32_t kErrPort = -35;              // "Wrong digital input/output port designation"
inline constexpr int32_t kErrChannel = -36;           // "Wrong digital input/output channel designation"
inline constexpr int32_t kErrCodeNotDefined = -37;    // "The error code is not defined."
inline constexpr int32_t kErrBoard = -38;             // "Wrong digital input/output board designation"
inline constexpr int32_t kErrDiOrDo = -39;            // "Wrong digital input/output DI or DO designation"
inline constexpr int32_t kErrNoProject = -40;         // "Project is not loaded"
inline constexpr int32_t kErrUnmapFirstRange = -100;  // "Error occurred in WinRTUnMapMemory"
inline constexpr int32_t kErrOpenDevice = -200;       // "Error occurred in WinRTOpenNamedDevice"

// Command family.
inline constexpr int32_t kErrCommandFormat = -1001;      // "Format do not match with command"
inline constexpr int32_t kErrUnavailableInMode = -1002;  // "Unavailable command under the current mode"
inline constexpr int32_t kErrCommandInvalid = -1003;     // "Command invalid"
inline constexpr int32_t kErrJointSpeedFirst = -1010;    // "S1 axis exceeding speed limit", - (1010 + i)
inline constexpr int32_t kErrS3Speed = kErrJointSpeedFirst - 2;  // "S3 axis exceeding speed limit"
inline constexpr int32_t kErrTipSpeed = -1018;                   // "Exceeding tip position velocity limit"
inline constexpr int32_t kErrOrientationSpeed = -1019;           // "Exceeding tip orientation velocity limit"
inline constexpr int32_t kErrSafetyAngleFirst = -1020;  // "S1 axis exceeding safety angle", - (1020 + i)
// "S1 axis exceeding the motion limit of the target angle", - (1030 + i)
inline constexpr int32_t kErrTargetAngleLimitFirst = -1030;
inline constexpr int32_t kErrHalfTurnRotation = -1038;   // "NOA calculation cannot be executed"
inline constexpr int32_t kErrGenerationBlocked = -1039;  // "Generation not allowed for keeping ..."
inline constexpr int32_t kErrNoMemory = -1040;           // "Memory allocation failure"
inline constexpr int32_t kErrPriorNeeded = -1041;        // "Prior procedure needed to issue this command"
inline constexpr int32_t kErrArcDesignation = -1042;     // "Wrong designation for circle or arc"
inline constexpr int32_t kErrNoNext = -1043;             // "Next pointer not exist"
inline constexpr int32_t kErrNoPrevious = -1044;         // "Previous pointer not exists"
inline constexpr int32_t kErrNoPlaybackData = -1046;     // "Playback data not existed"
inline constexpr int32_t kErrNotFound = -1047;           // "Failed to find playback data"
inline constexpr int32_t kErrReplaced = -1048;           // "Accepted as replace command"
inline constexpr int32_t kErrPointerAccident = -1049;    // "Accident of pointer management"
inline constexpr int32_t kErrCutToSphere = -1050;        // "Target value is out of controllable range ..."
inline constexpr int32_t kErrOutOfRange = -1051;  // "Designated parameter exceeded available setting range"
inline constexpr int32_t kErrNoaInvalid = -1060;  // "Designated NOA is not appropriate"
// "End of CP Data is Retrieved as Each Axis Attribution"
inline constexpr int32_t kErrRecordingEnded = -1061;
inline constexpr int32_t kErrRmrcRange = -1062;             // "Exceeding RMRC controllable range"
inline constexpr int32_t kErrCpRetrieving = -1063;          // "Not Available while retrieving CP Data"
inline constexpr int32_t kErrCpLimit = -1064;               // "Exceeded max No. of interpolation"
inline constexpr int32_t kErrArcPoints = -1065;             // "Can not generate circle or arc"
inline constexpr int32_t kErrValueTooLargeOrSmall = -1080;  // "Too large or too small designated value"
inline constexpr int32_t kErrNoEachAxisApproach = -1081;    // "Can not approached by each axis control"
// "Continuous operation not allowed in teaching mode"
inline constexpr int32_t kErrContinuousInTeach = -1098;
inline constexpr int32_t kErrExternalTeachMode = -1099;  // "Changed into teaching mode by external operation"
// "Teach lock can not be turned on except in ..."
inline constexpr int32_t kErrTeachLockOutsideTeach = -1100;
inline constexpr int32_t kErrNoKeyData = -1101;  // "Teaching data for specified key not exist"
inline constexpr int32_t kErrKeyChange = -1103;  // "Cannot change the key of Teaching data."

// Interference areas (cubes).
inline constexpr int32_t kErrCubeNumber = -1200;    // "Interfere range specified No. error"
inline constexpr int32_t kErrCubeSides = -1201;     // "... side length can not be set to this cube."
inline constexpr int32_t kErrCubeUpper = -1202;     // "... upper limit teach can not be given to this cube."
inline constexpr int32_t kErrCubeLower = -1203;     // "... lower limit teach can not be given to this cube."
inline constexpr int32_t kErrCubeCentre = -1205;    // "... center value teach can not be given to this cube."
inline constexpr int32_t kErrCubeSelector = -1206;  // "Unknown cube parameter settings"
inline constexpr int32_t kErrCubeNumbers = -1207;   // "... can not set the information to this cube."

// Keys and JUMP data.
inline constexpr int32_t kErrKeyIndex = -1249;  // "Wrong designating number of key acquisition"
// "The Teaching data specified by Key doesn't have the ... ID ..."
inline constexpr int32_t kErrKeyNumber = -1250;
inline constexpr int32_t kErrNoJumpData = -1251;  // "Designated teaching point doesn't have JUMP data"
// "The Teaching data specified by Key doesn't have the number's JUMP ..."
inline constexpr int32_t kErrJumpIndex = -1252;
// "The Teaching point specified by ID attribute doesn't have JUMP data"
inline constexpr int32_t kErrIdNoJump = -1253;
inline constexpr int32_t kErrJumpMissing = -1254;   // "JUMP data set in teaching point attribute not found"
inline constexpr int32_t kErrJumpParam = -1255;     // "Wrong parameter for retrieving and setting JUMP data"
inline constexpr int32_t kErrJumpKeyParam = -1256;  // "Wrong parameter for retrieving and setting JUMP data"

// Parameters.
// "The motion velocity of the parameter is exceeding ..."
inline constexpr int32_t kErrParamVelocity = -1350;

// Motion family.
inline constexpr int32_t kErrAxisLimitFirst = -2020;  // "S1 axis exceeding axis limit angle", - (2020 + i)
// "S1 axis exceeding angle limit in direct control", - (2030 + i)
inline constexpr int32_t kErrWindowBase = -2030;
// "Can not turn into RMRC control from  the current position"
inline constexpr int32_t kErrOutsideSphere = -2051;
inline constexpr int32_t kErrCheckingTime = -2070;  // "Stopped automatically by exceeding checking time"
inline constexpr int32_t kErrNotReached = -2071;    // "Did not reach target value"
// "S1 Axis Sync. Error (Exceeding deviation limit)", - (2080 + i)
inline constexpr int32_t kErrSyncDeviationFirst = -2080;
// "Tip orientation deviation error in RMRC control"
inline constexpr int32_t kErrOrientationDeviation = -2091;
inline constexpr int32_t kErrInterfering = -2100;  // "Interfering to cube"
// "Motion can not be continued or started at the arm singular point.", three causes.
inline constexpr int32_t kErrSingularW2Run = -2200;
inline constexpr int32_t kErrSingularSmallNumerators = -2201;
inline constexpr int32_t kErrSingularScale = -2202;

// Hardware family.
inline constexpr int32_t kErrControlNotStarted = -3000;    // "Control not started"
inline constexpr int32_t kErrEmergencyStop = -3001;        // "Emergency stop has been pressed."
inline constexpr int32_t kErrArcnetCommunication = -3002;  // "Arc net communication error"
inline constexpr int32_t kErrNotInForceControl = -3010;    // "Not in force control"
inline constexpr int32_t kErrMasterStatus = -3070;  // "Communication integral servo (master) status error"
inline constexpr int32_t kErrDriverStatusFirst = -3071;  // "Servo driver (S1) status error", - (3071 + i)
// "Error at issuing communication/control start command"
inline constexpr int32_t kErrStartCommandIssue = -3091;
inline constexpr int32_t kErrInitCommandIssue = -3093;  // "Error at issuing initializing command"

// Mode management.
inline constexpr int32_t kErrModeManagement = -4000;  // "Mode management error"

// Codes of the library that have no text (their error message is the unknown-code form).
inline constexpr int32_t kErrHostNotIdle = -89;  // the started host did not become ready
inline constexpr int32_t kErrHostMissing = -90;  // no host after the start, or its core never ran

// Codes of the core that have no text in the library (its error message is the unknown-code form).
inline constexpr int32_t kErrLogRunning = -1500;       // a sampling log start while a log runs
inline constexpr int32_t kErrLogMemory = -1501;        // no memory for the log's records
inline constexpr int32_t kErrLogFile = -1502;          // the log file cannot be written
inline constexpr int32_t kErrLogEmpty = -1503;         // a log end without a record
inline constexpr int32_t kErrUnexpectedSender = 9999;  // a task message from an unexpected sender

}  // namespace zr70
