#include "events/store/file_lock.h"

#include "events/store/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pc {

namespace fs = std::filesystem;

namespace {

struct Held {
    dev_t device;
    ino_t inode;
    LockKind kind;
    int depth;
};

// The folders this process holds a lock on. The program is single-threaded;
// a second thread would get its own list, and the system would then make it
// wait for the first like another program.
thread_local std::vector<Held> heldLocks;

// The deadline of the outermost LockWaitScope of this thread, if any.
thread_local std::optional<std::chrono::steady_clock::time_point> scopeDeadline;

std::vector<Held>::iterator FindHeld(dev_t device, ino_t inode) {
    return std::find_if(heldLocks.begin(), heldLocks.end(),
                        [&](const Held &lock) { return lock.device == device && lock.inode == inode; });
}

// A wait cut to what is left of the scope's deadline.
int WaitWithinScope(int waitMilliseconds) {
    if (!scopeDeadline) return waitMilliseconds;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*scopeDeadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, waitMilliseconds));
}

// A file system without flock, or a folder we may pass through but not
// list: nothing can be locked there, and refusing would stop every write.
bool LockingUnavailable(int error) { return error == EOPNOTSUPP || error == ENOLCK || error == ENOSYS; }

void Interrupt(int) {}

// A blocking flock that gives up at the deadline with EWOULDBLOCK. Waiting in
// the kernel, not polling, lets a writer in as soon as the holder lets go,
// even one that rewrites back to back. A timer signal to this thread ends
// the wait; it repeats, in case the first comes before flock sleeps.
int FlockWithin(FileOps &ops, int fd, int operation, int waitMilliseconds) {
    const int signal = SIGRTMIN + 7;
    struct sigaction interrupt {};
    struct sigaction previous {};
    interrupt.sa_handler = Interrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = 0; // no SA_RESTART: the signal makes flock return EINTR
    if (::sigaction(signal, &interrupt, &previous) != 0) return -1;
    sigset_t only, mask;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, &mask);

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = ::gettid(); // sigev_notify_thread_id, which this glibc does not name
    timer_t timer{};
    int result = -1;
    int error = 0;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        error = errno;
    } else {
        itimerspec when{};
        when.it_value.tv_sec = waitMilliseconds / 1000;
        when.it_value.tv_nsec = long(waitMilliseconds % 1000) * 1'000'000 + 1;
        when.it_interval.tv_nsec = 20'000'000;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        if (::timer_settime(timer, 0, &when, nullptr) != 0) {
            error = errno;
        } else {
            for (;;) {
                result = ops.Flock(fd, operation);
                error = errno;
                if (result == 0 || error != EINTR) break;
                if (std::chrono::steady_clock::now() >= deadline) {
                    error = EWOULDBLOCK;
                    break;
                }
            }
        }
        ::timer_delete(timer);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(signal, &previous, nullptr);
    errno = error;
    return result;
}

} // namespace

EventFileTarget ResolveEventFile(const fs::path &memoPath) {
    FileOps &ops = CurrentFileOps();
    EventFileTarget target;
    target.file = memoPath;
    target.folder = file_io::FolderOf(memoPath);
    struct stat link {};
    if (ops.Lstat(memoPath.c_str(), &link) != 0) {
        if (errno != ENOENT) target.error = errno;
        return target;
    }
    if (!S_ISLNK(link.st_mode)) {
        target.links = static_cast<unsigned>(link.st_nlink);
        return target;
    }

    struct stat folder {};
    if (ops.Lstat(target.folder.c_str(), &folder) != 0) {
        target.error = errno;
        return target;
    }
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && link.st_uid != folder.st_uid && link.st_uid != geteuid()) {
        target.error = kUntrustedLink;
        return target;
    }
    std::string resolved;
    if (!ops.RealPath(memoPath.c_str(), resolved)) {
        target.error = errno;
        return target;
    }
    target.file = resolved;
    target.folder = file_io::FolderOf(target.file);
    struct stat real {};
    if (ops.Lstat(target.file.c_str(), &real) == 0) target.links = static_cast<unsigned>(real.st_nlink);
    return target;
}

LockWaitScope::LockWaitScope() : outermost_(!scopeDeadline) {
    if (outermost_) scopeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMilliseconds);
}

LockWaitScope::~LockWaitScope() {
    if (outermost_) scopeDeadline.reset();
}

namespace lock_detail {

void HeldLock::Take(int fd, bool owned, const struct stat &st, LockKind kind, int waitMilliseconds) {
    FileOps &ops = CurrentFileOps();
    if (const auto it = FindHeld(st.st_dev, st.st_ino); it != heldLocks.end()) {
        if (owned) ops.Close(fd);
        // A shared lock cannot grow into an exclusive one here without
        // letting another writer in between; no caller asks for that.
        if (it->kind == LockKind::Shared && kind == LockKind::Exclusive) {
            error_ = EDEADLK;
            return;
        }
        ++it->depth;
        nested_ = true;
        device_ = st.st_dev;
        inode_ = st.st_ino;
        return;
    }

    const int operation = kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH;
    int result = ops.Flock(fd, operation | LOCK_NB);
    while (result != 0 && errno == EINTR) result = ops.Flock(fd, operation | LOCK_NB);
    const int wait = WaitWithinScope(waitMilliseconds);
    if (result != 0 && errno == EWOULDBLOCK && wait > 0) result = FlockWithin(ops, fd, operation, wait);
    if (result != 0) {
        const int error = errno;
        if (owned) ops.Close(fd);
        if (!LockingUnavailable(error)) error_ = error;
        return;
    }
    fd_ = fd;
    owned_ = owned;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    heldLocks.push_back({st.st_dev, st.st_ino, kind, 1});
}

HeldLock::~HeldLock() {
    if (fd_ < 0 && !nested_) return;
    const int error = errno;
    const auto it = FindHeld(device_, inode_);
    if (nested_) {
        if (it != heldLocks.end()) --it->depth;
    } else {
        if (it != heldLocks.end()) heldLocks.erase(it);
        FileOps &ops = CurrentFileOps();
        // Closing the last descriptor releases the lock; a borrowed one is
        // the caller's to close, so the lock is given back here.
        if (owned_)
            ops.Close(fd_);
        else
            ops.Flock(fd_, LOCK_UN);
    }
    errno = error;
}

} // namespace lock_detail

FolderLock::FolderLock(const fs::path &folder, LockKind kind, int waitMilliseconds) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno != EACCES) lock_.Fail(errno);
        return;
    }
    struct stat st {};
    if (ops.Fstat(fd, &st) != 0) {
        lock_.Fail(errno);
        ops.Close(fd);
        return;
    }
    lock_.Take(fd, true, st, kind, waitMilliseconds);
}

FileLock::FileLock(const fs::path &file, LockKind kind) {
    FileOps &ops = CurrentFileOps();
    // Opening never blocks, as for a read; what cannot be opened is left to
    // the read to report.
    const int fd = ops.Open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return;
    struct stat st {};
    if (ops.Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) {
        ops.Close(fd);
        return;
    }
    lock_.Take(fd, true, st, kind, kLockWaitMilliseconds);
}

FileLock::FileLock(int fd, const struct stat &st, LockKind kind) {
    if (!S_ISREG(st.st_mode) || st.st_nlink < 2) return;
    lock_.Take(fd, false, st, kind, kLockWaitMilliseconds);
}

} // namespace pc
