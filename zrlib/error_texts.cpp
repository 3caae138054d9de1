// Error texts of the arm library: one fixed text per ArmErrorCode, as clients
// show it on screen and write it to their error logs.
#include "zrlib/error_texts.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "core/model/error_codes.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {
namespace {

// The texts begin with the code and a blank, except code 0 (a single blank)
// and the socket family -5001 to -5012 (the message alone). Order as the
// families are listed: servo alarms, success, library, board, command,
// motion, hardware, mode management, socket.
constexpr ErrorText kErrorTexts[] = {
    {1, "1 Shared memory error"},
    {2, "2 EEPROM error"},
    {3, "3 CPU error"},
    {4, "4 Communication period error"},
    {5, "5 Velocity deviation error"},
    {6, "6 Resolver deviation error"},
    {7, "7 Position limit error"},
    {8, "8 Motor torque error"},
    {9, "9 IPM error"},
    {10, "10 Severed brake Line"},
    {11, "11 Severed resolver line (gear side)"},
    {12, "12 Severed resolver line (motor side)"},
    {13, "13 Over Current"},
    {14, "14 Over Speed"},
    {15, "15 deadman SW error"},
    {16, "16 Other cpu error"},
    {0, " "},
    {-1, "-1 The specified file does not exist"},
    {-2, "-2 File read failure"},
    {-3, "-3 File write failure"},
    {-4, "-4 Failed to Interrupt into 486"},
    {-5, "-5 zr_opn_arm() not executed"},
    {-6, "-6 Memory allocation failure"},
    {-7, "-7 Parameters are not allowed to be modified while control."},
    {-8, "-8 A specified degree of Teaching data is out of range"},
    {-20, "-20 Designated arm not exist"},
    {-21, "-21 Designated axis not exist"},
    {-22, "-22 Designated driver not exist"},
    {-23, "-23 Incorrect mode of playback motion"},
    {-24, "-24 Wrong Teaching point deletion type."},
    {-25, "-25 Wrong modification type for Teaching point attribution"},
    {-26, "-26 Wrong attribution of registered point velocity profile"},
    {-27, "-27 Wrong data type for Teaching point"},
    {-28, "-28 Wrong Teaching point operation type"},
    {-29, "-29 Incorrect mode of default velocity change"},
    {-30, "-30 Wrong control mode type for velocity"},
    {-31, "-31 Wrong control mode type for redundant axis"},
    {-32, "-32 Wrong operation type for redundant axis"},
    {-33, "-33 Wrong control mode type for target tip matrix"},
    {-34, "-34 Wrong direct control type"},
    {-35, "-35 Wrong digital input/output port designation"},
    {-36, "-36 Wrong digital input/output channel designation"},
    {-37, "-37 The error code is not defined."},
    {-38, "-38 Wrong digital input/output board designation"},
    {-39, "-39 Wrong digital input/output DI or DO designation"},
    {-40, "-40 Project is not loaded"},
    {-100, "-100 Error occurred in WinRTUnMapMemory"},
    {-101, "-101 Error occurred in WinRTUnMapMemory2"},
    {-200, "-200 Error occurred in WinRTOpenNamedDevice"},
    {-201, "-201 Error occurred in WinRTGetFullConfiguration"},
    {-300, "-300 Error occurred in WinRTMapMemory"},
    {-301, "-301 Error occurred in WinRTMapMemory2"},
    {-1000, "-1000 You are not allowed to access the controller"},
    {-1001, "-1001 Format do not match with command"},
    {-1002, "-1002 Unavailable command under the current mode"},
    {-1003, "-1003 Command invalid"},
    {-1004, "-1004 The specified arm No. does not exist"},
    {-1005, "-1005 Download New ROB File"},
    {-1006, "-1006 Download New TOL File"},
    {-1010, "-1010 S1 axis exceeding speed limit"},
    {-1011, "-1011 S2 axis exceeding speed limit"},
    {-1012, "-1012 S3 axis exceeding speed limit"},
    {-1013, "-1013 E1 axis exceeding speed limit"},
    {-1014, "-1014 E2 axis exceeding speed limit"},
    {-1015, "-1015 W1 axis exceeding speed limit"},
    {-1016, "-1016 W2 axis exceeding speed limit"},
    {-1018, "-1018 Exceeding tip position velocity limit"},
    {-1019, "-1019 Exceeding tip orientation velocity limit"},
    {-1020, "-1020 S1 axis exceeding safety angle"},
    {-1021, "-1021 S2 axis exceeding safety angle"},
    {-1022, "-1022 S3 axis exceeding safety angle"},
    {-1023, "-1023 E1 axis exceeding safety angle"},
    {-1024, "-1024 E2 axis exceeding safety angle"},
    {-1025, "-1025 W1 axis exceeding safety angle"},
    {-1026, "-1026 W2 axis exceeding safety angle"},
    {-1030, "-1030 S1 axis exceeding the motion limit of the target angle"},
    {-1031, "-1031 S2 axis exceeding the motion limit of the target angle"},
    {-1032, "-1032 S3 axis exceeding the motion limit of the target angle"},
    {-1033, "-1033 E1 axis exceeding the motion limit of the target angle"},
    {-1034, "-1034 E2 axis exceeding the motion limit of the target angle"},
    {-1035, "-1035 W1 axis exceeding the motion limit of the target angle"},
    {-1036, "-1036 W2 axis exceeding the motion limit of the target angle"},
    {-1038, "-1038 NOA calculation cannot be executed"},
    {-1039, "-1039 Generation not allowed for keeping Teaching data sequence"},
    {-1040, "-1040 Memory allocation failure"},
    {-1041, "-1041 Prior procedure needed to issue this command"},
    {-1042, "-1042 Wrong designation for circle or arc"},
    {-1043, "-1043 Next pointer not exist"},
    {-1044, "-1044 Previous pointer not exists"},
    {-1045, "-1045 End of Playback Data"},
    {-1046, "-1046 Playback data not existed"},
    {-1047, "-1047 Failed to find playback data"},
    {-1048, "-1048 Accepted as replace command"},
    {-1049, "-1049 Accident of pointer management"},
    {-1050, "-1050 Target value is out of controllable range (arm length not enough)"},
    {-1051, "-1051 Designated parameter exceeded available setting range"},
    {-1060, "-1060 Designated NOA is not appropriate"},
    {-1061, "-1061 End of CP Data is Retrieved as Each Axis Attribution"},
    {-1062, "-1062 Exceeding RMRC controllable range"},
    {-1063, "-1063 Not Available while retrieving CP Data"},
    {-1064, "-1064 Exceeded max No. of interpolation"},
    {-1065, "-1065 Can not generate circle or arc"},
    {-1070, "-1070 S1 axis exceeding angle limit in velocity control"},
    {-1071, "-1071 S2 axis exceeding angle limit in velocity control"},
    {-1072, "-1072 S3 axis exceeding angle limit in velocity control"},
    {-1073, "-1073 E1 axis exceeding angle limit in velocity control"},
    {-1074, "-1074 E2 axis exceeding angle limit in velocity control"},
    {-1075, "-1075 W1 axis exceeding angle limit in velocity control"},
    {-1076, "-1076 W2 axis exceeding angle limit in velocity control"},
    {-1080, "-1080 Too large or too small designated value"},
    {-1081, "-1081 Can not approached by each axis control"},
    {-1098, "-1098 Continuous operation not allowed in teaching mode"},
    {-1099, "-1099 Changed into teaching mode by external operation"},
    {-1100, "-1100 Teach lock can not be turned on except in teaching mode"},
    {-1101, "-1101 Teaching data for specified key not exist"},
    {-1103, "-1103 Cannot change the key of Teaching data."},
    {-1200, "-1200 Interfere range specified No. error"},
    {-1201, "-1201 Having another cube attribution, side length can not be set to this cube."},
    {-1202, "-1202 Having another cube attribution, upper limit teach can not be given to this cube."},
    {-1203, "-1203 Having another cube attribution, lower limit teach can not be given to this cube."},
    {-1205, "-1205 Having another cube attribution, center value teach can not be given to this cube."},
    {-1206, "-1206 Unknown cube parameter settings"},
    {-1207, "-1207 Having another cube attribution, can not set the information to this cube."},
    {-1249, "-1249 Wrong designating number of key acquisition"},
    {-1250, "-1250 The Teaching data specified by Key doesn't have the specified ID attribute"},
    {-1251, "-1251 Designated teaching point doesn't have JUMP data"},
    {-1252, "-1252 The Teaching data specified by Key doesn't have the number's JUMP data"},
    {-1253, "-1253 The Teaching point specified by ID attribute doesn't have JUMP data"},
    {-1254, "-1254 JUMP data set in teaching point attribute not found"},
    {-1255, "-1255 Wrong parameter for retrieving and setting JUMP data"},
    {-1256, "-1256 Wrong parameter for retrieving and setting JUMP data"},
    {-1300, "-1300 Socket generation failure"},
    {-1311, "-1311 Failed to bind socket and address"},
    {-1312, "-1312 Listen failure"},
    {-1313, "-1313 Accept failure"},
    {-1314, "-1314 Socket sending failure"},
    {-1315, "-1315 Not used"},
    {-1316, "-1316 Too many connected clients"},
    {-1350, "-1350 The motion velocity of the parameter is exceeding the velocity limit. Invalid parameter."},
    {-1400, "-1400 different axis number. parameter and ROB file"},
    {-2017, "-2017 Exceeding RMRC controllable arm length during the motion"},
    {-2020, "-2020 S1 axis exceeding axis limit angle"},
    {-2021, "-2021 S2 axis exceeding axis limit angle"},
    {-2022, "-2022 S3 axis exceeding axis limit angle"},
    {-2023, "-2023 E1 axis exceeding axis limit angle"},
    {-2024, "-2024 E2 axis exceeding axis limit angle"},
    {-2025, "-2025 W1 axis exceeding axis limit angle"},
    {-2026, "-2026 W2 axis exceeding axis limit angle"},
    {-2030, "-2030 S1 axis exceeding angle limit in direct control"},
    {-2031, "-2031 S2 axis exceeding angle limit in direct control"},
    {-2032, "-2032 S3 axis exceeding angle limit in direct control"},
    {-2033, "-2033 E1 axis exceeding angle limit in direct control"},
    {-2034, "-2034 E2 axis exceeding angle limit in direct control"},
    {-2035, "-2035 W1 axis exceeding angle limit in direct control"},
    {-2036, "-2036 W2 axis exceeding angle limit in direct control"},
    {-2051, "-2051 Can not turn into RMRC control from  the current position"},
    {-2060, "-2060 S1 resolver deviation error"},
    {-2061, "-2061 S2 resolver deviation error"},
    {-2062, "-2062 S3 resolver deviation error"},
    {-2063, "-2063 E1 resolver deviation error"},
    {-2064, "-2064 E2 resolver deviation error"},
    {-2065, "-2065 W1 resolver deviation error"},
    {-2066, "-2066 W2 resolver deviation error"},
    {-2070, "-2070 Stopped automatically by exceeding checking time"},
    {-2071, "-2071 Did not reach target value"},
    {-2080, "-2080 S1 Axis Sync. Error (Exceeding deviation limit)"},
    {-2081, "-2081 S2 Axis Sync. Error (Exceeding deviation limit)"},
    {-2082, "-2082 S3 Axis Sync. Error (Exceeding deviation limit)"},
    {-2083, "-2083 E1 Axis Sync. Error (Exceeding deviation limit)"},
    {-2084, "-2084 E2 Axis Sync. Error (Exceeding deviation limit)"},
    {-2085, "-2085 W1 Axis Sync. Error (Exceeding deviation limit)"},
    {-2086, "-2086 W2 Axis Sync. Error (Exceeding deviation limit)"},
    {-2087, "-2087 X axis synchronization error in RMRC control"},
    {-2088, "-2088 Y axis synchronization error in RMRC control"},
    {-2089, "-2089 Z axis synchronization error in RMRC control"},
    {-2090, "-2090 Velocity deviation error"},
    {-2091, "-2091 Tip orientation deviation error in RMRC control"},
    {-2100, "-2100 Interfering to cube"},
    {-2200, "-2200 Motion can not be continued or started at the arm singular point."},
    {-2201, "-2201 Motion can not be continued or started at the arm singular point."},
    {-2202, "-2202 Motion can not be continued or started at the arm singular point."},
    {-3000, "-3000 Control not started"},
    {-3001, "-3001 Emergency stop has been pressed."},
    {-3002, "-3002 Arc net communication error"},
    {-3003, "-3003 S1 limit switch error"},
    {-3005, "-3005 Servo driver type doesn't match designated parameter"},
    {-3010, "-3010 Not in force control"},
    {-3070, "-3070 Communication integral servo (master) status error"},
    {-3071, "-3071 Servo driver (S1) status error"},
    {-3072, "-3072 Servo driver (S2) status error"},
    {-3073, "-3073 Servo driver (S3) status error"},
    {-3074, "-3074 Servo driver (E1) status error"},
    {-3075, "-3075 Servo driver (E2) status error"},
    {-3076, "-3076 Servo driver (W1) status error"},
    {-3077, "-3077 Servo driver (W2) status error"},
    {-3091, "-3091 Error at issuing communication/control start command"},
    {-3092, "-3092 Error at issuing communication/ control terminate command"},
    {-3093, "-3093 Error at issuing initializing command"},
    {-4000, "-4000 Mode management error"},
    {-5001, "Socket generation failure"},
    {-5002, "Socket connection failure"},
    {-5003, "Error occurred in gethostbyname()"},
    {-5004, "Socket sending failure"},
    {-5005, "Socket wait failure"},
    {-5006, "Socket timeout"},
    {-5007, "Socket error event"},
    {-5008, "Servered socket"},
    {-5009, "Socket receive failure"},
    {-5010, "Socket data error"},
    {-5011, "Socket data number failure"},
    {-5012, "Socket will not be connected"},
};

// Codes are negative, so the range runs downward: -5001 is the upper end and -5012 the lower, both
// included. A code just outside, such as -5000 or -5013, would need the usual number prefix in its
// text.
constexpr bool is_socket_code(int32_t code) {
    return code <= -5001 && code >= -5012;
}

// Compile-time check that each text carries its own code as its prefix, so a
// slip between a code and its text cannot survive the build.
constexpr bool prefix_matches(const ErrorText& e) {
    // Works at compile time, where reading past the end of a text is itself a build error, so the
    // length is tested before each character is read. The three forms are told apart by the code:
    // 0, the socket family, and the rest with a number and a blank.
    std::string_view text(e.text);
    if (e.code == 0) return text == " ";
    // A socket text has no number of its own, so the check can only ask that it is not empty and
    // does not begin with a minus sign. A text mixed up with another of the same family would not
    // be noticed here.
    if (is_socket_code(e.code)) return !text.empty() && text[0] != '-';
    // Ten digits are the most a 32-bit code can have, so twelve places are enough. The minus sign
    // is not stored here but compared separately.
    char digits[12] = {};
    int n = 0;
    // Widening before the negation matters for the lowest 32-bit value, whose positive counterpart
    // does not fit in int32_t.
    int64_t v = e.code < 0 ? -int64_t{e.code} : e.code;
    // Division yields the lowest digit first, so the digits are stored in reverse: for -35 the
    // array holds '5', '3' and n is 2. The text must therefore be compared from the end of the
    // array.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::size_t pos = 0;
    // A negative code needs its sign at the front of the text; comparison of the digits then
    // starts at position 1. For a positive code it starts at 0, so a stray minus sign fails at the
    // first digit.
    if (e.code < 0) {
        if (text.size() < 1 || text[0] != '-') return false;
        pos = 1;
    }
    // Counting n down turns the digits back into reading order. For -35, digits[1] is compared
    // with text[1] and digits[0] with text[2], which leaves pos at 3, just past the number. A text
    // that ends too early fails here too.
    while (n > 0) {
        if (pos >= text.size() || text[pos] != digits[--n]) return false;
        ++pos;
    }
    // Exactly one blank and at least one character of message must follow the number. The blank
    // also stops a code from matching a longer one that begins with the same digits: -10 against
    // "-100 ..." finds a '0' where the blank should be.
    return pos + 1 < text.size() && text[pos] == ' ' && text[pos + 1] != ' ';
}

// Checks every entry's prefix and that no code occurs twice. A second entry with the same code
// would never be found, because find_error_text returns the first match. Codes may stand in any
// order; neither this check nor the lookup relies on sorting.
constexpr bool table_well_formed() {
    std::size_t i = 0;
    for (const ErrorText& e : kErrorTexts) {
        if (!prefix_matches(e)) return false;
        // Starting at i + 1 compares each pair once and keeps an entry from being compared with
        // itself. The work grows with the square of the table, but it is done in the compiler and
        // costs nothing at run time.
        for (std::size_t j = i + 1; j < std::size(kErrorTexts); ++j)
            if (kErrorTexts[j].code == e.code) return false;
        ++i;
    }
    return true;
}

// Counts characters without the terminating null, which is why the buffer check below adds 1.
constexpr std::size_t longest_text() {
    std::size_t longest = 0;
    for (const ErrorText& e : kErrorTexts) longest = std::max(longest, std::string_view(e.text).size());
    return longest;
}

// The count is published in the header, so adding or removing a text means changing
// kErrorTextCount as well, or the build stops here.
static_assert(std::size(kErrorTexts) == kErrorTextCount, "211 codes have a text");
static_assert(table_well_formed(), "each text begins with its own code; no code twice");
// This asks for equality, not just an upper limit, so kLongestErrorText must follow when the
// longest text is shortened as well as when a longer one is added. The text of -1350 is the one
// with 94 characters at present.
static_assert(longest_text() == kLongestErrorText, "the longest text has 94 characters");
// The unknown-code form is at most "-2147483648 will not be registered.".
static_assert(kLongestErrorText + 1 <= ZR_ERR_MES_BUFFER_SIZE, "the caller's buffer holds every text");
// The sizeof of a literal includes its terminating null: 11 characters for the number, 24 for the
// rest and 1 for the null make 36. The lowest 32-bit value is the longest number that can appear,
// so every other code needs no more.
static_assert(sizeof("-2147483648 will not be registered.") <= ZR_ERR_MES_BUFFER_SIZE);

}  // namespace

// Searches from the front, since the table is grouped by family and not sorted by number: 1 to 16
// come first, then 0, then the negative codes. The returned text has static lifetime, so the
// caller may keep the pointer and must not free it. Code 0 yields a single blank, not nullptr.
const char* find_error_text(int32_t code) noexcept {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    // Callers must test for this before using the text; zr_err_mes builds its substitute message
    // in that case.
    return nullptr;
}

}  // namespace zrlib

// Writes a terminated text for any code, known or not, and reports through the return value which
// of the two it was. The buffer's size is not passed in, so the caller must provide at least
// ZR_ERR_MES_BUFFER_SIZE bytes; the compile-time checks above tie both message forms to that size.
extern "C" int32_t zr_err_mes(int32_t code, char* buffer) {
    // With no buffer nothing can be written, so this case returns before the code is looked up.
    if (buffer == nullptr) return zr70::kErrNoArm;
    if (const char* text = zrlib::find_error_text(code)) {
        // The extra byte copies the terminating null along with the text. For code 0 the caller
        // therefore receives a blank and a null, and the return value is 0.
        std::memcpy(buffer, text, std::strlen(text) + 1);
        return 0;
    }
    // "%ld will not be registered." with the code, formatted without the locale.
    static constexpr std::string_view kTail = " will not be registered.";
    // Eleven places hold even "-2147483648" exactly, so the conversion cannot run out of room and
    // its error result need not be examined. It writes no terminating null; ptr points just past
    // the last digit, which is where the fixed part begins.
    char* end = std::to_chars(buffer, buffer + 11, code).ptr;
    // For code 17, which has no entry, the number fills buffer[0] and buffer[1], the 24 characters
    // of the tail follow from buffer[2], and the null below lands at buffer[26].
    std::memcpy(end, kTail.data(), kTail.size());
    // The size of a string_view leaves out the null of its literal, so the copy above does not
    // bring one and it has to be added here.
    end[kTail.size()] = '\0';
    // The buffer is filled even though an error is returned, so a client can show the message
    // without regard to the result.
    return zr70::kErrCodeNotDefined;
}
