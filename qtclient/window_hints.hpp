// Window-manager hints of the Qt clients' windows under X11: the Motif hints
// that say which title-bar buttons and functions a window has (Qt states the
// functions only, and a window without any button gets every function), and
// the window manager's stacking order, for tests that check which window is
// above which.
#pragma once

#include <cstdint>
#include <vector>

class QWidget;

namespace zr70::forms {

// The five words of the _MOTIF_WM_HINTS property.
struct MotifHints {
    uint32_t flags = 0;
    uint32_t functions = 0;
    uint32_t decorations = 0;
    uint32_t input_mode = 0;
    uint32_t status = 0;
};

inline constexpr uint32_t kMwmHintsFunctions = 1u << 0;
inline constexpr uint32_t kMwmHintsDecorations = 1u << 1;
inline constexpr uint32_t kMwmFuncResize = 1u << 1;
inline constexpr uint32_t kMwmFuncMove = 1u << 2;
inline constexpr uint32_t kMwmFuncMinimize = 1u << 3;
inline constexpr uint32_t kMwmFuncMaximize = 1u << 4;
inline constexpr uint32_t kMwmFuncClose = 1u << 5;
inline constexpr uint32_t kMwmDecorBorder = 1u << 1;
inline constexpr uint32_t kMwmDecorResizeHandle = 1u << 2;
inline constexpr uint32_t kMwmDecorTitle = 1u << 3;
inline constexpr uint32_t kMwmDecorMenu = 1u << 4;
inline constexpr uint32_t kMwmDecorMinimize = 1u << 5;
inline constexpr uint32_t kMwmDecorMaximize = 1u << 6;

// The hints of a titled window: the system menu and close only with a
// control box, minimise and maximise only when asked (and only with a control
// box), resizing only when the border is not fixed. Functions and
// decorations are both stated, so that neither is left to the window manager.
MotifHints MotifHintsFor(bool control_box, bool minimise, bool maximise, bool fixed_border);

// Writes the hints on the window's native window (created when needed).
// False where the platform is not X11 or the window has none.
bool ApplyMotifHints(QWidget* window, const MotifHints& hints);

// The hints the window carries now (read back from the X server); false
// where the platform is not X11 or the window has none.
bool ReadMotifHints(QWidget* window, MotifHints* hints);

// The X11 id of the native window now behind the widget (0 without X11).
uint32_t NativeWindowId(QWidget* window);

// The window manager's stacking order of the program's top-level windows
// (bottom first) as native window ids; empty without X11 or without a window
// manager that publishes it.
std::vector<uint32_t> StackingOrder();

// True when a window manager runs on the X display (it has announced itself
// on the root window); false without X11.
bool WindowManagerRunning();

}  // namespace zr70::forms
