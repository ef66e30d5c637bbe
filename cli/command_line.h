#pragma once

#include "calendar/year_grid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class TerminalAction { Help, Version, Reminders, Agenda, Year, Month };

// What a terminal command asks for; the options it was not given stay empty.
struct TerminalRequest {
    TerminalAction action = TerminalAction::Help;
    std::optional<Date> date;
    int year = 0;  // --year, --month; 0: that of today
    int month = 0; // --month; 0: that of today
    int days = 7;  // --agenda
    std::optional<WeekOption> weeks;
    std::optional<std::string> file;
};

struct CommandLine {
    enum class Kind { Window, Terminal, Refused };
    Kind kind = Kind::Window;
    TerminalRequest request; // for Terminal
    std::string error;       // for Refused: why, in Russian, without the program's name
};

// The arguments after the program's name, read against the table of options
// (options/option_table.h). A command line that names none of the terminal's
// commands (--help, --version, --reminders, --agenda, --year, --month)
// belongs to the window program, whatever else it holds; one that does is
// answered here in full, and any option of it that does not fit refuses it.
CommandLine ParseCommandLine(const std::vector<std::string_view> &args);

// A day of the calendar's years written YYYY-MM-DD; nothing for any other text.
std::optional<Date> ParseDate(std::string_view text);

// The longest span --agenda lists, in days: a leap year.
inline constexpr int kMaxAgendaDays = 366;

} // namespace pc
