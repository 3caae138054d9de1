// A client of its own for the console's tests: attaches to the running host of
// an arm and sets one board's whole output image, as any other program on the
// arm may do while the console runs.
//   output_client ARM BOARD IMAGE   (IMAGE a 32-bit number, byte j = port j)
// Exits with 0 when the output was set, 1 on a bad command line, 2 when the
// arm could not be opened and 3 when the output request failed.
#include <cstdint>
#include <cstdlib>

#include "zrlib/zrlib.h"

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    char* end = nullptr;
    const long arm = std::strtol(argv[1], &end, 10);
    if (*end != '\0') return 1;
    const long board = std::strtol(argv[2], &end, 10);
    if (*end != '\0') return 1;
    const unsigned long image = std::strtoul(argv[3], &end, 0);
    if (*end != '\0' || arm < 0 || arm > 15 || (board != 0 && board != 1) || image > 0xFFFFFFFFul) return 1;
    const auto arm_no = static_cast<int32_t>(arm);
    if (zr_opn_arm(arm_no) != 0) return 2;
    uint8_t bytes[4];
    for (int j = 0; j < 4; ++j) bytes[j] = static_cast<uint8_t>(image >> (8 * j));
    const int32_t rc = zr_oup_dio(arm_no, static_cast<int32_t>(board), bytes);
    zr_cls_arm(arm_no);
    return rc == 0 ? 0 : 3;
}
