// The check-box grids of the two digital I/O dialogs: a frame "DI" and a frame
// "DO", each holding a frame "System" (two ports of eight channels) and a frame
// "User" (three ports), one column of eight boxes per port. Each dialog gives
// the place and caption of every box; this header only lays them out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/core/forms.hpp"

namespace zr70::console::dio_boxes {

inline constexpr int kChannels = 8;
inline constexpr int kSystemBoxes = 16;  // system ports 1 and 2
inline constexpr int kUserBoxes = 24;    // user ports 1 to 3

// "Port<p> ch<c>" for p = 0 to 3 and c = 1 to 8.
inline constexpr const char* kPortChannel[4][kChannels] = {
    {"Port0 ch1", "Port0 ch2", "Port0 ch3", "Port0 ch4", "Port0 ch5", "Port0 ch6", "Port0 ch7", "Port0 ch8"},
    {"Port1 ch1", "Port1 ch2", "Port1 ch3", "Port1 ch4", "Port1 ch5", "Port1 ch6", "Port1 ch7", "Port1 ch8"},
    {"Port2 ch1", "Port2 ch2", "Port2 ch3", "Port2 ch4", "Port2 ch5", "Port2 ch6", "Port2 ch7", "Port2 ch8"},
    {"Port3 ch1", "Port3 ch2", "Port3 ch3", "Port3 ch4", "Port3 ch5", "Port3 ch6", "Port3 ch7", "Port3 ch8"},
};

// Where box `element` of an array sits in its frame and what it says.
struct BoxPlace {
    int column;  // the port's column, 0 on the left
    int row;     // 0 at the top
    const char* caption;
};
using PlaceOf = BoxPlace (*)(int element);

// The plain order: element j is port j div 8 + 1, channel j mod 8 + 1.
constexpr BoxPlace PlainPlace(int element) {
    return {element / kChannels, element % kChannels,
            kPortChannel[element / kChannels + 1][element % kChannels]};
}

// Designer names of the frames: "DI" holds Frame2 (system) and Frame3 (user),
// "DO" holds Frame5 (system) and Frame6 (user).
inline constexpr const char* kDiFrame = "Frame1";
inline constexpr const char* kDiSystemFrame = "Frame2";
inline constexpr const char* kDiUserFrame = "Frame3";
inline constexpr const char* kDoFrame = "Frame4";
inline constexpr const char* kDoSystemFrame = "Frame5";
inline constexpr const char* kDoUserFrame = "Frame6";

inline constexpr int32_t kBoxWidth = 1140;
inline constexpr int32_t kBoxHeight = 270;
inline constexpr int32_t kColumnStep = 1200;
inline constexpr int32_t kRowStep = 285;
inline constexpr int32_t kInnerTop = 300;
inline constexpr int32_t kMargin = 120;
inline constexpr int32_t kPortFrameHeight = kInnerTop + kChannels * kRowStep + kMargin;
inline constexpr int32_t kSystemFrameWidth = 2 * kColumnStep + kMargin;
inline constexpr int32_t kUserFrameWidth = 3 * kColumnStep + kMargin;
inline constexpr int32_t kBoardFrameWidth = kMargin + kSystemFrameWidth + kMargin + kUserFrameWidth + kMargin;
inline constexpr int32_t kBoardFrameHeight = kInnerTop + kPortFrameHeight + kMargin;
// Rows that Add makes: six frames and 80 boxes.
inline constexpr std::size_t kRowCount = 6 + 2 * (kSystemBoxes + kUserBoxes);
// The height of the two board frames from top, and the form width they need.
inline constexpr int32_t kGridHeight = 2 * kBoardFrameHeight + kMargin;
inline constexpr int32_t kGridWidth = kBoardFrameWidth + 2 * kMargin;

// The grids' rows into rows from position n on: the DI frame at top, the DO
// frame below it; Check1 system DI, Check3 user DI, Check2 system DO, Check4
// user DO, each placed as its PlaceOf says.
template <std::size_t N>
constexpr std::size_t Add(std::array<ControlDesign, N>& rows, std::size_t n, int32_t top, PlaceOf system_di,
                          PlaceOf user_di, PlaceOf system_do, PlaceOf user_do) {
    using namespace design;
    struct Board {
        const char* frame;
        const char* caption;
        const char* system_frame;
        const char* user_frame;
        const char* system_boxes;
        const char* user_boxes;
        PlaceOf system_place;
        PlaceOf user_place;
    };
    const Board boards[2] = {
        {kDiFrame, "DI", kDiSystemFrame, kDiUserFrame, "Check1", "Check3", system_di, user_di},
        {kDoFrame, "DO", kDoSystemFrame, kDoUserFrame, "Check2", "Check4", system_do, user_do},
    };
    for (int b = 0; b < 2; ++b) {
        const Board& board = boards[b];
        rows[n++] = Frame(board.frame, -1, kMargin, top + b * (kBoardFrameHeight + kMargin), kBoardFrameWidth,
                          kBoardFrameHeight, board.caption);
        rows[n++] =
            Frame(board.system_frame, -1, kMargin, kInnerTop, kSystemFrameWidth, kPortFrameHeight, "System")
                .In(board.frame);
        rows[n++] = Frame(board.user_frame, -1, 2 * kMargin + kSystemFrameWidth, kInnerTop, kUserFrameWidth,
                          kPortFrameHeight, "User")
                        .In(board.frame);
        const struct {
            const char* frame;
            const char* boxes;
            int count;
            PlaceOf place;
        } grids[2] = {{board.system_frame, board.system_boxes, kSystemBoxes, board.system_place},
                      {board.user_frame, board.user_boxes, kUserBoxes, board.user_place}};
        for (const auto& grid : grids) {
            for (int e = 0; e < grid.count; ++e) {
                const BoxPlace place = grid.place(e);
                rows[n++] = Check(grid.boxes, static_cast<int16_t>(e), kMargin + place.column * kColumnStep,
                                  kInnerTop + place.row * kRowStep, kBoxWidth, kBoxHeight, place.caption)
                                .In(grid.frame);
            }
        }
    }
    return n;
}

// Without user I/O only the system's first port can be used: the boxes of the
// second system port, every user box and the two user frames are disabled.
template <class DioForm>
void DisableAllButFirstSystemPort(DioForm& form) {
    for (int i = kChannels; i < kSystemBoxes; ++i) {
        form.Check1(i)->setEnabled(false);
        form.Check2(i)->setEnabled(false);
    }
    for (int i = 0; i < kUserBoxes; ++i) {
        form.Check3(i)->setEnabled(false);
        form.Check4(i)->setEnabled(false);
    }
    form.Frame3->setEnabled(false);
    form.Frame6->setEnabled(false);
}

}  // namespace zr70::console::dio_boxes
