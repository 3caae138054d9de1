// Whether a Qt client can show its windows: checked before the application
// object is made, so that a client started without a display says so in one
// line and ends with status 1 instead of aborting in the toolkit.
#pragma once

#include <string>

namespace zr70::forms {

// True when the platform Qt will use can show windows: a platform without a
// display of its own (offscreen, minimal, ...), a Wayland socket, or an X
// display that accepts a connection. Otherwise false, and *why says what is
// missing ("DISPLAY is not set", "the display :57 cannot be opened").
bool DisplayAvailable(std::string* why);

// The check for a program's main: prints "<program>: cannot show its
// windows: <why>" on the standard error and returns false when there is no
// display.
bool RequireDisplay(const char* program);

}  // namespace zr70::forms
