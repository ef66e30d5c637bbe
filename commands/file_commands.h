#pragma once

#include "options/option_table.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class Clock;

// Exit codes of the commands.
inline constexpr int kCommandDone = kExitDone;
inline constexpr int kCommandFailed = kExitRefused; // a file not read or written, or arguments not understood

// True when the arguments (without the program's name) name one of the
// commands --export-ics, --import-ics or --print-year.
bool IsFileCommand(const std::vector<std::string> &args);

// The memo.ini a command works on without --file: the one of the current
// folder when there is one, else the menu entry's, under $XDG_DATA_HOME
// (or ~/.local/share)/perpetual-calendar.
std::filesystem::path CommandMemoPath();

// Runs the command with no window; what it did goes to `out`, failures to
// `err`. A print makes its own application object on the offscreen platform
// when there is none yet.
int RunFileCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, const Clock &clock);

// The window program's entry: the command's exit code, or nothing when the
// command line holds none and the windows are to start. Runs before any
// application object exists.
std::optional<int> RunFileCommand(int argc, char *argv[]);

} // namespace pc
