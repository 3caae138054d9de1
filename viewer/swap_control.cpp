// Swap interval through the GLX extensions, looked up at run time.
#include "viewer/swap_control.hpp"

#include <GL/glx.h>

#include <cstring>

namespace zr70::viewer {
namespace {

// Two queries on the display and drawable that are current in the calling thread, so a GLX context
// must be current first. The extension string is searched before a function's address is asked
// for, because glXGetProcAddress may return a non-null pointer for a function the display does not
// support. Failure shows only in the return value, -1 or 0.0.
bool has_extension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        // A match must be a whole space-separated word: GLX_EXT_swap_control inside
        // GLX_EXT_swap_control_tear is passed over and the search goes on behind it.
        const bool starts = (p == list) || p[-1] == ' ';
        const bool ends = p[n] == ' ' || p[n] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

int32_t request_swap_interval_one() {
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (dpy == nullptr || drawable == 0) return -1;
    const char* ext = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
    if (has_extension(ext, "GLX_EXT_swap_control")) {
        using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
        auto fn = reinterpret_cast<SwapIntervalExt>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (fn != nullptr) {
            // The EXT function returns nothing, so 0 here means the request was made; the MESA one
            // reports a result, which must be 0.
            fn(dpy, drawable, 1);
            return 0;
        }
    }
    if (has_extension(ext, "GLX_MESA_swap_control")) {
        using SwapIntervalMesa = int (*)(unsigned int);
        auto fn = reinterpret_cast<SwapIntervalMesa>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (fn != nullptr && fn(1) == 0) return 0;
    }
    return -1;
}

double display_rate_hz() {
    Display* dpy = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (dpy == nullptr || drawable == 0) return 0.0;
    if (!has_extension(glXQueryExtensionsString(dpy, DefaultScreen(dpy)), "GLX_OML_sync_control")) return 0.0;
    using GetMscRate = Bool (*)(Display*, GLXDrawable, int32_t*, int32_t*);
    auto fn =
        reinterpret_cast<GetMscRate>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXGetMscRateOML")));
    int32_t numerator = 0, denominator = 0;
    if (fn == nullptr || !fn(dpy, drawable, &numerator, &denominator) || numerator <= 0 || denominator <= 0)
        return 0.0;
    // The rate comes as a fraction: 60000 / 1001 gives about 59.94.
    return static_cast<double>(numerator) / denominator;
}

}  // namespace zr70::viewer
