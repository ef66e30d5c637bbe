#pragma once

#include "events/store/rewrite.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace pc {

// Where a command's output (an export, a PDF) goes once the links of its
// path are followed.
struct OutputTarget {
    enum class Kind {
        New,     // nothing stands there: a file is made at `file`
        Regular, // a regular file, replaced whole at `file`, its real name
        Stream,  // anything else, a FIFO, a device or a terminal: written into
    };
    Kind kind = Kind::New;
    std::filesystem::path path; // as given
    // New: the name to be made, its folder resolved; Regular: the real file;
    // Stream: the path as given, opened as it is.
    std::filesystem::path file;
    struct stat info {};            // Regular and Stream: what stands there
    std::optional<FileError> error; // why nothing can be written there
};

// Follows the path's links (also a dangling one, to the name it would
// make) without opening anything. Another user's link in a folder that
// everyone may write is not followed (kUntrustedLink), nor is a folder taken.
OutputTarget ResolveOutput(const std::filesystem::path &path);

// Standard output as a target: what descriptor 1 is (EBADF when closed).
OutputTarget StandardOutputTarget();

// True when writing to one would land on the other: the same device and
// inode once both exist, else the same real name.
bool SameTarget(const OutputTarget &a, const OutputTarget &b);

// Puts the bytes in the target whole, or leaves it as it was. A new or
// regular file gets a sibling that is flushed and renamed over it, with the
// old file's owner, group, mode and extended attributes (its ACL among
// them); a file with other names, or whose owner or attributes cannot be
// given to a new one, is written in place and, when that fails, given its
// old content back (the error's operation is kRestoreFailed when even that
// failed). Anything else is opened (a FIFO waits for its reader) and written
// into; a device or pipe cannot be rolled back. Every step is checked, the
// close included.
std::optional<FileError> WriteOutput(const OutputTarget &target, std::string_view bytes);

// The operation of a failed write in place whose old content could not be put back.
inline constexpr const char *kRestoreFailed = "restore output";

// The bytes to standard output, every write checked. When that is a regular
// file, it is flushed, and a failure cuts it back to where the bytes began.
std::optional<FileError> WriteStandardOutput(std::string_view bytes);

} // namespace pc
