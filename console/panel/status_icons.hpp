// The main panel's communication icons: control stopped, actual machine on and
// off, simulation on and off (the two on/off pictures alternate every tick
// while control runs). Built into the program; a file of the icon's name in
// the start folder, or else beside the program, takes its place.
#pragma once

#include <QPixmap>
#include <QString>
#include <cstdint>

namespace zr70::console {

enum class StatusIcon : int32_t { Stop, ArmOn, ArmOff, SimOn, SimOff };

// "stop.ico", "armon.ico", "armoff.ico", "simon.ico", "simoff.ico".
QString StatusIconFileName(StatusIcon icon);

// The icon's picture: read once (the file, or the built-in picture when there
// is no readable file) and kept, so that the status loop never reads it from
// disk again and a missing file never fails.
const QPixmap& StatusIconPixmap(StatusIcon icon);

// How many times an icon has been made (for tests), and forgetting the kept
// pictures so that the next use reads them again.
int32_t StatusIconLoadCount();
void ForgetStatusIcons();

}  // namespace zr70::console
