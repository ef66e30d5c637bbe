// perpetual-calendar: answers the terminal's commands without Qt and hands
// every other start to the window program.

#include "cli/command_line.h"
#include "cli/terminal_commands.h"
#include "cli/window_handoff.h"

#include <string_view>
#include <vector>

int main(int argc, char **argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const pc::CommandLine commandLine = pc::ParseCommandLine(args);
    switch (commandLine.kind) {
    case pc::CommandLine::Kind::Window: return pc::HandOffToWindow(argv);
    case pc::CommandLine::Kind::Refused:
        pc::Complain(commandLine.error + "\nПодробнее: perpetual-calendar --help");
        return pc::kExitTrouble;
    case pc::CommandLine::Kind::Terminal: break;
    }
    return pc::RunTerminalCommand(commandLine.request);
}
