/*
 * Locates the commands library in the running program's own folder, loads it once per process and
 * hands out the table of function pointers that its entry function returns. Whatever fails on the
 * way is told on stderr and yields nullptr, so callers must test the result.
 */
#include "commands/commands_module.h"

#include <cstdio>
#include <system_error>

#include <dlfcn.h>

namespace pc {

std::optional<std::filesystem::path> CommandsModuleFile(const std::filesystem::path &self) {
    if (!self.is_absolute() || !self.has_parent_path()) return std::nullopt;
    return self.parent_path() / kCommandsModuleFile;
}

const CommandsModule *CommandsModule::Load() {
    // The initializer runs once, even with several threads calling, and its outcome is kept: after
    // a failure later calls return nullptr without a new attempt or message.
    static const CommandsModule *const module = []() -> const CommandsModule * {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::optional<std::filesystem::path> file = error ? std::nullopt : CommandsModuleFile(self);
        if (!file) {
            std::fprintf(stderr,
                         "perpetual-calendar: модуль команд %s не найден: путь к программе не прочитан из "
                         "/proc/self/exe\n",
                         kCommandsModuleFile);
            return nullptr;
        }
        // RTLD_NOW makes an unresolved function fail here, with a message, not at its first call.
        void *handle = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "perpetual-calendar: модуль команд не загружен: %s\n", dlerror());
            return nullptr;
        }
        using Entry = const CommandsModule *(*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, kCommandsModuleEntry));
        if (!entry) {
            std::fprintf(stderr, "perpetual-calendar: модуль команд не загружен: %s\n", dlerror());
            return nullptr;
        }
        return entry();
    }();
    return module;
}

} // namespace pc
