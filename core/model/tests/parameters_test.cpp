// Machine parameters: the defaults of a new arm, what is derived from them, the check of a client
// image, and the parameter file with its broken and failed cases.
#include "core/model/parameters.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace zr70 {
namespace {

// Degrees as the tests state the defaults; an independent value of pi.
double rad(double degrees) {
    return degrees * M_PI / 180.0;
}

// One expected value: n is the index of a parameter entry or, for the control parameters, of a
// word. Values are doubles and are compared with the stored floats within a tolerance.
struct Entry {
    int n;
    double value;
};

// The defaults of a six-axis arm, entry by entry.
const Entry kSixAxisDefaults[] = {
    {0, rad(177)},   {1, rad(124)},   {2, rad(174)},  {3, rad(167)},  {4, rad(255)},   {5, rad(165)},
    {6, rad(255)},   {7, rad(-177)},  {8, rad(-64)},  {9, rad(-174)}, {10, rad(-107)}, {11, rad(-255)},
    {12, rad(-165)}, {13, rad(-255)}, {14, 1},        {15, 1},        {16, 2},         {17, 2},
    {18, 2 * M_PI},  {19, 2 * M_PI},  {20, 2 * M_PI}, {21, 1000},     {22, 2 * M_PI},  {23, rad(50)},
    {29, rad(50)},   {30, 200},       {31, rad(20)},  {32, 0.243},    {34, 0.431},     {36, 2.5},
    {38, 2.5},       {39, 250},       {40, rad(30)},  {41, 0.243},    {48, 250},       {49, rad(30)},
    {50, 0.146},     {52, 0.26},      {54, 1.5},      {57, 150},      {58, rad(18)},   {59, 0.048},
    {61, 0.086},     {63, 0.5},       {66, 50},       {67, rad(6)},   {68, 7},         {73, 7},
    {74, 0},         {75, 8},         {76, 4},        {77, 8},        {78, 5},         {79, 14},
    {80, 13},        {81, 10},        {82, 7},        {88, 0},        {89, 0},         {95, 0},
    {96, rad(25)},   {98, rad(25)},   {99, 100},      {100, rad(25)}, {101, 0.3},      {102, 0.15},
    {103, 0.15},     {104, 0.15},     {105, 1},       {106, 1},       {107, 50},       {108, 3},
    {109, 10},       {110, 317},      {111, 450},     {112, 0},       {113, 480},      {114, 0},
    {115, 70},       {116, 0},        {117, 0},       {118, 156},     {119, -67},      {120, 333},
    {124, 0},        {125, 3.41},     {126, 6.45},    {127, 6.52},    {130, 0},        {131, 0},
    {137, 0},        {138, 0},        {139, rad(45)}, {141, rad(90)}, {143, rad(-45)}, {146, rad(45)},
    {148, rad(90)},  {150, rad(45)},  {152, 0},       {158, 0},       {159, 200},      {160, 20},
    {161, 0},        {162, 500},      {163, 50},      {164, 0},       {165, 0},
};

TEST(ParameterDefaults, SixAxisArmMatchesTheTable) {
    Prm prm;
    // An entry that default_params leaves alone would read as about 1.5e13, so it cannot pass for
    // a default of 0.
    std::memset(&prm, 0x55, sizeof prm);
    default_params(prm);
    for (const Entry& e : kSixAxisDefaults) {
        // The tolerance grows with the value but not below 1e-5: 1000 may be off by 0.01, 0 by
        // 0.00001.
        EXPECT_NEAR(prm.f[e.n], e.value, 1e-5 * std::max(1.0, std::fabs(e.value))) << "entry " << e.n;
    }
    // From kPrmFirstInt on the entries are integers and are compared exactly. Entry 175 is the one
    // that is not 0; it holds the axis count that spa(kSpaArmAxes) reads.
    for (int n = kPrmFirstInt; n < kPrmEntries; ++n) {
        EXPECT_EQ(prm.i[n], n == 175 ? 6 : 0) << "entry " << n;
    }
    EXPECT_EQ(prm.spa(kSpaArmAxes), 6);
}

TEST(ParameterDefaults, SevenAxisArmDiffersOnlyWhereTheTableSays) {
    Prm six, seven;
    default_params(six, 6);
    default_params(seven, 7);
    const Entry kSevenAxis[] = {{1, rad(94)}, {3, rad(137)}, {8, rad(-94)}, {10, rad(-137)},
                                {110, 315},   {113, 500},    {115, 80}};
    std::vector<int> differing;
    for (int n = 0; n < kPrmEntries; ++n) {
        // f and i are two views of the same words, so comparing i finds any difference in bits, in
        // float and integer entries alike.
        if (six.i[n] != seven.i[n]) differing.push_back(n);
    }
    // The full list is compared, so an extra difference fails just as a missing one does. Entry
    // 175 is the axis count itself and, being an integer, is checked through spa below and not in
    // kSevenAxis.
    EXPECT_EQ(differing, (std::vector<int>{1, 3, 8, 10, 110, 113, 115, 175}));
    for (const Entry& e : kSevenAxis) EXPECT_NEAR(seven.f[e.n], e.value, 1e-5) << "entry " << e.n;
    EXPECT_EQ(seven.spa(kSpaArmAxes), 7);
}

TEST(ParameterDefaults, ControlParameters) {
    ControlParams c;
    std::memset(&c, 0x55, sizeof c);
    default_control_params(c);
    // Words 48 to 83 form a 6 x 6 identity, with ones at every seventh word, and words 84 to 92 a
    // 3 x 3 identity, with ones at every fourth.
    const Entry kWords[] = {
        {0, 0},         {1, 0},        {2, 30},           {3, 0},
        {8, 10},        {9, 13.5},     {11, 0},           {12, 0.11965},
        {13, 0.130275}, {30, 1.23925}, {47, -1.33555},    {48, 1},
        {49, 0},        {55, 1},       {62, 1},           {69, 1},
        {76, 1},        {83, 1},       {84, 1},           {85, 0},
        {88, 1},        {92, 1},       {93, 0.9813},      {96, 0.8281},
        {99, 0.371},    {104, 0.33},   {105, 0},          {116, 0},
        {117, 1},       {128, 1},      {129, 0.00980665}, {134, 0.0000980665},
        {135, 300},     {136, 22756},  {137, 0},          {141, 3},
        {146, 0},       {147, 0.2},    {150, 1},          {152, 1},
        {153, 3},       {154, 0},      {158, 0},
    };
    for (const Entry& e : kWords) {
        EXPECT_NEAR(c.word[e.n], e.value, 1e-6 * std::max(1.0, std::fabs(e.value))) << "word " << e.n;
    }
    // The table samples just part of the two identities. Counting six ones plus three makes sure
    // that no further one stands among the words it leaves out.
    int ones = 0;
    for (int w = 48; w <= 92; ++w) ones += c.word[w] == 1.0f;
    EXPECT_EQ(ones, 9);
    EXPECT_EQ(c.override_ramp_rate, 3.0f);
}

// ---------------------------------------------------------------------------------------------

std::string capture(void (*print)(const ArmConfig&, std::FILE*), const ArmConfig& config) {
    char* text = nullptr;
    size_t size = 0;
    // The stream grows a heap buffer and sets text and size when it is flushed or closed. They may
    // be read only after fclose, and the buffer has to be freed by the caller.
    std::FILE* f = open_memstream(&text, &size);
    print(config, f);
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(ParameterConfig, DefaultsGiveASixAxisArm) {
    Prm prm;
    default_params(prm);
    const ArmConfig c = config_from_params(prm);
    EXPECT_EQ(c.axes, 6);
    EXPECT_EQ(c.driver_kind, 0);
    EXPECT_EQ(c.traxel_mode, 0);
    EXPECT_EQ(c.cycle_ms, 2);
    EXPECT_DOUBLE_EQ(c.cycle_s, 0.002);
    EXPECT_EQ(c.active_slot_count, 1);
    // In order these are the link entries 110 to 116 of the parameter block, zero lengths
    // included.
    const double links[kPrmLinkCount] = {317, 450, 0, 480, 0, 70, 0};
    for (int i = 0; i < kPrmLinkCount; ++i) EXPECT_DOUBLE_EQ(c.link_lengths[i], links[i]);
    EXPECT_DOUBLE_EQ(c.sphere_radius, 923);
    EXPECT_DOUBLE_EQ(c.outer_radius, 925);

    EXPECT_EQ(capture(print_config_lines, c),
              "===\n"
              "> Communicate with 6,7-axis driver.(prm.spa[0]!=8 & !=7)\n"
              "> 6-AXIS arm control (prm.spa[2]==6)\n"
              "> Traxel calibration mode.\n");

    // Publishing copies the derived configuration into the reply, where lengths and radii are
    // floats. The expected numbers are whole, so they survive the narrowing exactly.
    ReplyArea reply{};
    publish_config(c, reply);
    EXPECT_EQ(reply.axis_count, 6);
    EXPECT_EQ(reply.rep_driver_kind, 0);
    EXPECT_EQ(reply.rep_link_lengths[0], 317.0f);
    EXPECT_EQ(reply.rep_link_lengths[5], 70.0f);
    EXPECT_EQ(reply.rep_sphere_radius, 923.0f);
}

TEST(ParameterConfig, ConfigurationWords) {
    // The first three fields go into the parameter block, the next three are what
    // config_from_params makes of them, and lines is the printed text.
    struct Case {
        int32_t spa0, spa2, spa6;
        int32_t driver, axes, traxel;
        const char* lines;
    };
    // Driver words 7 and 8 are kept and 6 becomes 0. An arm word of 6 means six axes, while 0 is
    // read as seven. A Traxel word of 2 gives mode 1, and 1 gives mode 0, the mode that prints the
    // extra line.
    const Case cases[] = {
        {7, 7, 2, 7, 7, 1,
         "===\n> Communicate with 7-axis driver.(prm.spa[0]==7)\n> 7-AXIS arm control (prm.spa[2]!=6)\n"},
        {8, 6, 2, 8, 6, 1,
         "===\n> Communicate with 8-axis driver.(prm.spa[0]==8)\n> 6-AXIS arm control (prm.spa[2]==6)\n"},
        {6, 0, 1, 0, 7, 0,
         "===\n> Communicate with 6,7-axis driver.(prm.spa[0]!=8 & !=7)\n> 7-AXIS arm control "
         "(prm.spa[2]!=6)\n"
         "> Traxel calibration mode.\n"},
    };
    for (const Case& k : cases) {
        Prm prm;
        default_params(prm);
        prm.spa(kSpaDriverAxes) = k.spa0;
        prm.spa(kSpaArmAxes) = k.spa2;
        prm.spa(kSpaTraxelMode) = k.spa6;
        const ArmConfig c = config_from_params(prm);
        EXPECT_EQ(c.driver_kind, k.driver) << k.spa0;
        EXPECT_EQ(c.axes, k.axes) << k.spa2;
        EXPECT_EQ(c.traxel_mode, k.traxel) << k.spa6;
        EXPECT_EQ(capture(print_config_lines, c), k.lines);
    }
}

// Entries 0 to 6 are the upper limits, 7 to 13 the lower ones and 14 to 20 the maximum speeds. The
// soft limits move inward from both ends: for S2 the range -64 to 124 degrees becomes -61 to 121.
TEST(ParameterDerivation, JointLimitsKeepThreeDegreesInside) {
    Prm prm;
    default_params(prm);
    const JointLimits lim = derive_joint_limits(prm);
    for (int i = 0; i < kAxisCount; ++i) {
        // Limits and speeds are plain copies and must match bit for bit; only the computed soft
        // limits get a tolerance.
        EXPECT_EQ(lim.max_speed[i], prm.f[14 + i]);
        EXPECT_EQ(lim.upper[i], prm.f[i]);
        EXPECT_EQ(lim.lower[i], prm.f[7 + i]);
        EXPECT_NEAR(lim.soft_upper[i], prm.f[i] - rad(3), 1e-6);
        EXPECT_NEAR(lim.soft_lower[i], prm.f[7 + i] + rad(3), 1e-6);
    }
    EXPECT_NEAR(lim.soft_upper[1], rad(121), 1e-6);  // six-axis S2
}

TEST(ParameterDerivation, PlayModeSpeeds) {
    Prm rep;
    default_params(rep);
    // rep is the source and is never written by the calls; working receives the result. That is
    // why modes can follow one another in any order without traces of the previous one.
    Prm working = rep;

    apply_play_mode_speeds(working, rep, 1);  // teaching Low
    // A speed group has nine entries: seven joints, then the tip speed and the orientation speed.
    // These are the values of entries 59 to 67.
    const float low[kPrmSpeedGroup] = {
        0.048f, 0.048f, 0.086f, 0.086f, 0.5f, 0.5f, 0.5f, 50, static_cast<float>(rad(6))};
    for (int j = 0; j < kPrmSpeedGroup; ++j) {
        EXPECT_NEAR(working.f[23 + j], low[j], 1e-6) << j;
        // In teaching the limits in use, from entry 14, are taken from the group at 32, not from
        // the play limits at 14 of rep.
        EXPECT_EQ(working.f[14 + j], rep.f[32 + j]) << j;
    }
    apply_play_mode_speeds(working, rep, 3);  // High: the speeds equal their limits
    for (int j = 0; j < kPrmSpeedGroup; ++j) EXPECT_EQ(working.f[23 + j], rep.f[41 + j]) << j;
    // Mode 2 lies between the other two: its group at 50 starts with 0.146, against 0.048 for Low
    // and 0.243 for High.
    apply_play_mode_speeds(working, rep, 2);
    for (int j = 0; j < kPrmSpeedGroup; ++j) EXPECT_EQ(working.f[23 + j], rep.f[50 + j]) << j;

    apply_play_mode_speeds(working, rep, 0);  // back to play
    // Entries 14 to 31 are both groups that a mode change replaces, limits first and speeds after
    // them, so nothing of the teaching values may remain.
    for (int n = 14; n <= 31; ++n) EXPECT_EQ(working.f[n], rep.f[n]) << n;

    // The whole block is compared as bytes, so an unknown mode may not alter an entry outside the
    // speed groups either.
    const Prm before = working;
    apply_play_mode_speeds(working, rep, 4);  // unknown mode: unchanged
    EXPECT_EQ(std::memcmp(&before, &working, sizeof working), 0);

    // A speed above its limit is held at the limit, the same on every cycle.
    rep.f[23] = 2.0f;  // S1 default speed above its 1 rad/s limit
    rep.f[59] = 0.5f;  // S1 Low speed above its 0.243 rad/s limit
    // In play 2.0 is cut to the limit 1.0 of entry 14; in Low 0.5 is cut to the 0.243 of entry 32.
    // Repeating the call shows that the cut starts from rep each time and does not build up.
    for (int play_mode : {0, 1}) {
        for (int cycle = 0; cycle < 3; ++cycle) {
            apply_play_mode_speeds(working, rep, play_mode);
            EXPECT_EQ(working.f[23], play_mode == 0 ? 1.0f : 0.243f) << play_mode << " cycle " << cycle;
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST(ParameterImage, ChecksOfAClientImage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row changes one entry of a default image, with a second one added in the loop for sums.
    // An entry of 0 or below leaves the defaults as they are.
    struct Case {
        const char* what;
        int entry;
        float value;
        bool running;
        // Two results are kept because the checks differ in scope. check_param_velocity compares
        // the play speeds with their limits; check_param_image adds the running state and the
        // ranges of other entries.
        int velocity_result;  // check_param_velocity alone
        int image_result;     // check_param_image
    };
    // Where both checks object, as for a NaN speed, the image check answers kErrOutOfRange, so the
    // range error takes precedence over the velocity error. A NaN compares false with everything,
    // so a plain test for speed above limit would let it through.
    const Case cases[] = {
        {"defaults", 0, 0, false, 0, 0},
        {"defaults while control runs", -1, 0, true, 0, kErrUnavailableInMode},
        {"speed equal to its limit", 23, 1.0f, false, 0, 0},
        {"S1 speed above its limit", 23, 1.01f, false, kErrParamVelocity, kErrParamVelocity},
        {"orientation speed above its limit", 31, 7.0f, false, kErrParamVelocity, kErrParamVelocity},
        {"NaN speed", 25, nan, false, kErrParamVelocity, kErrOutOfRange},
        {"NaN limit", 16, nan, false, kErrParamVelocity, kErrOutOfRange},
        {"infinite gain", 70, inf, false, 0, kErrOutOfRange},
        {"NaN posture", 140, nan, false, 0, kErrOutOfRange},
        {"lower limit above the upper", 7, static_cast<float>(rad(178)), false, 0, kErrOutOfRange},
        {"negative link length", 113, -1.0f, false, 0, kErrOutOfRange},
        {"zero maximum speed", 18, 0.0f, false, kErrParamVelocity, kErrOutOfRange},
        {"negative tip speed limit", 21, -5.0f, false, kErrParamVelocity, kErrOutOfRange},
        {"zero link length", 112, 0.0f, false, 0, 0},
        {"zero teaching-mode limit", 34, 0.0f, false, 0, kErrOutOfRange},
        {"zero commanded speed ratio", 101, 0.0f, false, 0, kErrOutOfRange},
        // Lengths and limits whose derived values overflow a float: the reach of the tip, the
        // work sphere, a joint's range.
        {"link lengths of 3e38", 111, 3e38f, false, 0, kErrOutOfRange},
        {"tool offsets of 2e38 in x and y", 152, 2e38f, false, 0, kErrOutOfRange},
        {"W2 range beyond a float", 6, 3e38f, false, 0, kErrOutOfRange},
        {"largest finite link length alone", 116, 1e37f, false, 0, 0},
    };
    for (const Case& c : cases) {
        Prm image;
        default_params(image);
        if (c.entry > 0) image.f[c.entry] = c.value;
        // Two values of a sum: two links of 3e38, tool offsets of 2e38, W2 from -3e38 to 3e38.
        if (c.entry == 111) image.f[113] = c.value;
        if (c.entry == 152) image.f[153] = c.value;
        // Entry 13 is the lower limit of the joint whose upper limit is entry 6. Both ends fit a
        // float, but the range between them, 6e38, exceeds the largest float of about 3.4e38.
        if (c.entry == 6 && c.value > 1e30f) image.f[13] = -c.value;
        // The velocity check has no running argument, which is why the row with control running
        // still expects 0 from it.
        EXPECT_EQ(check_param_velocity(image), c.velocity_result) << c.what;
        EXPECT_EQ(check_param_image(image, c.running), c.image_result) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Parameter file

class ParameterFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X in the string itself and creates a folder for this test
        // alone, so tests running side by side do not meet.
        std::string pattern = ::testing::TempDir() + "zr70_prm_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Arm number 3 has to agree with the number passed in load, because the expected messages
        // begin with ARM3.
        path_ = dir_ + "/" + parameter_file_name(3);
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        // The mode was set back to 0700 just before, so rm can remove the entries whatever mode a
        // test left on the folder.
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // A file that cannot be opened gives an empty vector and no error, so a comparison with
    // expected bytes fails if the file has vanished.
    static std::vector<uint8_t> read_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Loads with the messages captured.
    int load(Prm& prm, ControlParams& control, std::string& messages) {
        char* text = nullptr;
        size_t size = 0;
        std::FILE* f = open_memstream(&text, &size);
        // Everything the loader prints goes to f, so a test can compare the exact text. The string
        // is filled after fclose, when text and size are final.
        const int rc = load_parameter_file(path_.c_str(), prm, control, 3, f);
        std::fclose(f);
        messages.assign(text, size);
        std::free(text);
        return rc;
    }
    // The -A option lists names that begin with a dot too, so a temporary file left behind by a
    // save is seen even if it is hidden.
    static std::vector<std::string> files_in(const std::string& dir) {
        std::vector<std::string> names;
        std::string cmd = "ls -A '" + dir + "'";
        if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) names.emplace_back(line, std::strcspn(line, "\n"));
            ::pclose(p);
        }
        return names;
    }

    // A parameter block with every entry different and the integer words set.
    static Prm sample() {
        Prm prm;
        default_params(prm, 7);
        // Equal defaults are pulled apart: entries 14 and 15, both 1, become 1.014 and 1.015.
        // Entries swapped or shifted in the file then show, while the block still passes the load
        // check.
        for (int n = 0; n < kPrmFirstInt; ++n) prm.f[n] += 0.001f * static_cast<float>(n);
        // A negative integer shows that the sign survives the trip through the file.
        prm.i[170] = -12345;
        prm.spa(0) = 8;
        prm.spa(6) = 2;
        return prm;
    }

    std::string dir_;
    std::string path_;
};

TEST_F(ParameterFile, NameIsFormedFromTheArmNumber) {
    EXPECT_EQ(parameter_file_name(0), "kinema0.dat");
    EXPECT_EQ(parameter_file_name(15), "kinema15.dat");
}

TEST_F(ParameterFile, SavedBytesFollowTheFileLayout) {
    const Prm prm = sample();
    ASSERT_EQ(save_parameter_file(path_.c_str(), prm), 0);
    const std::vector<uint8_t> bytes = read_bytes(path_);
    // A header of 54 bytes is followed by the entries, four bytes each: 774 - 54 = 720 bytes, or
    // 180 words.
    ASSERT_EQ(bytes.size(), 774u);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x05);
    for (int b = 2; b < 54; ++b) EXPECT_EQ(bytes[b], 0) << b;
    for (int n = 0; n < kPrmEntries; ++n) {
        const uint8_t* p = bytes.data() + 54 + 4 * n;
        // Putting the word together by shifts, lowest byte first, tests the byte order of the file
        // whatever the order of the machine. The cast keeps the top byte from being shifted into
        // the sign bit of an int.
        const uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        EXPECT_EQ(word, static_cast<uint32_t>(prm.i[n])) << "entry " << n;
    }
    EXPECT_EQ(files_in(dir_), std::vector<std::string>{"kinema3.dat"});  // no temporary left behind
}

TEST_F(ParameterFile, SaveThenLoadGivesIdenticalPrm) {
    const Prm prm = sample();
    ASSERT_EQ(save_parameter_file(path_.c_str(), prm), 0);
    const std::vector<uint8_t> first = read_bytes(path_);

    Prm loaded;
    ControlParams control;
    // The fill makes sure that the zeros expected below are written by the load and were not there
    // before.
    std::memset(&control, 0x55, sizeof control);
    std::string messages;
    EXPECT_EQ(load(loaded, control, messages), kParamLoaded);
    EXPECT_EQ(messages, "");
    // Comparing bytes demands identical float bits, with no tolerance for a conversion on the way.
    EXPECT_EQ(std::memcmp(&loaded, &prm, sizeof prm), 0);
    // The file carries no control parameters: a valid file leaves them all zero.
    const ControlParams zero{};
    EXPECT_EQ(std::memcmp(&control, &zero, sizeof control), 0);

    // Saving what was loaded writes the same bytes again, over the old file.
    ASSERT_EQ(save_parameter_file(path_.c_str(), loaded), 0);
    EXPECT_EQ(read_bytes(path_), first);
}

TEST(ParameterImage, AnAxisCountOtherThanSixOrSevenIsRefused) {
    // Counts such as 0 and 8 are refused here although config_from_params would read them as seven
    // axes, so this check has to come before the configuration is derived. The value -6 shows that
    // the sign counts.
    for (const int32_t axes : {6, 7, 0, 1, 8, 1000, -6}) {
        Prm image;
        default_params(image);
        image.spa(kSpaArmAxes) = axes;
        EXPECT_EQ(check_param_image(image, false), axes == 6 || axes == 7 ? 0 : kErrOutOfRange) << axes;
    }
}

TEST_F(ParameterFile, LongerFileIsNoParameterFile) {
    const Prm prm = sample();
    uint8_t image[kParamFileSize];
    encode_parameter_file(prm, image);
    std::vector<uint8_t> bytes(image, image + sizeof image);
    bytes[5] = 'x';  // header text, as the library writes it, is not read
    // The first 774 bytes stay a valid image, so the length is the only ground for refusing the
    // file.
    bytes.resize(900, 0xEE);
    write_bytes(path_, bytes);
    Prm loaded;
    ControlParams control;
    std::string messages;
    EXPECT_EQ(load(loaded, control, messages), kParamDefaultsUsed);
    Prm defaults;
    // The sample describes a seven-axis arm, so the six-axis defaults cannot be mistaken for
    // contents taken from the file.
    default_params(defaults, 6);
    EXPECT_EQ(std::memcmp(&loaded, &defaults, sizeof defaults), 0);
    // Exactly 774 bytes, the same header text: taken.
    bytes.resize(kParamFileSize);
    write_bytes(path_, bytes);
    EXPECT_EQ(load(loaded, control, messages), kParamLoaded);
    EXPECT_EQ(std::memcmp(&loaded, &prm, sizeof prm), 0);
}

TEST_F(ParameterFile, BrokenOrMissingFileGivesTheDefaultsAndTheMessage) {
    uint8_t image[kParamFileSize];
    encode_parameter_file(sample(), image);
    const std::vector<uint8_t> good(image, image + sizeof image);
    // Each broken case starts from a fresh copy of the good image, so it differs only by the
    // change named and cannot inherit another one.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // Returns a function that writes a quiet NaN over one entry, lowest byte first as the file
    // stores it. Entry n starts at byte 54 + 4 * n, so entry 3 is at byte 66.
    auto nan_at = [](int entry) {
        return [entry](std::vector<uint8_t>& b) {
            const uint32_t nan = 0x7FC00000u;
            for (int k = 0; k < 4; ++k) b[54 + 4 * entry + k] = static_cast<uint8_t>(nan >> (8 * k));
        };
    };
    auto float_at = [](int entry, float value) {
        return [entry, value](std::vector<uint8_t>& b) { std::memcpy(&b[54 + 4 * entry], &value, 4); };
    };
    auto int_at = [](int entry, int32_t value) {
        return [entry, value](std::vector<uint8_t>& b) { std::memcpy(&b[54 + 4 * entry], &value, 4); };
    };
    // exists tells a missing file from an empty one, since bytes is empty in both cases.
    struct Case {
        const char* what;
        bool exists;
        std::vector<uint8_t> bytes;
    };
    // Writing 2.0 to entry 8 inverts the S2 limits only because the sample has seven axes: its
    // upper limit is 94 degrees plus 0.001, about 1.642 rad. With the six-axis limit of 124
    // degrees, about 2.164 rad, the pair would be valid.
    const Case cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"header only", true, std::vector<uint8_t>(good.begin(), good.begin() + 54)},
        {"one byte short", true, std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"wrong magic", true, with([](std::vector<uint8_t>& b) { b[0] = 0x05, b[1] = 0x12; })},
        {"NaN joint limit", true, with(nan_at(3))},
        {"NaN last float entry", true, with(nan_at(165))},
        // What the core refuses from a client it does not take at start-up either.
        {"inverted S2 limits", true, with(float_at(8, 2.0f))},
        {"zero E1 maximum speed", true, with(float_at(17, 0.0f))},
        {"axis count 1000", true, with(int_at(175, 1000))},
        {"link lengths of 3e38", true, with([&](std::vector<uint8_t>& b) {
             // Each length fits a float by itself; their sum of 6e38 does not.
             float_at(111, 3e38f)(b);
             float_at(113, 3e38f)(b);
         })},
    };
    Prm defaults;
    default_params(defaults);
    ControlParams control_defaults;
    default_control_params(control_defaults);

    for (const Case& c : cases) {
        // The file of the previous case has to go first, or a case without a file would load that
        // one.
        std::remove(path_.c_str());
        if (c.exists) write_bytes(path_, c.bytes);
        Prm loaded;
        std::memset(&loaded, 0x55, sizeof loaded);
        ControlParams control;
        std::memset(&control, 0x55, sizeof control);
        std::string messages;
        EXPECT_EQ(load(loaded, control, messages), kParamDefaultsUsed) << c.what;
        EXPECT_EQ(
            messages,
            "ARM3: There is no parameter file or the file has broken.\nDefault parameter was restore.\n")
            << c.what;
        EXPECT_EQ(std::memcmp(&loaded, &defaults, sizeof loaded), 0) << c.what;
        // A refused file gives the default control parameters, unlike a valid one, which leaves
        // them all zero.
        EXPECT_EQ(std::memcmp(&control, &control_defaults, sizeof control), 0) << c.what;
        if (c.exists) {
            EXPECT_EQ(read_bytes(path_), c.bytes) << c.what << ": the file is left as it was";
        } else {
            EXPECT_TRUE(files_in(dir_).empty()) << c.what << ": no file is created";
        }
    }
}

TEST_F(ParameterFile, FilesThatBlockOrThatAnotherUserCouldPlantAreNotTaken) {
    uint8_t image[kParamFileSize];
    encode_parameter_file(sample(), image);
    const std::vector<uint8_t> good(image, image + sizeof image);
    Prm defaults;
    default_params(defaults, 6);
    // Only root can give a file to another user, so the ownership case depends on who runs the
    // test.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<bool()> make;  // false when the case cannot be made here
        const char* why;
    };
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends. A loader
    // that opened or read them like ordinary files would hang the test, so the kind of file has to
    // be settled before reading.
    const Case cases[] = {
        {"a FIFO without a writer", [&] { return ::mkfifo(path_.c_str(), 0600) == 0; },
         "is not a regular file; it is not read."},
        {"a device", [&] { return ::symlink("/dev/zero", path_.c_str()) == 0; },
         "is not a regular file; it is not read."},
        {"owned by another user",
         [&] {
             // The contents are valid, so ownership is all that speaks against the file.
             write_bytes(path_, good);
             return root && ::chown(path_.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user; it is not read."},
        {"writable by others",
         [&] {
             write_bytes(path_, good);
             // Mode 0646 is the usual 0644 plus the write bit for others.
             return ::chmod(path_.c_str(), 0646) == 0;
         },
         "may be written by other users; it is not read."},
    };
    for (const Case& c : cases) {
        // This removes the name itself: for the device case the symbolic link goes, not the device
        // behind it.
        std::remove(path_.c_str());
        // A case that cannot be set up is reported and passed over, so the remaining ones still
        // run.
        if (!c.make()) {
            std::printf("[ SKIPPED  ] %s: cannot be made by this user\n", c.what);
            continue;
        }
        Prm loaded;
        ControlParams control;
        std::string messages;
        EXPECT_EQ(load(loaded, control, messages), kParamDefaultsUsed) << c.what;
        // The specific reason comes first, followed by the same two lines that a missing or broken
        // file gives.
        EXPECT_EQ(messages, "ARM3: \"" + path_ + "\" " + c.why +
                                "\nARM3: There is no parameter file or the file has broken.\nDefault "
                                "parameter was restore.\n")
            << c.what;
        EXPECT_EQ(std::memcmp(&loaded, &defaults, sizeof loaded), 0) << c.what;
    }
    // The same bytes as the user's own file, not writable by others: taken.
    std::remove(path_.c_str());
    write_bytes(path_, good);
    // The mode is set outright because the one a new file gets depends on the umask of whoever
    // runs the test.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    Prm loaded;
    ControlParams control;
    std::string messages;
    EXPECT_EQ(load(loaded, control, messages), kParamLoaded);
}

// Runs a save in a child process, as a user that cannot write the folder (root bypasses the
// permission bits) or with a file-size limit that cuts the write short. Returns the save's result.
int save_in_child(const std::string& path, const Prm& prm, bool drop_rights, rlim_t size_limit) {
    // Giving up root and lowering a hard limit cannot be undone by an ordinary process, so both
    // happen in a child and the test process keeps its rights.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (drop_rights && ::geteuid() == 0) {
            // The group has to change first: once the user is no longer root, setgid would be
            // refused. A failed step ends the child with its own code, which the parent sees as
            // -100.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        }
        if (size_limit != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write beyond the limit returns an error to the save; by
            // default the signal would kill the child.
            const rlimit lim{size_limit, size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(101);
        }
        ::_exit(-save_parameter_file(path.c_str(), prm));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status carries only 0 to 255, so the child negates the error code and the parent
    // turns it back. A child that was killed gives -999, which no exit status can produce.
    return WIFEXITED(status) ? -WEXITSTATUS(status) : -999;
}

TEST_F(ParameterFile, FailedSaveReportsAnErrorAndKeepsTheOldFile) {
    Prm old_prm;
    default_params(old_prm);
    ASSERT_EQ(save_parameter_file(path_.c_str(), old_prm), 0);
    const std::vector<uint8_t> old_bytes = read_bytes(path_);
    // The new block differs from the old one, so even a partly replaced file would show in the
    // byte comparison.
    const Prm new_prm = sample();

    // The folder cannot be written.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // others may enter but not write
    EXPECT_EQ(save_in_child(path_, new_prm, true, RLIM_INFINITY), kErrFileWrite);
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(read_bytes(path_), old_bytes);

    // The write is cut short (a full disk): the old file stays whole.
    EXPECT_EQ(save_in_child(path_, new_prm, false, 100), kErrFileWrite);
    EXPECT_EQ(read_bytes(path_), old_bytes);
    // The failed save also has to clear away whatever it had begun, leaving the old file alone in
    // the folder.
    EXPECT_EQ(files_in(dir_), std::vector<std::string>{"kinema3.dat"});

    // A folder that does not exist.
    EXPECT_EQ(save_parameter_file((dir_ + "/none/kinema3.dat").c_str(), new_prm), kErrFileWrite);
    EXPECT_EQ(save_parameter_file("", new_prm), kErrFileWrite);
}

}  // namespace
}  // namespace zr70
