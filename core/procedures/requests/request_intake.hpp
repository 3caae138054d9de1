// Task 3: takes a client's request from the block into the core's own copy,
// acknowledges it, and hands it to the dispatch task.
#pragma once

#include <array>
#include <cstdint>

namespace zr70 {

struct ArmCore;
struct CoreSlot;

// Sections of a request, as byte ranges copied to the same offsets.
enum RequestSectionFlag : uint16_t {
    kSecP = 1 << 0,     // 60..123 axis mask, joint values, triples, values
    kSecT = 1 << 1,     // 124..239 point data and comment
    kSecQ = 1 << 2,     // 240..287 point pose
    kSecJ = 1 << 3,     // 288..515 jump record
    kSecD = 1 << 4,     // 516..771 data block
    kSecR = 1 << 5,     // 772..1491 prm image
    kSecM = 1 << 6,     // 1492..1691 frame records
    kSecV = 1 << 7,     // 1692..1791 velocity or pose order
    kSecO = 1 << 8,     // 1792..1867 offset set
    kSecL = 1 << 9,     // 1908..2023 servo-link section
    kSecC = 1 << 10,    // RequestBlock2 0..635 control parameters
    kSecF = 1 << 11,    // RequestBlock2 668..715 force targets
    kSecDio = 1 << 12,  // codes 94..96: finished here
    kSecKnown = 1 << 15,
};

struct SectionRow {
    int16_t first_code;
    int16_t last_code;
    uint16_t sections;
};

// Codes and what is copied besides the header; a code not in the table is unknown.
extern const std::array<SectionRow, 120> kSectionTable;

// Sections of a code, or 0 for an unknown code.
uint16_t request_sections(int32_t code);

// Takes the request of the host id on the slot; the slot is given as its records.
void swt_dispatch(int host_id, CoreSlot& s);
int SWTTsk(ArmCore& arm, int task_number);

}  // namespace zr70
