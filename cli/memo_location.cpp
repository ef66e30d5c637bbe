#include "cli/memo_location.h"

#include "events/event_file.h"
#include "events/file_ops.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace pc {

std::optional<std::filesystem::path> DefaultMemoPath() {
    // Whatever stands there is the file meant, even one that cannot be read:
    // the read then says why, rather than another file being read instead.
    struct stat st {};
    if (CurrentFileOps().Lstat(kEventFileName, &st) == 0 || errno != ENOENT)
        return std::filesystem::path(kEventFileName);

    std::filesystem::path dataHome;
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home) return std::nullopt;
        dataHome = std::filesystem::path(home) / ".local" / "share";
    }
    return dataHome / "perpetual-calendar" / kEventFileName;
}

} // namespace pc
