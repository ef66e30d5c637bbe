#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace pc {

// The file system calls the event file is read and written with. They all go
// through the current instance, so that a test can make any one of them fail
// and see the order in which they come. Each mirrors its POSIX call: -1 (or
// false) with errno set on failure.
class FileOps {
public:
    FileOps() = default;
    FileOps(const FileOps &) = delete;
    FileOps &operator=(const FileOps &) = delete;
    virtual ~FileOps() = default;

    virtual int Open(const char *path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void *buffer, size_t size);
    virtual ssize_t Write(int fd, const void *buffer, size_t size);
    virtual ssize_t Pwrite(int fd, const void *buffer, size_t size, off_t offset);
    virtual int Ftruncate(int fd, off_t size);
    virtual int Fstat(int fd, struct stat *st);
    virtual int Lstat(const char *path, struct stat *st);
    // faccessat with the effective ids.
    virtual int Access(const char *path, int mode);
    // realpath into a string.
    virtual bool RealPath(const char *path, std::string &resolved);
    virtual int Fchown(int fd, uid_t uid, gid_t gid);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fsync(int fd);
    // The descriptor is gone afterwards whatever the result, as on Linux.
    virtual int Close(int fd);
    virtual int Link(const char *from, const char *to);
    virtual int Rename(const char *from, const char *to);
    virtual int Unlink(const char *path);
    virtual int Flock(int fd, int operation);
    // The extended attributes (ACLs among them) of a file that is no symlink:
    // llistxattr, lgetxattr, fsetxattr and lremovexattr.
    virtual ssize_t ListXattr(const char *path, char *names, size_t size);
    virtual ssize_t GetXattr(const char *path, const char *name, void *value, size_t size);
    virtual int SetXattr(int fd, const char *name, const void *value, size_t size);
    // lremovexattr.
    virtual int RemoveXattr(const char *path, const char *name);
};

// The instance in use: the real calls unless a test has put another in place.
FileOps &CurrentFileOps();

// For tests: `ops` serves every call while this object lives.
class ScopedFileOps {
public:
    explicit ScopedFileOps(FileOps &ops);
    ~ScopedFileOps();
    ScopedFileOps(const ScopedFileOps &) = delete;
    ScopedFileOps &operator=(const ScopedFileOps &) = delete;

private:
    FileOps *previous_;
};

// POSIX steps shared by the writers. Failures return false or -1 with errno set.
namespace file_io {

// Creates and opens for writing a new file "<base>.tmp-XXXXXX" in the folder,
// never following or replacing anything; the umask applies to the mode.
int CreateUniqueFile(const std::filesystem::path &folder, const std::string &base, unsigned mode,
                     std::filesystem::path &created);

// Writes every byte, going on after short writes and interrupted calls and
// waiting while a non-blocking descriptor is full.
bool WriteAll(int fd, std::string_view bytes);
// The same from that offset on, leaving the descriptor's position as it is.
bool WriteAllAt(int fd, std::string_view bytes, std::size_t offset);

// Puts the bytes in place of the file whole, or leaves it as it was: a new
// sibling from CreateUniqueFile with the mode, written, flushed and renamed
// over the file, then the folder synced. False with errno set on failure,
// the sibling removed.
bool ReplaceFile(const std::filesystem::path &path, std::string_view bytes, unsigned mode);

// The second half of ReplaceFile, for a sibling already made (and given its
// owner and mode): writes the bytes, flushes, closes `fd` and renames the
// sibling over the path, then syncs the folder. On failure the descriptor is
// closed and the sibling removed; `step` names the call that failed
// ("write", "fsync", "close" or "rename").
bool WriteAndRename(int fd, const std::filesystem::path &sibling, const std::filesystem::path &path,
                    std::string_view bytes, const char **step = nullptr);

// Every extended attribute of the file (ACLs are kept as such) onto the open
// file; false when one cannot be read or set. A file system without them
// has none to lose. The attribute named `skip`, when given, is not copied.
bool CopyExtendedAttributes(const std::filesystem::path &from, int fd, const char *skip = nullptr);

// Reads on to the end after short and interrupted reads, appending to
// `bytes`; stops with TooLarge once they would pass `bound`, with Failed
// (errno set) when a read fails.
enum class ReadAllResult { Done, Failed, TooLarge };
ReadAllResult ReadAll(int fd, std::size_t bound, std::string &bytes);

// The whole of a regular file of at most `bound` bytes, or nothing, with the
// errno in `error` (EINVAL for no regular file, EFBIG for too large). A
// symlink is followed only when asked; `info` gets the file's status.
enum class Links { Follow, Refuse };
std::optional<std::string> ReadRegularFile(const std::filesystem::path &path, std::size_t bound, Links links,
                                           int *error = nullptr, struct stat *info = nullptr);

// Makes a finished rename or link in the folder durable.
bool SyncFolder(const std::filesystem::path &folder);

// The folder of a path, "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path &path);

} // namespace file_io

} // namespace pc
