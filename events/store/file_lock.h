#pragma once

#include <filesystem>
#include <sys/types.h>

struct stat;

namespace pc {

// Where the event file's content really lives: memo.ini itself, or the file
// that a symbolic link of that name points to.
struct EventFileTarget {
    std::filesystem::path file;   // the real file; it need not exist yet
    std::filesystem::path folder; // the folder that holds it, which the lock is taken on
    int error = 0;                // errno when it cannot be resolved, or kUntrustedLink
    unsigned links = 0;           // hard links of the real file; 0 when it is not there
};

// Beside errno values: memo.ini is a symbolic link that another user put in
// a folder that everyone may write (sticky and world-writable); it is not
// followed, as the kernel's protected_symlinks rule has it.
inline constexpr int kUntrustedLink = -2;

EventFileTarget ResolveEventFile(const std::filesystem::path &memoPath);

enum class LockKind { Shared, Exclusive };

// How long a reader or writer waits for another program's lock.
inline constexpr int kLockWaitMilliseconds = 3000;

// Within its life every lock wait of this thread ends by one deadline,
// kLockWaitMilliseconds after the outermost scope began: an operation that
// takes several locks in turn (a folder and then its file, a read and then a
// rewrite) waits no longer in all than one lock, which is what its messages say.
class LockWaitScope {
public:
    LockWaitScope();
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope &) = delete;
    LockWaitScope &operator=(const LockWaitScope &) = delete;

private:
    bool outermost_ = false;
};

namespace lock_detail {

// One flock of this thread on a folder or a file, counted in the thread's
// list of held locks, so that a lock already held covers the inner ones.
class HeldLock {
public:
    HeldLock() = default;
    ~HeldLock();
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    // Locks what `fd` is open on (`st` its status); the descriptor is closed
    // here when `owned`, or left to the caller.
    void Take(int fd, bool owned, const struct stat &st, LockKind kind, int waitMilliseconds);
    void Fail(int error) { error_ = error; }
    int Error() const { return error_; }

private:
    int fd_ = -1;
    bool owned_ = false;
    bool nested_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int error_ = 0;
};

} // namespace lock_detail

// flock on the folder that holds the real file. It cannot sit on the file:
// a rewrite renames a new inode over it, and an fcntl lock would vanish when
// any descriptor of the file closes. The system drops it when the process
// dies, so a killed program never leaves the calendar locked, and it adds no
// file to the folder. Every writer holds it exclusive, readers shared.
// Within one process a lock already held covers the inner ones (a writer's
// own read), so that it never waits for itself.
class FolderLock {
public:
    FolderLock(const std::filesystem::path &folder, LockKind kind, int waitMilliseconds = kLockWaitMilliseconds);
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // False when the lock could not be had: EWOULDBLOCK when another program
    // held it for the whole wait, or the errno of the failed call.
    bool Held() const { return lock_.Error() == 0; }
    int Error() const { return lock_.Error(); }

private:
    lock_detail::HeldLock lock_;
};

// flock on the file itself when it has more than one hard link. The folder
// lock of one name keeps out only the programs that come through that folder;
// such a file is written in place, so its inode stays, and a lock on it keeps
// out the writers and readers of every name. A file with one name (or none
// to be opened) is not locked, and Held() is true.
class FileLock {
public:
    FileLock(const std::filesystem::path &file, LockKind kind);
    // For a file the caller has open; the descriptor stays the caller's.
    FileLock(int fd, const struct stat &st, LockKind kind);
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool Held() const { return lock_.Error() == 0; }
    int Error() const { return lock_.Error(); }

private:
    lock_detail::HeldLock lock_;
};

} // namespace pc
