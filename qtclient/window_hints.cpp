// The X11 window-manager hints, written through the application's own X
// connection, so that they follow Qt's requests on the same window in order.
#include "qtclient/window_hints.hpp"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#if defined(ZR70_HAVE_XCB)
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace zr70::forms {

MotifHints MotifHintsFor(bool control_box, bool minimise, bool maximise, bool fixed_border) {
    MotifHints h;
    h.flags = kMwmHintsFunctions | kMwmHintsDecorations;
    h.functions = kMwmFuncMove;
    h.decorations = kMwmDecorBorder | kMwmDecorTitle;
    if (!fixed_border) {
        h.functions |= kMwmFuncResize;
        h.decorations |= kMwmDecorResizeHandle;
    }
    if (control_box) {
        h.functions |= kMwmFuncClose;
        h.decorations |= kMwmDecorMenu;
        if (minimise) {
            h.functions |= kMwmFuncMinimize;
            h.decorations |= kMwmDecorMinimize;
        }
        if (maximise && !fixed_border) {
            h.functions |= kMwmFuncMaximize;
            h.decorations |= kMwmDecorMaximize;
        }
    }
    return h;
}

#if defined(ZR70_HAVE_XCB)
namespace {

xcb_connection_t* x_connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

// The native window now behind the widget. QWidget::winId() can keep the id
// of a native window that Qt replaced when the flags of a shown window
// changed; the widget's QWindow knows the current one.
xcb_window_t native_window(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) {
        window->winId();  // creates the native window
        handle = window->windowHandle();
    }
    return handle != nullptr ? static_cast<xcb_window_t>(handle->winId())
                             : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

}  // namespace

uint32_t NativeWindowId(QWidget* window) {
    return window != nullptr && x_connection() != nullptr ? native_window(window) : 0;
}

bool ApplyMotifHints(QWidget* window, const MotifHints& hints) {
    xcb_connection_t* c = x_connection();
    if (c == nullptr || window == nullptr) return false;
    const xcb_atom_t property = atom(c, "_MOTIF_WM_HINTS");
    if (property == XCB_ATOM_NONE) return false;
    const uint32_t words[5] = {hints.flags, hints.functions, hints.decorations, hints.input_mode,
                               hints.status};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, native_window(window), property, property, 32, 5, words);
    xcb_flush(c);
    return true;
}

bool ReadMotifHints(QWidget* window, MotifHints* hints) {
    xcb_connection_t* c = x_connection();
    if (c == nullptr || window == nullptr || hints == nullptr) return false;
    const xcb_atom_t property = atom(c, "_MOTIF_WM_HINTS");
    if (property == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, native_window(window), property, property, 0, 5), nullptr);
    if (reply == nullptr) return false;
    const bool ok = reply->format == 32 && xcb_get_property_value_length(reply) == 20;
    if (ok) {
        const auto* w = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        *hints = MotifHints{w[0], w[1], w[2], w[3], w[4]};
    }
    std::free(reply);
    return ok;
}

namespace {

// The 32-bit words of a property of the first screen's root window of type
// WINDOW (empty without X11 or without the property).
std::vector<uint32_t> root_windows_property(const char* name) {
    std::vector<uint32_t> words;
    xcb_connection_t* c = x_connection();
    if (c == nullptr) return words;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const xcb_atom_t property = atom(c, name);
    if (screen == nullptr || property == XCB_ATOM_NONE) return words;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, property, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (reply == nullptr) return words;
    if (reply->format == 32) {
        const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        words.assign(ids, ids + count);
    }
    std::free(reply);
    return words;
}

}  // namespace

std::vector<uint32_t> StackingOrder() {
    return root_windows_property("_NET_CLIENT_LIST_STACKING");
}

bool WindowManagerRunning() {
    const std::vector<uint32_t> check = root_windows_property("_NET_SUPPORTING_WM_CHECK");
    return !check.empty() && check.front() != 0;
}

#else

bool ApplyMotifHints(QWidget*, const MotifHints&) {
    return false;
}

bool ReadMotifHints(QWidget*, MotifHints*) {
    return false;
}

uint32_t NativeWindowId(QWidget*) {
    return 0;
}

std::vector<uint32_t> StackingOrder() {
    return {};
}

bool WindowManagerRunning() {
    return false;
}

#endif

}  // namespace zr70::forms
