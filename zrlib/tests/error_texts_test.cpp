// zr_err_mes against the library's error texts: every code with its exact
// text, the unknown-code form and a missing buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "zrlib/zrlib.h"

namespace {

// Builds the full set of expected texts independently of the library and compares zr_err_mes with
// it, code by code. expected_texts assembles a map from the fixed messages, the per-axis families
// and the socket texts; message_of makes the call and also watches the bytes behind the text. The
// same map serves twice: its keys must give their exact text, and the other codes of a wide range
// must give the unregistered form. The order of this array matters, since the index of a name is
// its distance from the first code of a family.
const char* const kAxes[] = {"S1", "S2", "S3", "E1", "E2", "W1", "W2"};

// The expected texts, built the way the texts are defined: the code, a blank
// and the message (the message alone for the socket family, a blank for 0),
// and the per-axis families from the axis names S1 to W2.
std::map<int32_t, std::string> expected_texts() {
    std::map<int32_t, std::string> texts;
    // Assignment through the map's index operator replaces an existing entry without notice. A
    // code listed twice therefore shows up as a smaller map, which the size check in the first
    // test catches.
    auto with_code = [&](int32_t code, const std::string& message) {
        texts[code] = std::to_string(code) + " " + message;
    };
    // The axis name is put between the two pieces, which lets it stand at the front or in the
    // middle. For -3071 and k = 2 the result is "-3073 Servo driver (S3) status error".
    auto per_axis = [&](int32_t first, const std::string& before, const std::string& after) {
        for (int32_t k = 0; k < 7; ++k) with_code(first - k, before + kAxes[k] + after);
    };

    // The position decides the code: entry 0 belongs to code 1 and entry 15 to code 16. An entry
    // put in the middle would shift all the later ones.
    const char* const servo[] = {"Shared memory error",
                                 "EEPROM error",
                                 "CPU error",
                                 "Communication period error",
                                 "Velocity deviation error",
                                 "Resolver deviation error",
                                 "Position limit error",
                                 "Motor torque error",
                                 "IPM error",
                                 "Severed brake Line",
                                 "Severed resolver line (gear side)",
                                 "Severed resolver line (motor side)",
                                 "Over Current",
                                 "Over Speed",
                                 "deadman SW error",
                                 "Other cpu error"};
    for (int32_t k = 0; k < 16; ++k) with_code(k + 1, servo[k]);
    // Code 0 is set directly, because with_code would put the number in front of the blank.
    texts[0] = " ";

    // Single codes that follow no numbering pattern. They must stay clear of the seven-code ranges
    // added below: -1018, for instance, lies just beyond the speed family, which ends at -1016.
    const std::pair<int32_t, const char*> fixed[] = {
        {-1, "The specified file does not exist"},
        {-2, "File read failure"},
        {-3, "File write failure"},
        {-4, "Failed to Interrupt into 486"},
        {-5, "zr_opn_arm() not executed"},
        {-6, "Memory allocation failure"},
        {-7, "Parameters are not allowed to be modified while control."},
        {-8, "A specified degree of Teaching data is out of range"},
        {-20, "Designated arm not exist"},
        {-21, "Designated axis not exist"},
        {-22, "Designated driver not exist"},
        {-23, "Incorrect mode of playback motion"},
        {-24, "Wrong Teaching point deletion type."},
        {-25, "Wrong modification type for Teaching point attribution"},
        {-26, "Wrong attribution of registered point velocity profile"},
        {-27, "Wrong data type for Teaching point"},
        {-28, "Wrong Teaching point operation type"},
        {-29, "Incorrect mode of default velocity change"},
        {-30, "Wrong control mode type for velocity"},
        {-31, "Wrong control mode type for redundant axis"},
        {-32, "Wrong operation type for redundant axis"},
        {-33, "Wrong control mode type for target tip matrix"},
        {-34, "Wrong direct control type"},
        {-35, "Wrong digital input/output port designation"},
        {-36, "Wrong digital input/output channel designation"},
        {-37, "The error code is not defined."},
        {-38, "Wrong digital input/output board designation"},
        {-39, "Wrong digital input/output DI or DO designation"},
        {-40, "Project is not loaded"},
        {-100, "Error occurred in WinRTUnMapMemory"},
        {-101, "Error occurred in WinRTUnMapMemory2"},
        {-200, "Error occurred in WinRTOpenNamedDevice"},
        {-201, "Error occurred in WinRTGetFullConfiguration"},
        {-300, "Error occurred in WinRTMapMemory"},
        {-301, "Error occurred in WinRTMapMemory2"},
        {-1000, "You are not allowed to access the controller"},
        {-1001, "Format do not match with command"},
        {-1002, "Unavailable command under the current mode"},
        {-1003, "Command invalid"},
        {-1004, "The specified arm No. does not exist"},
        {-1005, "Download New ROB File"},
        {-1006, "Download New TOL File"},
        {-1018, "Exceeding tip position velocity limit"},
        {-1019, "Exceeding tip orientation velocity limit"},
        {-1038, "NOA calculation cannot be executed"},
        {-1039, "Generation not allowed for keeping Teaching data sequence"},
        {-1040, "Memory allocation failure"},
        {-1041, "Prior procedure needed to issue this command"},
        {-1042, "Wrong designation for circle or arc"},
        {-1043, "Next pointer not exist"},
        {-1044, "Previous pointer not exists"},
        {-1045, "End of Playback Data"},
        {-1046, "Playback data not existed"},
        {-1047, "Failed to find playback data"},
        {-1048, "Accepted as replace command"},
        {-1049, "Accident of pointer management"},
        {-1050, "Target value is out of controllable range (arm length not enough)"},
        {-1051, "Designated parameter exceeded available setting range"},
        {-1060, "Designated NOA is not appropriate"},
        {-1061, "End of CP Data is Retrieved as Each Axis Attribution"},
        {-1062, "Exceeding RMRC controllable range"},
        {-1063, "Not Available while retrieving CP Data"},
        {-1064, "Exceeded max No. of interpolation"},
        {-1065, "Can not generate circle or arc"},
        {-1080, "Too large or too small designated value"},
        {-1081, "Can not approached by each axis control"},
        {-1098, "Continuous operation not allowed in teaching mode"},
        {-1099, "Changed into teaching mode by external operation"},
        {-1100, "Teach lock can not be turned on except in teaching mode"},
        {-1101, "Teaching data for specified key not exist"},
        {-1103, "Cannot change the key of Teaching data."},
        {-1200, "Interfere range specified No. error"},
        {-1201, "Having another cube attribution, side length can not be set to this cube."},
        {-1202, "Having another cube attribution, upper limit teach can not be given to this cube."},
        {-1203, "Having another cube attribution, lower limit teach can not be given to this cube."},
        {-1205, "Having another cube attribution, center value teach can not be given to this cube."},
        {-1206, "Unknown cube parameter settings"},
        {-1207, "Having another cube attribution, can not set the information to this cube."},
        {-1249, "Wrong designating number of key acquisition"},
        {-1250, "The Teaching data specified by Key doesn't have the specified ID attribute"},
        {-1251, "Designated teaching point doesn't have JUMP data"},
        {-1252, "The Teaching data specified by Key doesn't have the number's JUMP data"},
        {-1253, "The Teaching point specified by ID attribute doesn't have JUMP data"},
        {-1254, "JUMP data set in teaching point attribute not found"},
        {-1255, "Wrong parameter for retrieving and setting JUMP data"},
        {-1256, "Wrong parameter for retrieving and setting JUMP data"},
        {-1300, "Socket generation failure"},
        {-1311, "Failed to bind socket and address"},
        {-1312, "Listen failure"},
        {-1313, "Accept failure"},
        {-1314, "Socket sending failure"},
        {-1315, "Not used"},
        {-1316, "Too many connected clients"},
        {-1350, "The motion velocity of the parameter is exceeding the velocity limit. Invalid parameter."},
        {-1400, "different axis number. parameter and ROB file"},
        {-2017, "Exceeding RMRC controllable arm length during the motion"},
        {-2051, "Can not turn into RMRC control from  the current position"},
        {-2070, "Stopped automatically by exceeding checking time"},
        {-2071, "Did not reach target value"},
        {-2087, "X axis synchronization error in RMRC control"},
        {-2088, "Y axis synchronization error in RMRC control"},
        {-2089, "Z axis synchronization error in RMRC control"},
        {-2090, "Velocity deviation error"},
        {-2091, "Tip orientation deviation error in RMRC control"},
        {-2100, "Interfering to cube"},
        {-2200, "Motion can not be continued or started at the arm singular point."},
        {-2201, "Motion can not be continued or started at the arm singular point."},
        {-2202, "Motion can not be continued or started at the arm singular point."},
        {-3000, "Control not started"},
        {-3001, "Emergency stop has been pressed."},
        {-3002, "Arc net communication error"},
        {-3003, "S1 limit switch error"},
        {-3005, "Servo driver type doesn't match designated parameter"},
        {-3010, "Not in force control"},
        {-3070, "Communication integral servo (master) status error"},
        {-3091, "Error at issuing communication/control start command"},
        {-3092, "Error at issuing communication/ control terminate command"},
        {-3093, "Error at issuing initializing command"},
        {-4000, "Mode management error"},
    };
    for (const auto& [code, message] : fixed) with_code(code, message);

    // The first argument is the S1 code and the rest count downwards, so this call fills -1010 to
    // -1016.
    per_axis(-1010, "", " axis exceeding speed limit");
    per_axis(-1020, "", " axis exceeding safety angle");
    per_axis(-1030, "", " axis exceeding the motion limit of the target angle");
    per_axis(-1070, "", " axis exceeding angle limit in velocity control");
    per_axis(-2020, "", " axis exceeding axis limit angle");
    per_axis(-2030, "", " axis exceeding angle limit in direct control");
    per_axis(-2060, "", " resolver deviation error");
    per_axis(-2080, "", " Axis Sync. Error (Exceeding deviation limit)");
    per_axis(-3071, "Servo driver (", ") status error");

    const char* const socket[] = {"Socket generation failure",
                                  "Socket connection failure",
                                  "Error occurred in gethostbyname()",
                                  "Socket sending failure",
                                  "Socket wait failure",
                                  "Socket timeout",
                                  "Socket error event",
                                  "Servered socket",
                                  "Socket receive failure",
                                  "Socket data error",
                                  "Socket data number failure",
                                  "Socket will not be connected"};
    // These texts have no number in front, so they bypass with_code. The codes run from -5001 for
    // k = 0 to -5012 for k = 11. "Socket generation failure" also exists as -1300, where the
    // number does precede it.
    for (int32_t k = 0; k < 12; ++k) texts[-5001 - k] = socket[k];
    return texts;
}

// Calls zr_err_mes into a buffer pre-filled with a marker, so that a write
// past the text's NUL shows up.
struct Message {
    int32_t result;
    std::string text;
    // False as soon as a byte after the first NUL differs from the marker. Padding the rest of the
    // buffer with zeros would count as a write too.
    bool untouched_after_nul;
};

Message message_of(int32_t code) {
    // The 16 extra bytes lie beyond the size that callers are told to provide, so a write a little
    // past that size lands in memory the test owns and can be seen.
    char buffer[ZR_ERR_MES_BUFFER_SIZE + 16];
    // The marker is not zero, so the NUL found afterwards must come from the library. It is also
    // below 0x80, so comparing it with a plain char gives the same answer whether char is signed
    // or not.
    std::memset(buffer, 0x5A, sizeof buffer);
    Message m{};
    m.result = zr_err_mes(code, buffer);
    // The bounded length keeps the search inside the buffer even if no NUL was written. The length
    // is then the whole buffer, the loop below does not run, and the overlong text fails the
    // caller's comparison instead.
    std::size_t len = strnlen(buffer, sizeof buffer);
    m.text.assign(buffer, len);
    m.untouched_after_nul = true;
    // Starts one past the NUL, which is itself part of a correct write.
    for (std::size_t i = len + 1; i < sizeof buffer; ++i)
        if (buffer[i] != 0x5A) m.untouched_after_nul = false;
    return m;
}

// The form given for a code without an entry; 17, for example, becomes "17 will not be
// registered."
std::string unregistered(int32_t code) {
    return std::to_string(code) + " will not be registered.";
}

TEST(ErrorTexts, EveryCodeHasItsExactText) {
    const auto expected = expected_texts();
    // Checks the expected map itself before the library: 16 servo codes, code 0, 119 single codes,
    // 9 families of 7 and 12 socket codes make 211. It is fatal because comparing against an
    // incomplete table would tell little.
    ASSERT_EQ(expected.size(), 211u);
    std::size_t longest = 0;
    for (const auto& [code, text] : expected) {
        SCOPED_TRACE(code);
        Message m = message_of(code);
        EXPECT_EQ(m.result, 0);
        EXPECT_EQ(m.text, text);
        EXPECT_TRUE(m.untouched_after_nul);
        // Measured on the text the library returned, not on the expected one.
        longest = std::max(longest, m.text.size());
    }
    // The longest is the text of -1350: a message of 88 characters after the six of "-1350 ". A
    // longer new message changes this number.
    EXPECT_EQ(longest, 94u);
    // Strictly less, because the buffer must also take the NUL: 94 characters need 95 bytes.
    EXPECT_LT(longest, static_cast<std::size_t>(ZR_ERR_MES_BUFFER_SIZE));
}

// Over the whole range of codes the system uses, exactly the 211 codes of the
// table have a text: nothing missing, nothing extra.
TEST(ErrorTexts, NoCodeOutsideTheTableHasAText) {
    const auto expected = expected_texts();
    // The range encloses the whole table, whose codes run from -5012 to 16. Of its 6101 codes, 211
    // are skipped and 5890 are looked up.
    for (int32_t code = -6000; code <= 100; ++code) {
        if (expected.count(code) != 0) continue;
        Message m = message_of(code);
        // Fatal checks stop at the first wrong code; a changed fallback would otherwise report
        // thousands of failures.
        ASSERT_EQ(m.result, -37) << code;
        ASSERT_EQ(m.text, unregistered(code));
    }
}

TEST(ErrorTexts, CodesWithoutTextGiveTheUnregisteredForm) {
    // Several of these sit right beside a range that has texts: 17 follows the last servo code, -9
    // follows -8, and -5013 follows the last socket code. 9999 and the two extremes of int32_t lie
    // outside the range swept by the test above.
    const int32_t codes[] = {-89, -90, -1500, -1503, 9999, 17, -9, -5013, INT32_MIN, INT32_MAX};
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        Message m = message_of(code);
        EXPECT_EQ(m.result, -37);
        EXPECT_EQ(m.text, unregistered(code));
        EXPECT_TRUE(m.untouched_after_nul);
    }
    // Spelled out as a literal, so this case does not rest on std::to_string as the helper does.
    // INT32_MIN is the value whose negation does not fit in int32_t, which a hand-written number
    // conversion can trip over.
    EXPECT_EQ(message_of(INT32_MIN).text, "-2147483648 will not be registered.");
}

TEST(ErrorTexts, NullBufferIsRefused) {
    // A code with a text and one without give the same -20, so the missing buffer takes precedence
    // over the -37 that 9999 would otherwise return.
    EXPECT_EQ(zr_err_mes(-1002, nullptr), -20);
    EXPECT_EQ(zr_err_mes(9999, nullptr), -20);
}

}  // namespace
