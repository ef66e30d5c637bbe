/*
 * Forwards POSIX file calls through one replaceable object and builds the store's longer file
 * steps on top of it. The file_io helpers reach the system through CurrentFileOps(), save for the
 * poll in WriteAll, so an instance set by ScopedFileOps sees their calls in order. Replacing a
 * file runs from CreateUniqueFile to WriteAndRename: the bytes go to a sibling, are flushed, and
 * only then take the final name. Callers learn the cause of a failure from errno, so cleanup after
 * a failed call must not overwrite it.
 */
#include "events/store/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace pc {

namespace fs = std::filesystem;

namespace {

// Built on first use, so it also works for a caller that runs during static initialisation.
FileOps &RealFileOps() {
    static FileOps real;
    return real;
}

// Null stands for the real calls. The pointer owns nothing and is shared by all threads without a
// lock, so it must not be changed while another thread is using the file calls.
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
int FileOps::Access(const char *path, int mode) { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); }

// On failure `resolved` keeps its former value and errno comes from realpath.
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
    // Flags of 0 let the call create the attribute or replace one already there.
    return ::fsetxattr(fd, name, value, size, 0);
}
int FileOps::RemoveXattr(const char *path, const char *name) { return ::lremovexattr(path, name); }

FileOps &CurrentFileOps() { return current ? *current : RealFileOps(); }

// The former instance is remembered, so scopes can nest; they must end in reverse order of their
// start, and `ops` must outlive its scope.
ScopedFileOps::ScopedFileOps(FileOps &ops) : previous_(current) { current = &ops; }
ScopedFileOps::~ScopedFileOps() { current = previous_; }

namespace file_io {

int CreateUniqueFile(const fs::path &folder, const std::string &base, unsigned mode, fs::path &created) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, seeded at its first use, needs no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the closing NUL: 62 characters give 63, so the
    // last index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = base + ".tmp-";
        for (int i = 0; i < 6; ++i) name += kAlphabet[pick(random)];
        const fs::path path = folder / name;
        // O_EXCL makes the check and the creation one step: a name already taken, even by a
        // dangling symlink, fails with EEXIST.
        const int fd = CurrentFileOps().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            created = path;
            return fd;
        }
        // Only a taken name is worth another draw; other errors, such as a missing folder, go
        // straight to the caller.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

namespace {

// Goes on after short writes and interrupted calls; `write` moves some bytes
// from the given offset into the text.
template <typename WriteSome> bool WriteEvery(std::string_view bytes, WriteSome write) {
    // Counts the bytes already accepted. If 4 of 10 are taken, the next call gets the remaining 6
    // and offset 4.
    std::size_t done = 0;
    while (done != bytes.size()) {
        const ssize_t n = write(bytes.substr(done), done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Taking nothing without an error would keep this loop going for ever, so it is reported
        // as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    return WriteEvery(bytes, [fd](std::string_view rest, std::size_t) {
        const ssize_t n = CurrentFileOps().Write(fd, rest.data(), rest.size());
        // A full non-blocking pipe or terminal is waited for, then written again.
        if (n < 0 && errno == EAGAIN) {
            // Once poll returns, errno becomes EINTR, which makes WriteEvery call again with the
            // same bytes. If poll fails for another reason, its own errno stays and ends the
            // write.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) errno = EINTR;
        }
        return n;
    });
}

bool WriteAllAt(int fd, std::string_view bytes, std::size_t offset) {
    return WriteEvery(bytes, [fd, offset](std::string_view rest, std::size_t done) {
        return CurrentFileOps().Pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(offset + done));
    });
}

bool ReplaceFile(const fs::path &path, std::string_view bytes, unsigned mode) {
    fs::path sibling;
    // The sibling is made in the target's own folder because rename cannot cross file systems.
    const int fd = CreateUniqueFile(FolderOf(path), path.filename().string(), mode, sibling);
    return fd >= 0 && WriteAndRename(fd, sibling, path, bytes);
}

bool WriteAndRename(int fd, const fs::path &sibling, const fs::path &path, std::string_view bytes, const char **step) {
    FileOps &ops = CurrentFileOps();
    const char *failed = nullptr;
    if (!WriteAll(fd, bytes))
        failed = "write";
    else if (ops.Fsync(fd) != 0)
        failed = "fsync";
    // Saved before Close and Unlink can change it; the value counts only when `failed` is set.
    int error = errno;
    // The descriptor is closed even after a failed write, but the first failure is the one
    // reported. A close error alone also prevents the rename, since it can be the late report of a
    // lost write.
    if (ops.Close(fd) != 0 && !failed) {
        failed = "close";
        error = errno;
    }
    if (!failed && ops.Rename(sibling.c_str(), path.c_str()) != 0) {
        failed = "rename";
        error = errno;
    }
    if (failed) {
        ops.Unlink(sibling.c_str());
        if (step) *step = failed;
        errno = error;
        return false;
    }
    // The new content is in place: a failed sync of the folder is not a failed write.
    SyncFolder(FolderOf(path));
    return true;
}

bool CopyExtendedAttributes(const fs::path &from, int fd, const char *skip) {
    FileOps &ops = CurrentFileOps();
    // A first call with no buffer asks for the size, a second fetches the list. A list that grew
    // in between makes the second call fail; one that shrank is cut to its new length.
    ssize_t size = ops.ListXattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ops.ListXattr(from.c_str(), names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t start = 0; start < names.size();) {
        const char *name = names.c_str() + start;
        // Names follow each other, each ended by a NUL: after "user.a" at 0 the next begins at 7.
        start += std::strlen(name) + 1;
        if (skip && std::strcmp(name, skip) == 0) continue;
        ssize_t length = ops.GetXattr(from.c_str(), name, nullptr, 0);
        if (length < 0) return false;
        std::string value(static_cast<std::size_t>(length), '\0');
        length = ops.GetXattr(from.c_str(), name, value.data(), value.size());
        if (length < 0 || ops.SetXattr(fd, name, value.data(), static_cast<std::size_t>(length)) != 0) return false;
    }
    return true;
}

ReadAllResult ReadAll(int fd, std::size_t bound, std::string &bytes) {
    FileOps &ops = CurrentFileOps();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ops.Read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadAllResult::Failed;
        }
        if (n == 0) return ReadAllResult::Done;
        // Checked before appending and counting what `bytes` held on entry: with a bound of 100
        // and 90 held, a read of 20 returns TooLarge and leaves the 90.
        if (bytes.size() + static_cast<std::size_t>(n) > bound) return ReadAllResult::TooLarge;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ReadRegularFile(const fs::path &path, std::size_t bound, Links links, int *error,
                                           struct stat *info) {
    FileOps &ops = CurrentFileOps();
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, so that the type check
    // below can turn it down.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ops.Open(path.c_str(), flags, 0);
    int failure = 0;
    std::optional<std::string> result;
    struct stat st {};
    if (fd < 0) {
        failure = errno;
    } else if (ops.Fstat(fd, &st) != 0) {
        failure = errno;
    } else if (!S_ISREG(st.st_mode)) {
        failure = EINVAL;
    } else if (static_cast<std::uintmax_t>(st.st_size) > bound) {
        // Spares reading a file known to be too large; ReadAll still gets the bound, as the file
        // may grow after Fstat.
        failure = EFBIG;
    } else {
        std::string bytes;
        const ReadAllResult read = ReadAll(fd, bound, bytes);
        if (read == ReadAllResult::Done)
            result = std::move(bytes);
        else
            failure = read == ReadAllResult::TooLarge ? EFBIG : errno;
        // Filled once type and size have passed, even if the read then failed; otherwise the
        // caller's struct is left untouched.
        if (info) *info = st;
    }
    if (fd >= 0) ops.Close(fd);
    if (error) *error = failure;
    return result;
}

bool SyncFolder(const fs::path &folder) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool synced = ops.Fsync(fd) == 0;
    // Close may change errno, and the caller needs the one from Fsync.
    const int error = errno;
    ops.Close(fd);
    errno = error;
    return synced;
}

fs::path FolderOf(const fs::path &path) {
    // "memo.ini" has an empty parent and gives ".", while "/tmp/memo.ini" gives "/tmp".
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

} // namespace file_io

} // namespace pc
