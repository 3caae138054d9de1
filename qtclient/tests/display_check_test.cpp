// The display check: which platforms need a display and what is said when
// there is none.
#include "qtclient/display_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zr70::forms {
namespace {

// Sets the platform's variables for one case and puts them back after it.
class Environment {
  public:
    // All three variables are saved before the first is changed. A null argument unsets its
    // variable, while "" sets it to an empty value.
    Environment(const char* platform, const char* display, const char* wayland) {
        save("QT_QPA_PLATFORM");
        save("DISPLAY");
        save("WAYLAND_DISPLAY");
        put("QT_QPA_PLATFORM", platform);
        put("DISPLAY", display);
        put("WAYLAND_DISPLAY", wayland);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            put(name.c_str(), value.has_value ? value.text.c_str() : nullptr);
    }

  private:
    // Keeps an unset variable apart from an empty one, so that the destructor puts back exactly
    // what it found.
    struct Saved {
        bool has_value;
        std::string text;
    };
    void save(const char* name) {
        const char* v = std::getenv(name);
        // The value is copied, since the pointer from getenv may not outlast the setenv calls that
        // follow.
        saved_.emplace_back(name, Saved{v != nullptr, v ? v : ""});
    }
    static void put(const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    std::vector<std::pair<std::string, Saved>> saved_;
};

TEST(DisplayCheck, KnowsWhichPlatformsNeedADisplayAndSaysWhatIsMissing) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool available;
        const char* why;
    };
    // "nonsense" has no colon and is refused before a socket is made, while ":32767" is well
    // formed and fails only because nothing is expected to listen on that display.
    const Case cases[] = {
        {"offscreen", nullptr, nullptr, true, ""},
        {"minimal", nullptr, nullptr, true, ""},
        {"xcb", nullptr, nullptr, false, "DISPLAY is not set"},
        {nullptr, nullptr, nullptr, false, "DISPLAY is not set"},
        {"xcb", "", nullptr, false, "DISPLAY is not set"},
        {"xcb", ":32767", nullptr, false, "the display :32767 cannot be opened"},
        {"xcb", "nonsense", nullptr, false, "the display nonsense cannot be opened"},
        {"wayland", nullptr, nullptr, false, "WAYLAND_DISPLAY is not set"},
        {"wayland", nullptr, "wayland-0", true, ""},
        {nullptr, nullptr, "wayland-0", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "(none)") + " " +
                     (c.display ? c.display : "(none)"));
        // Lives for one pass of the loop, so each case starts from the original environment.
        Environment env(c.platform, c.display, c.wayland);
        std::string why;
        EXPECT_EQ(DisplayAvailable(&why), c.available);
        // On success why must still be empty: DisplayAvailable writes to it only when it returns
        // false.
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
}  // namespace zr70::forms
