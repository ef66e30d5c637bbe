#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// What --help prints, UTF-8: the options of both programs from the table.
std::string HelpText();

// The parts of the manual page made from the table, in roff.
enum class ManualPart { Synopsis, TerminalCommands, WindowStart, ExitCodes };
std::string ManualText(ManualPart part);

// The manual page from its template: each line `.\" table: PART` (synopsis,
// terminal commands, window start, exit codes) replaced by that part, and
// @PROJECT_VERSION@ by `version`. Nothing, and why in `problem`, when a
// part's line is missing, repeated or unknown.
std::optional<std::string> ManualPage(std::string_view pageTemplate, std::string_view version, std::string &problem);

} // namespace pc
