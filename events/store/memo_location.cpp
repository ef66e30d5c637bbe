#include "events/store/memo_location.h"

#include "events/store/event_file.h"
#include "events/store/file_ops.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace pc {

std::optional<std::filesystem::path> MenuDataFolder(std::string_view xdgDataHome, std::string_view home) {
    if (xdgDataHome.starts_with('/')) return std::filesystem::path(xdgDataHome) / "perpetual-calendar";
    if (home.empty()) return std::nullopt;
    return std::filesystem::path(home) / ".local" / "share" / "perpetual-calendar";
}

std::optional<std::filesystem::path> DefaultMemoPath() {
    // Whatever stands there is the file meant, even one that cannot be read:
    // the read then says why, rather than another file being read instead.
    struct stat st {};
    if (CurrentFileOps().Lstat(kEventFileName, &st) == 0 || errno != ENOENT)
        return std::filesystem::path(kEventFileName);
    const char *xdg = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    const auto folder = MenuDataFolder(xdg ? xdg : "", home ? home : "");
    if (!folder) return std::nullopt;
    return *folder / kEventFileName;
}

} // namespace pc
