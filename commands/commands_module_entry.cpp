// The module's side of CommandsModule: the commands and the print dialog.
#include "commands/commands_module.h"

#include "commands/file_commands.h"
#include "print/year_print.h"

namespace {

int RunFileCommand(int argc, char *argv[]) { return pc::RunFileCommand(argc, argv).value_or(pc::kNoFileCommand); }

const pc::CommandsModule kModule{&RunFileCommand, &pc::PrintYearWithDialog};

} // namespace

extern "C" __attribute__((visibility("default"))) const pc::CommandsModule *pc_commands_module() { return &kModule; }
