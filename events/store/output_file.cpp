#include "events/store/output_file.h"

#include "events/store/file_lock.h"
#include "events/store/file_ops.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace pc {

namespace fs = std::filesystem;

namespace {

// The links a path may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

// A file written in place gets its old content back when the write fails:
// it is held in memory up to this size, and a larger one is not written.
constexpr std::size_t kMaxKeptBytes = 256u * 1024u * 1024u;

FileError Errno(std::string operation) { return FileError{std::move(operation), errno}; }

// Another user's symbolic link in a folder that everyone may write (sticky
// and world-writable, as /tmp) is not followed, as the kernel's
// protected_symlinks rule has it whether or not the system turns that on.
bool UntrustedLink(const fs::path &path, const struct stat &link) {
    struct stat folder {};
    if (::stat(file_io::FolderOf(path).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && link.st_uid != folder.st_uid && link.st_uid != ::geteuid();
}

// While it lives, a write to a pipe or socket that nobody reads fails with
// EPIPE instead of ending the program with SIGPIPE; a signal that such a
// write raised is taken out before the mask is put back.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalHeld() {
        const int error = errno;
        const timespec now{};
        if (!wasPending_)
            while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {}
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = error;
    }
    PipeSignalHeld(const PipeSignalHeld &) = delete;
    PipeSignalHeld &operator=(const PipeSignalHeld &) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
};

// Every byte into the descriptor, whatever it is, with SIGPIPE held so that
// a reader gone away is told as EPIPE.
bool WriteInto(int fd, std::string_view bytes) {
    const PipeSignalHeld held;
    return file_io::WriteAll(fd, bytes);
}

std::optional<FileError> Renamed(int fd, const fs::path &sibling, const fs::path &file, std::string_view bytes) {
    const char *step = "write";
    if (file_io::WriteAndRename(fd, sibling, file, bytes, &step)) return std::nullopt;
    return Errno(std::string(step) + " output");
}

std::optional<FileError> MakeNew(const OutputTarget &target, std::string_view bytes) {
    fs::path sibling;
    // The mode a new file gets from a shell's redirection.
    const int fd =
        file_io::CreateUniqueFile(file_io::FolderOf(target.file), target.file.filename().string(), 0666, sibling);
    if (fd < 0) return Errno("create output");
    return Renamed(fd, sibling, target.file, bytes);
}

// The open file's content made the bytes: written from its start, cut to
// their size and flushed.
std::optional<FileError> PutContent(int fd, std::string_view bytes) {
    FileOps &ops = CurrentFileOps();
    if (!file_io::WriteAllAt(fd, bytes, 0)) return Errno("write output");
    if (ops.Ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return Errno("write output");
    if (ops.Fsync(fd) != 0) return Errno("fsync output");
    return std::nullopt;
}

std::optional<FileError> WriteInPlace(const OutputTarget &target, std::string_view bytes) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(target.file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return Errno("open output");
    struct stat st {};
    const bool stated = ops.Fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        // Something else took the file's place meanwhile.
        const FileError error{"open output", stated ? EBUSY : errno};
        ops.Close(fd);
        return error;
    }
    std::string old;
    std::optional<FileError> error;
    switch (file_io::ReadAll(fd, kMaxKeptBytes, old)) {
    case file_io::ReadAllResult::Done:
        error = PutContent(fd, bytes);
        // What got written goes again: the old content back in its place.
        if (error && PutContent(fd, old)) error->operation = kRestoreFailed;
        break;
    case file_io::ReadAllResult::TooLarge: error = FileError{"keep old output", EFBIG}; break;
    case file_io::ReadAllResult::Failed: error = Errno("read output"); break;
    }
    if (ops.Close(fd) != 0 && !error) {
        error = Errno("close output");
        // A failed close may have lost some of the new content.
        const int again = ops.Open(target.file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
        bool restored = false;
        if (again >= 0) {
            restored = !PutContent(again, old);
            restored = ops.Close(again) == 0 && restored;
        }
        if (!restored) error->operation = kRestoreFailed;
    }
    return error;
}

// As the rewrite of memo.ini does: the new file is the old one but for its
// content, or the content goes into the old file.
std::optional<FileError> ReplaceRegular(const OutputTarget &target, std::string_view bytes) {
    FileOps &ops = CurrentFileOps();
    // A write-protected file stays as it is, although its folder would let a
    // rename replace it.
    if (ops.Access(target.file.c_str(), W_OK) != 0) return Errno("access output");
    const struct stat &old = target.info;
    // A rename would leave the file's other names with the old content.
    if (old.st_nlink > 1) return WriteInPlace(target, bytes);
    fs::path sibling;
    const int fd =
        file_io::CreateUniqueFile(file_io::FolderOf(target.file), target.file.filename().string(), 0600, sibling);
    // A folder that takes no new file may still hold a file that can be written.
    if (fd < 0 && (errno == EACCES || errno == EPERM)) return WriteInPlace(target, bytes);
    if (fd < 0) return Errno("create output");
    // Owner and group first: fchown may clear the set-id bits that fchmod sets.
    bool kept = ops.Fchown(fd, old.st_uid, old.st_gid) == 0;
    if (kept && ops.Fchmod(fd, old.st_mode & 07777) != 0) {
        const FileError error = Errno("fchmod output");
        ops.Close(fd);
        ops.Unlink(sibling.c_str());
        return error;
    }
    kept = kept && file_io::CopyExtendedAttributes(target.file, fd);
    if (kept) return Renamed(fd, sibling, target.file, bytes);
    ops.Close(fd);
    ops.Unlink(sibling.c_str());
    return WriteInPlace(target, bytes);
}

std::optional<FileError> WriteTo(const OutputTarget &target, std::string_view bytes, bool mayResolveAgain);

std::optional<FileError> WriteStream(const OutputTarget &target, std::string_view bytes, bool mayResolveAgain) {
    FileOps &ops = CurrentFileOps();
    // No O_TRUNC: a device or a FIFO has nothing to cut; a FIFO waits here for its reader.
    const int fd = ops.Open(target.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) return Errno("open output");
    struct stat st {};
    if (ops.Fstat(fd, &st) != 0) {
        const FileError error = Errno("open output");
        ops.Close(fd);
        return error;
    }
    if (S_ISREG(st.st_mode)) {
        // A regular file took the place meanwhile: it is replaced, not written into.
        ops.Close(fd);
        if (!mayResolveAgain) return FileError{"open output", EBUSY};
        return WriteTo(ResolveOutput(target.path), bytes, false);
    }
    std::optional<FileError> error;
    if (!WriteInto(fd, bytes)) error = Errno("write output");
    // The disk behind a block device is flushed; pipes, terminals and the
    // other devices have nothing to flush.
    if (!error && S_ISBLK(st.st_mode) && ops.Fsync(fd) != 0) error = Errno("fsync output");
    if (ops.Close(fd) != 0 && !error) error = Errno("close output");
    return error;
}

std::optional<FileError> WriteTo(const OutputTarget &target, std::string_view bytes, bool mayResolveAgain) {
    if (target.error) return target.error;
    switch (target.kind) {
    case OutputTarget::Kind::New: return MakeNew(target, bytes);
    case OutputTarget::Kind::Regular: return ReplaceRegular(target, bytes);
    case OutputTarget::Kind::Stream: return WriteStream(target, bytes, mayResolveAgain);
    }
    return FileError{"write output", 0};
}

} // namespace

OutputTarget ResolveOutput(const fs::path &path) {
    FileOps &ops = CurrentFileOps();
    OutputTarget target;
    target.path = path;
    target.file = path;
    const auto fail = [&target](const char *operation, int code) {
        target.error = FileError{operation, code};
        return target;
    };
    fs::path current = path;
    for (int links = 0;; ++links) {
        const std::string name = current.filename().string();
        // "folder/", "." or "..": no file can be made there.
        if (name.empty() || name == "." || name == "..") {
            struct stat st {};
            return fail("resolve output", ::stat(current.c_str(), &st) == 0 ? EISDIR : errno);
        }
        struct stat link {};
        if (ops.Lstat(current.c_str(), &link) != 0) {
            if (errno != ENOENT) return fail("resolve output", errno);
            // Nothing there: a file of that name is made in the folder, the
            // folder's own links followed.
            std::string folder;
            if (!ops.RealPath(file_io::FolderOf(current).c_str(), folder)) return fail("resolve output", errno);
            target.kind = OutputTarget::Kind::New;
            target.file = fs::path(folder) / name;
            return target;
        }
        if (!S_ISLNK(link.st_mode)) break;
        if (UntrustedLink(current, link)) return fail("resolve output", kUntrustedLink);
        struct stat st {};
        if (::stat(current.c_str(), &st) == 0) break;
        if (errno != ENOENT) return fail("resolve output", errno);
        // A dangling link: on to the name it names, where the file is made.
        if (links == kMaxLinks) return fail("resolve output", ELOOP);
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length < 0) return fail("resolve output", errno);
        if (static_cast<std::size_t>(length) == sizeof buffer) return fail("resolve output", ENAMETOOLONG);
        const fs::path next(std::string(buffer, static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : file_io::FolderOf(current) / next;
    }
    struct stat st {};
    if (::stat(current.c_str(), &st) != 0) return fail("resolve output", errno);
    if (S_ISDIR(st.st_mode)) return fail("resolve output", EISDIR);
    target.info = st;
    if (S_ISREG(st.st_mode)) {
        std::string real;
        if (!ops.RealPath(current.c_str(), real)) return fail("resolve output", errno);
        target.kind = OutputTarget::Kind::Regular;
        target.file = real;
    } else {
        target.kind = OutputTarget::Kind::Stream;
        target.file = current;
    }
    return target;
}

OutputTarget StandardOutputTarget() {
    OutputTarget target;
    target.path = "-";
    target.file = "/dev/stdout";
    if (CurrentFileOps().Fstat(STDOUT_FILENO, &target.info) != 0) {
        target.error = Errno("write standard output");
        return target;
    }
    target.kind = S_ISREG(target.info.st_mode) ? OutputTarget::Kind::Regular : OutputTarget::Kind::Stream;
    return target;
}

bool SameTarget(const OutputTarget &a, const OutputTarget &b) {
    if (a.error || b.error) return false;
    const bool aExists = a.kind != OutputTarget::Kind::New;
    const bool bExists = b.kind != OutputTarget::Kind::New;
    if (aExists && bExists) return a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino;
    return !aExists && !bExists && a.file == b.file;
}

std::optional<FileError> WriteOutput(const OutputTarget &target, std::string_view bytes) {
    return WriteTo(target, bytes, true);
}

std::optional<FileError> WriteStandardOutput(std::string_view bytes) {
    FileOps &ops = CurrentFileOps();
    struct stat st {};
    if (ops.Fstat(STDOUT_FILENO, &st) != 0) return Errno("write standard output");
    const bool regular = S_ISREG(st.st_mode);
    // Where the bytes begin in a file, to cut it back there on failure.
    off_t start = -1;
    if (regular) {
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        start = flags >= 0 && (flags & O_APPEND) ? st.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    }
    std::optional<FileError> error;
    if (!WriteInto(STDOUT_FILENO, bytes))
        error = Errno("write standard output");
    else if (regular && ops.Fsync(STDOUT_FILENO) != 0)
        error = Errno("fsync standard output");
    if (error && start >= 0) ops.Ftruncate(STDOUT_FILENO, start);
    return error;
}

} // namespace pc
