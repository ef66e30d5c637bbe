/*
 * Passes file work to the system through one exchangeable object. Callers get it from
 * CurrentFileOps, and a ScopedFileOps puts another in its place for a while. The calls add no
 * retry and no error handling: a failure or a short count reaches the caller as the system gave
 * it, with errno still set.
 */
#include "events/file_ops.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace pc {

namespace {

FileOps &RealFileOps() {
    static FileOps real;
    return real;
}

// Null stands for the real calls. The pointer is one for the whole process, not one per thread, so
// a replacement shows on every thread.
FileOps *current = nullptr;

} // namespace

int FileOps::Open(const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileOps::Read(int fd, void *buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t FileOps::Write(int fd, const void *buffer, size_t size) { return ::write(fd, buffer, size); }
ssize_t FileOps::Pwrite(int fd, const void *buffer, size_t size, off_t offset) {
    return ::pwrite(fd, buffer, size, offset);
}
int FileOps::Ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int FileOps::Fstat(int fd, struct stat *st) { return ::fstat(fd, st); }
int FileOps::Lstat(const char *path, struct stat *st) { return ::lstat(path, st); }
// Plain access would test the real user's rights; AT_EACCESS tests the effective user's, which
// opening a file goes by.
int FileOps::Access(const char *path, int mode) { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); }

// On failure resolved keeps its old value and errno tells the reason.
bool FileOps::RealPath(const char *path, std::string &resolved) {
    char buffer[PATH_MAX];
    if (!::realpath(path, buffer)) return false;
    resolved = buffer;
    return true;
}

int FileOps::Fchown(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }
int FileOps::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Link(const char *from, const char *to) { return ::link(from, to); }
int FileOps::Rename(const char *from, const char *to) { return ::rename(from, to); }
int FileOps::Unlink(const char *path) { return ::unlink(path); }
int FileOps::Flock(int fd, int operation) { return ::flock(fd, operation); }
ssize_t FileOps::ListXattr(const char *path, char *names, size_t size) { return ::llistxattr(path, names, size); }
ssize_t FileOps::GetXattr(const char *path, const char *name, void *value, size_t size) {
    return ::lgetxattr(path, name, value, size);
}
int FileOps::SetXattr(int fd, const char *name, const void *value, size_t size) {
    return ::fsetxattr(fd, name, value, size, 0);
}

FileOps &CurrentFileOps() { return current ? *current : RealFileOps(); }

// previous_ is set before the body changes current, so scopes nest if they end in reverse order.
// Only the address of ops is kept: it must outlive the scope.
ScopedFileOps::ScopedFileOps(FileOps &ops) : previous_(current) { current = &ops; }
ScopedFileOps::~ScopedFileOps() { current = previous_; }

} // namespace pc
