#pragma once

#include <optional>
#include <string>

namespace pc {

// The window program's file name, beside this program in the build folder
// and in PC_WINDOW_FROM_BIN (relative to this program's folder, or
// absolute) when installed.
inline constexpr const char *kWindowProgramName = "perpetual-calendar-window";

// The window program's absolute path, found from /proc/self/exe and never
// through PATH; nothing when it is not there.
std::optional<std::string> WindowProgramPath();

// Replaces this process with the window program, the same arguments passed
// on; returns only when that fails, with the exit code to end with.
int HandOffToWindow(char **argv);

} // namespace pc
