// The named error codes of the core and the library against the library's error texts: each
// constant has a text in the table, the text begins with that number, and its message is the one
// the name stands for; each per-axis family has a text for every axis; the codes named as having
// no text have none.
#include "core/model/error_codes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zrlib/zrlib.h"

namespace {

using namespace zr70;

// Holds the named constants against what zr_err_mes returns for them, in both directions. Every
// lookup goes through text_of, which hands back the result and the text together. One test walks a
// table of constants and messages, one derives the per-axis codes from the first code of each
// family, and one expects the lookup to fail. The value -37 plays two parts: as a result it says
// that a code has no text, while as a code passed in it has a text of its own. The tests share no
// state and can run in any order.
constexpr int32_t kCodeNotDefined = -37;

// Result and text are kept apart because a failed lookup also fills the buffer: an unknown code
// gives -37 together with a sentence naming the code.
struct Text {
    int32_t result;
    std::string text;
};

// Each call uses its own buffer, so nothing from an earlier lookup can be mistaken for the present
// text. The returned string owns a copy and stays valid after the buffer is gone.
Text text_of(int32_t code) {
    // Zero-filling means that a call which writes nothing yields an empty string, which then fails
    // the comparison, instead of a read of indeterminate bytes.
    char buffer[ZR_ERR_MES_BUFFER_SIZE] = {};
    const int32_t result = zr_err_mes(code, buffer);
    return {result, buffer};
}

// The number is taken from the constant and the message from the table, so a constant moved to
// another number meets that number's message and fails. Constants that share a message, such as
// the three singular-point codes, are told apart by number alone, and that number comes from the
// constant itself.
TEST(ErrorCodes, EachNamedCodeHasItsTextInTheLibrary) {
    // The message is stored without its leading number, which the comparison adds from the code.
    // The numeric value is therefore not repeated in this table.
    struct Row {
        int32_t code;
        const char* message;
    };
    // kErrFile and kErrNotFinite expect the same message. In the library's texts it belongs to -1
    // alone, so both names have to stand for that value.
    const Row rows[] = {
        {kErrFile, "The specified file does not exist"},
        {kErrNotFinite, "The specified file does not exist"},
        {kErrFileWrite, "File write failure"},
        {kErrNoAcknowledge, "Failed to Interrupt into 486"},
        {kErrNotOpened, "zr_opn_arm() not executed"},
        {kErrLibraryMemory, "Memory allocation failure"},
        {kErrWhileControl, "Parameters are not allowed to be modified while control."},
        {kErrAngleRange, "A specified degree of Teaching data is out of range"},
        {kErrNoArm, "Designated arm not exist"},
        {kErrPlaybackMode, "Incorrect mode of playback motion"},
        {kErrDeleteKind, "Wrong Teaching point deletion type."},
        {kErrAttributeKind, "Wrong modification type for Teaching point attribution"},
        {kErrProfile, "Wrong attribution of registered point velocity profile"},
        {kErrAddKind, "Wrong data type for Teaching point"},
        {kErrChangeKind, "Wrong Teaching point operation type"},
        {kErrVelocityKind, "Incorrect mode of default velocity change"},
        {kErrVelocityMode, "Wrong control mode type for velocity"},
        {kErrJointMode, "Wrong control mode type for redundant axis"},
        {kErrJointDirection, "Wrong operation type for redundant axis"},
        {kErrMatrixKind, "Wrong control mode type for target tip matrix"},
        {kErrDirectKind, "Wrong direct control type"},
        {kErrPort, "Wrong digital input/output port designation"},
        {kErrChannel, "Wrong digital input/output channel designation"},
        {kErrCodeNotDefined, "The error code is not defined."},
        {kErrBoard, "Wrong digital input/output board designation"},
        {kErrDiOrDo, "Wrong digital input/output DI or DO designation"},
        {kErrNoProject, "Project is not loaded"},
        {kErrUnmapFirstRange, "Error occurred in WinRTUnMapMemory"},
        {kErrOpenDevice, "Error occurred in WinRTOpenNamedDevice"},
        {kErrCommandFormat, "Format do not match with command"},
        {kErrUnavailableInMode, "Unavailable command under the current mode"},
        {kErrCommandInvalid, "Command invalid"},
        {kErrJointSpeedFirst, "S1 axis exceeding speed limit"},
        {kErrS3Speed, "S3 axis exceeding speed limit"},
        {kErrTipSpeed, "Exceeding tip position velocity limit"},
        {kErrOrientationSpeed, "Exceeding tip orientation velocity limit"},
        {kErrSafetyAngleFirst, "S1 axis exceeding safety angle"},
        {kErrTargetAngleLimitFirst, "S1 axis exceeding the motion limit of the target angle"},
        {kErrHalfTurnRotation, "NOA calculation cannot be executed"},
        {kErrGenerationBlocked, "Generation not allowed for keeping Teaching data sequence"},
        {kErrNoMemory, "Memory allocation failure"},
        {kErrPriorNeeded, "Prior procedure needed to issue this command"},
        {kErrArcDesignation, "Wrong designation for circle or arc"},
        {kErrNoNext, "Next pointer not exist"},
        {kErrNoPrevious, "Previous pointer not exists"},
        {kErrNoPlaybackData, "Playback data not existed"},
        {kErrNotFound, "Failed to find playback data"},
        {kErrReplaced, "Accepted as replace command"},
        {kErrPointerAccident, "Accident of pointer management"},
        {kErrCutToSphere, "Target value is out of controllable range (arm length not enough)"},
        {kErrOutOfRange, "Designated parameter exceeded available setting range"},
        {kErrNoaInvalid, "Designated NOA is not appropriate"},
        {kErrRecordingEnded, "End of CP Data is Retrieved as Each Axis Attribution"},
        {kErrRmrcRange, "Exceeding RMRC controllable range"},
        {kErrCpRetrieving, "Not Available while retrieving CP Data"},
        {kErrCpLimit, "Exceeded max No. of interpolation"},
        {kErrArcPoints, "Can not generate circle or arc"},
        {kErrValueTooLargeOrSmall, "Too large or too small designated value"},
        {kErrNoEachAxisApproach, "Can not approached by each axis control"},
        {kErrContinuousInTeach, "Continuous operation not allowed in teaching mode"},
        {kErrExternalTeachMode, "Changed into teaching mode by external operation"},
        {kErrTeachLockOutsideTeach, "Teach lock can not be turned on except in teaching mode"},
        {kErrNoKeyData, "Teaching data for specified key not exist"},
        {kErrKeyChange, "Cannot change the key of Teaching data."},
        {kErrCubeNumber, "Interfere range specified No. error"},
        {kErrCubeSides, "Having another cube attribution, side length can not be set to this cube."},
        {kErrCubeUpper, "Having another cube attribution, upper limit teach can not be given to this cube."},
        {kErrCubeLower, "Having another cube attribution, lower limit teach can not be given to this cube."},
        {kErrCubeCentre,
         "Having another cube attribution, center value teach can not be given to this cube."},
        {kErrCubeSelector, "Unknown cube parameter settings"},
        {kErrCubeNumbers, "Having another cube attribution, can not set the information to this cube."},
        {kErrKeyIndex, "Wrong designating number of key acquisition"},
        {kErrKeyNumber, "The Teaching data specified by Key doesn't have the specified ID attribute"},
        {kErrNoJumpData, "Designated teaching point doesn't have JUMP data"},
        {kErrJumpIndex, "The Teaching data specified by Key doesn't have the number's JUMP data"},
        {kErrIdNoJump, "The Teaching point specified by ID attribute doesn't have JUMP data"},
        {kErrJumpMissing, "JUMP data set in teaching point attribute not found"},
        {kErrJumpParam, "Wrong parameter for retrieving and setting JUMP data"},
        {kErrJumpKeyParam, "Wrong parameter for retrieving and setting JUMP data"},
        {kErrParamVelocity,
         "The motion velocity of the parameter is exceeding the velocity limit. Invalid parameter."},
        {kErrAxisLimitFirst, "S1 axis exceeding axis limit angle"},
        {kErrWindowBase, "S1 axis exceeding angle limit in direct control"},
        {kErrOutsideSphere, "Can not turn into RMRC control from  the current position"},
        {kErrCheckingTime, "Stopped automatically by exceeding checking time"},
        {kErrNotReached, "Did not reach target value"},
        {kErrSyncDeviationFirst, "S1 Axis Sync. Error (Exceeding deviation limit)"},
        {kErrOrientationDeviation, "Tip orientation deviation error in RMRC control"},
        {kErrInterfering, "Interfering to cube"},
        {kErrSingularW2Run, "Motion can not be continued or started at the arm singular point."},
        {kErrSingularSmallNumerators, "Motion can not be continued or started at the arm singular point."},
        {kErrSingularScale, "Motion can not be continued or started at the arm singular point."},
        {kErrControlNotStarted, "Control not started"},
        {kErrEmergencyStop, "Emergency stop has been pressed."},
        {kErrArcnetCommunication, "Arc net communication error"},
        {kErrNotInForceControl, "Not in force control"},
        {kErrMasterStatus, "Communication integral servo (master) status error"},
        {kErrDriverStatusFirst, "Servo driver (S1) status error"},
        {kErrStartCommandIssue, "Error at issuing communication/control start command"},
        {kErrInitCommandIssue, "Error at issuing initializing command"},
        {kErrModeManagement, "Mode management error"},
    };
    // The checks in the loop are non-fatal, so one run reports all wrong rows, each with its code
    // from the trace.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const Text t = text_of(row.code);
        EXPECT_EQ(t.result, 0) << "no entry in the error texts";
        // The whole string is compared, including full stops and double blanks inside a message.
        // For kErrPort, which is -35, the text must be "-35 Wrong digital input/output port
        // designation".
        EXPECT_EQ(t.text, std::to_string(row.code) + " " + row.message);
    }
}

// A family is seven consecutive codes counting downwards from the S1 code. With the first speed
// code at -1010, k = 2 gives -1012, the text for S3. The S1 wording is compared in full by the
// table test; here the number and the axis name are enough.
TEST(ErrorCodes, EachPerAxisFamilyHasATextForEveryAxis) {
    // The position in this array is the distance from the family's first code, so the order must
    // stay S1 to W2.
    const char* const axes[] = {"S1", "S2", "S3", "E1", "E2", "W1", "W2"};
    // Each entry has to be the S1 code of its family. Any other member would shift the range and
    // pair the codes with the wrong axis names.
    const int32_t families[] = {kErrJointSpeedFirst,  kErrSafetyAngleFirst, kErrTargetAngleLimitFirst,
                                kErrAxisLimitFirst,   kErrWindowBase,       kErrSyncDeviationFirst,
                                kErrDriverStatusFirst};
    for (const int32_t first : families) {
        for (int32_t k = 0; k < 7; ++k) {
            SCOPED_TRACE(first - k);
            const Text t = text_of(first - k);
            EXPECT_EQ(t.result, 0);
            // rfind with position 0 can match at the very start and nowhere else, so 0 means the
            // text begins with the number. The added blank stops a longer number with the same
            // leading digits from matching.
            EXPECT_EQ(t.text.rfind(std::to_string(first - k) + " ", 0), 0u) << t.text;
            // The name is searched for anywhere in the text because its place differs: most
            // families begin with it, while the driver family has it in brackets, as in "Servo
            // driver (S1) status error".
            EXPECT_NE(t.text.find(axes[k]), std::string::npos) << t.text;
        }
    }
    // S3 has a speed constant of its own. This ties it to its place in the family, two below S1.
    EXPECT_EQ(kErrS3Speed, kErrJointSpeedFirst - 2);
}

TEST(ErrorCodes, TheCodesWithoutATextHaveNone) {
    // If one of these codes is ever given a text, this test fails, and the constant then belongs
    // in the table of the first test.
    const int32_t own[] = {
        kErrHostNotIdle, kErrHostMissing, kErrLogRunning,       kErrLogMemory,
        kErrLogFile,     kErrLogEmpty,    kErrUnexpectedSender,
    };
    for (const int32_t code : own) {
        SCOPED_TRACE(code);
        const Text t = text_of(code);
        EXPECT_EQ(t.result, kCodeNotDefined);
        // The buffer is filled although the lookup is refused. The code comes first here too, but
        // a fixed sentence takes the place of a message.
        EXPECT_EQ(t.text, std::to_string(code) + " will not be registered.");
    }
}

}  // namespace
