#include "events/file_lock.h"

#include "events/event_file.h"
#include "events/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pc {

namespace fs = std::filesystem;

namespace {

struct HeldLock {
    dev_t device;
    ino_t inode;
    LockKind kind;
    int depth;
};

// The folders this process holds a lock on. The program is single-threaded;
// a second thread would get its own list, and the system would then make it
// wait for the first like another program.
thread_local std::vector<HeldLock> heldLocks;

std::vector<HeldLock>::iterator FindHeld(dev_t device, ino_t inode) {
    return std::find_if(heldLocks.begin(), heldLocks.end(),
                        [&](const HeldLock &lock) { return lock.device == device && lock.inode == inode; });
}

// A file system without flock, or a folder we may pass through but not
// list: nothing can be locked there, and refusing would stop every write.
bool LockingUnavailable(int error) { return error == EOPNOTSUPP || error == ENOLCK || error == ENOSYS; }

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
    if (!S_ISLNK(link.st_mode)) return target;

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
    return target;
}

FolderLock::FolderLock(const fs::path &folder, LockKind kind, int waitMilliseconds) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno != EACCES) error_ = errno;
        return;
    }
    struct stat st {};
    if (ops.Fstat(fd, &st) != 0) {
        error_ = errno;
        ops.Close(fd);
        return;
    }
    if (const auto it = FindHeld(st.st_dev, st.st_ino); it != heldLocks.end()) {
        ops.Close(fd);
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

    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (ops.Flock(fd, operation) == 0) break;
        if (errno == EINTR) continue;
        const int error = errno;
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        ops.Close(fd);
        if (!LockingUnavailable(error)) error_ = error;
        return;
    }
    fd_ = fd;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    heldLocks.push_back({st.st_dev, st.st_ino, kind, 1});
}

FolderLock::~FolderLock() {
    if (fd_ < 0 && !nested_) return;
    const int error = errno;
    const auto it = FindHeld(device_, inode_);
    if (nested_) {
        if (it != heldLocks.end()) --it->depth;
    } else {
        if (it != heldLocks.end()) heldLocks.erase(it);
        CurrentFileOps().Close(fd_); // closing the last descriptor releases the lock
    }
    errno = error;
}

} // namespace pc
