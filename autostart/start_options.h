#pragma once

#include <iosfwd>
#include <optional>

namespace pc {

class AutostartEntry;

// What the window program's own options ask of this start.
struct StartOptions {
    // --minimized: the main window starts minimised.
    bool minimized = false;
    // Set when a command ran instead of a start (--autostart on|off|status):
    // the program ends at once with this status.
    std::optional<int> exitCode;
};

// Reads the options the window program answers before any window is made,
// and runs --autostart at once, telling on `out` and `err`. Called after the
// file commands: any other option of two dashes is refused (exit code 2);
// the toolkit's own, of one dash, are left to it.
StartOptions ReadStartOptions(int argc, const char *const *argv, const AutostartEntry &entry, std::ostream &out,
                              std::ostream &err);
// The same for this process, on the standard streams.
StartOptions ReadStartOptions(int argc, const char *const *argv);

} // namespace pc
