#pragma once

#include "cli/command_line.h"
#include "options/option_table.h"

#include <cstdio>

namespace pc {

// Exit codes of the terminal commands.
inline constexpr int kExitListed = kExitDone;
inline constexpr int kExitNoneListed = kExitNoneDue; // --reminders, --agenda: nothing to list
inline constexpr int kExitTrouble = kExitRefused;    // a bad command line, or the file not read

// The commands, writing to stdout and their complaints to stderr; each
// returns its exit code. Neither writes the event file.
int RunTerminalCommand(const TerminalRequest &request);

// "perpetual-calendar: <message>" on stderr.
void Complain(const std::string &message);

} // namespace pc
