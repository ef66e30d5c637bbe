#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace pc {

class AutostartEntry;

// What the window program's own options ask of this start.
struct StartOptions {
    // --minimized: the main window starts minimised.
    bool minimized = false;
    // --file PATH: the event file instead of memo.ini in the current folder,
    // under the same rules (made when missing, its folder's lock and temp.ini).
    std::optional<std::string> file;
    // Set when the start ends at once with this status: a command ran
    // (--autostart on|off|status), or the command line was refused (2).
    std::optional<int> exitCode;
};

// Reads the options the window program answers before any window is made,
// and runs --autostart at once, telling on `out` and `err`. Called after the
// file commands: besides ours, only the toolkit's own documented options
// pass (-platform, -display, -style and the others), which are left to it;
// any other option or word is refused (exit code 2).
StartOptions ReadStartOptions(int argc, const char *const *argv, const AutostartEntry &entry, std::ostream &out,
                              std::ostream &err);
// The same for this process, on the standard streams.
StartOptions ReadStartOptions(int argc, const char *const *argv);

} // namespace pc
