#pragma once

#include <filesystem>
#include <sys/types.h>

namespace pc {

// Where the event file's content really lives: memo.ini itself, or the file
// that a symbolic link of that name points to.
struct EventFileTarget {
    std::filesystem::path file;   // the real file; it need not exist yet
    std::filesystem::path folder; // the folder that holds it, which the lock is taken on
    int error = 0;                // errno when it cannot be resolved, or kUntrustedLink
};

// Beside errno values: memo.ini is a symbolic link that another user put in
// a folder that everyone may write (sticky and world-writable); it is not
// followed, as the kernel's protected_symlinks rule has it.
inline constexpr int kUntrustedLink = -2;

EventFileTarget ResolveEventFile(const std::filesystem::path &memoPath);

enum class LockKind { Shared, Exclusive };

// How long a reader or writer waits for another program's lock.
inline constexpr int kLockWaitMilliseconds = 3000;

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
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // False when the lock could not be had: EWOULDBLOCK when another program
    // held it for the whole wait, or the errno of the failed call.
    bool held() const { return error_ == 0; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    bool nested_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int error_ = 0;
};

} // namespace pc
