/*
 * Starts the window program in place of this process. HandOffToWindow asks WindowProgramPath for
 * the file, which tries this program's own folder first and the installed place second, and passes
 * argv on as it came. Returning at all means failure: kExitNoWindowProgram when no file was found,
 * kExitWindowNotStarted when the start failed.
 */
#include "cli/window_handoff.h"

#include "cli/terminal_commands.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <unistd.h>

#ifndef PC_WINDOW_FROM_BIN
#error "PC_WINDOW_FROM_BIN is set by the build"
#endif

namespace pc {

namespace {

bool IsExecutable(const std::string &path) { return access(path.c_str(), X_OK) == 0; }

} // namespace

std::optional<std::string> WindowProgramPath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    // readlink adds no terminator and cuts a long path silently, so a full buffer counts as
    // failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof self) return std::nullopt;
    const std::string_view exe(self, static_cast<std::size_t>(length));
    // Keeps the slash: /usr/bin/x gives /usr/bin/.
    const std::string folder(exe.substr(0, exe.rfind('/') + 1));

    const std::string_view installed = PC_WINDOW_FROM_BIN;
    const std::string candidates[] = {
        folder + kWindowProgramName, // the build folder
        (installed.starts_with('/') ? std::string(installed) : folder + std::string(installed)) + '/' +
            kWindowProgramName,
    };
    for (const std::string &path : candidates)
        if (IsExecutable(path)) return path;
    return std::nullopt;
}

int HandOffToWindow(char **argv) {
    const std::optional<std::string> window = WindowProgramPath();
    if (!window) {
        Complain(std::string("не найдена программа окна ") + kWindowProgramName + " рядом с этой программой");
        return kExitNoWindowProgram;
    }
    execv(window->c_str(), argv);
    Complain("не удалось запустить " + *window + ": " + std::strerror(errno));
    return kExitWindowNotStarted;
}

} // namespace pc
