/*
 * Loads the commands' shared library from the running program's folder and returns the function
 * table its entry symbol gives.
 */
#include "commands/commands_module.h"

#include <cstdio>
#include <system_error>

#include <dlfcn.h>

namespace pc {

const CommandsModule *CommandsModule::Load() {
    // A static local is initialized once, so a failed load is remembered as nullptr and not tried
    // again.
    static const CommandsModule *const module = []() -> const CommandsModule * {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path file = (error ? std::filesystem::path() : self.parent_path()) / kCommandsModuleFile;
        void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "perpetual-calendar: %s\n", dlerror());
            return nullptr;
        }
        using Entry = const CommandsModule *(*)();
        // The handle is never closed, because the table and its functions lie inside the module.
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, kCommandsModuleEntry));
        if (!entry) {
            std::fprintf(stderr, "perpetual-calendar: %s\n", dlerror());
            return nullptr;
        }
        return entry();
    }();
    return module;
}

} // namespace pc
