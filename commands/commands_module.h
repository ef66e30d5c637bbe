#pragma once

#include "calendar/year_grid.h"

#include <filesystem>
#include <optional>

class QWidget;

namespace pc {

class UserNotifier;

// The commands and the printing, in a module of their own beside the window
// program: a plain start then maps neither QtPrintSupport nor libical, which
// only an export, an import or a print needs.
struct CommandsModule {
    // The command's exit code, or kNoFileCommand when the arguments hold none.
    int (*runFileCommand)(int argc, char *argv[]);
    // As PrintYearWithDialog.
    void (*printYearWithDialog)(QWidget *parent, UserNotifier &notifier, int year, WeekOption option,
                                const std::filesystem::path &memoPath);

    // The module, loaded at the first call by its absolute path beside the
    // running program; nullptr, told on stderr, when it cannot be loaded.
    static const CommandsModule *Load();
};

// The module's file beside the program at `self`; nothing unless `self` is an
// absolute path: a bare name would send the loader along the library path.
std::optional<std::filesystem::path> CommandsModuleFile(const std::filesystem::path &self);

inline constexpr int kNoFileCommand = -1;
// The module's file, in the window program's folder.
inline constexpr const char *kCommandsModuleFile = "perpetual-calendar-commands.so";
// Its one exported symbol: a function returning the module's CommandsModule.
inline constexpr const char *kCommandsModuleEntry = "pc_commands_module";

} // namespace pc
