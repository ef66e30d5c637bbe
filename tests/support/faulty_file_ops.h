/*
 * Records the file calls made through it and makes chosen ones fail. An override builds an
 * OpRecord from a path or a descriptor and hands it to Run, which asks Failing first: a chosen
 * call goes to Failed, any other is really made and goes to Done. Both append to calls, whose size
 * is also the number of the next call, so emptying it restarts the count that FailAt uses.
 */
#pragma once

#include "events/store/file_ops.h"

#include <cerrno>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace pc::test {

// The order must match kNames in OpName, which is indexed by the enumerator's value: Fstat is 3
// and kNames[3] is "fstat". A new kind needs its name at the same place.
enum class Op {
    Open,
    Read,
    Write,
    Fstat,
    Lstat,
    Access,
    RealPath,
    Fchown,
    Fchmod,
    Fsync,
    Close,
    Link,
    Rename,
    Unlink,
    Flock,
    Pwrite,
    Ftruncate,
    ListXattr,
    GetXattr,
    SetXattr,
    RemoveXattr
};

inline const char *OpName(Op op) {
    static constexpr const char *kNames[] = {"open",     "read",     "write",      "fstat",  "lstat",     "access",
                                             "realpath", "fchown",   "fchmod",     "fsync",  "close",     "link",
                                             "rename",   "unlink",   "flock",      "pwrite", "ftruncate", "listxattr",
                                             "getxattr", "setxattr", "removexattr"};
    return kNames[static_cast<int>(op)];
}

struct OpRecord {
    Op op = Op::Open;
    std::string path;   // the path given, or the one the descriptor was opened with
    std::string target; // the new name of link and rename
    int flags = 0;      // of open
    // A descriptor, a byte count or 0, depending on the call; -1 when it failed.
    long result = 0;
    int error = 0; // errno when the call failed
    // Tells a failure made here from one the system returned.
    bool injected = false;
};

// The real calls, each recorded in order. Chosen calls fail without being
// made (close is made all the same: the descriptor is gone either way), with
// the errno given: ENOSPC for a full disk, EIO for a failing device.
class FaultyFileOps final : public FileOps {
public:
    // Call number `index` (from 0) fails; with fromThenOn every later one too.
    void FailAt(std::size_t index, int error, bool fromThenOn) {
        // Only one index is held, so a second FailAt replaces the first. Calls of all kinds count:
        // index 2 is the third call, whatever it is.
        failIndex_ = index;
        failError_ = error;
        fromThenOn_ = fromThenOn;
    }
    // Every call of this kind fails.
    void FailEvery(Op op, int error) { failKinds_[op] = error; }

    // Each write moves at most this many bytes (0: all), so that a file is
    // written in several calls and a failure can come halfway.
    std::size_t writeChunk = 0;

    // In the order the calls finished. A position here is the same number that FailAt takes.
    std::vector<OpRecord> calls;

    // Index of the first recorded call of that kind on that path (any path when empty).
    std::optional<std::size_t> Find(Op op, const std::string &path = {}, std::size_t from = 0) const {
        // Passing the last hit plus one as from finds the next match.
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].op == op && (path.empty() || calls[i].path == path)) return i;
        return std::nullopt;
    }

    int Open(const char *path, int flags, mode_t mode) override {
        OpRecord r = Record(Op::Open, path);
        // Set before Run, which stores its own copy of the record.
        r.flags = flags;
        const long fd = Run(r, [&] { return FileOps::Open(path, flags, mode); });
        // Remembered so that later calls on the descriptor are recorded under this path. A number
        // the system gives out again takes the new path.
        if (fd >= 0) paths_[int(fd)] = path;
        return int(fd);
    }
    ssize_t Read(int fd, void *buffer, size_t size) override {
        return Run(OnFd(Op::Read, fd), [&] { return long(FileOps::Read(fd, buffer, size)); });
    }
    ssize_t Write(int fd, const void *buffer, size_t size) override {
        // With writeChunk 4, a caller with 10 bytes must loop over 4, 4 and 2. Each piece is a
        // call of its own, so FailAt can strike between them.
        if (writeChunk && size > writeChunk) size = writeChunk;
        return Run(OnFd(Op::Write, fd), [&] { return long(FileOps::Write(fd, buffer, size)); });
    }
    ssize_t Pwrite(int fd, const void *buffer, size_t size, off_t offset) override {
        // The offset is passed on as given; the caller moves it by the count returned.
        if (writeChunk && size > writeChunk) size = writeChunk;
        return Run(OnFd(Op::Pwrite, fd), [&] { return long(FileOps::Pwrite(fd, buffer, size, offset)); });
    }
    int Ftruncate(int fd, off_t size) override {
        return int(Run(OnFd(Op::Ftruncate, fd), [&] { return long(FileOps::Ftruncate(fd, size)); }));
    }
    ssize_t ListXattr(const char *path, char *names, size_t size) override {
        return Run(Record(Op::ListXattr, path), [&] { return long(FileOps::ListXattr(path, names, size)); });
    }
    ssize_t GetXattr(const char *path, const char *name, void *value, size_t size) override {
        return Run(Record(Op::GetXattr, path), [&] { return long(FileOps::GetXattr(path, name, value, size)); });
    }
    int SetXattr(int fd, const char *name, const void *value, size_t size) override {
        return int(Run(OnFd(Op::SetXattr, fd), [&] { return long(FileOps::SetXattr(fd, name, value, size)); }));
    }
    int RemoveXattr(const char *path, const char *name) override {
        return int(Run(Record(Op::RemoveXattr, path), [&] { return long(FileOps::RemoveXattr(path, name)); }));
    }
    int Fstat(int fd, struct stat *st) override {
        return int(Run(OnFd(Op::Fstat, fd), [&] { return long(FileOps::Fstat(fd, st)); }));
    }
    int Lstat(const char *path, struct stat *st) override {
        return int(Run(Record(Op::Lstat, path), [&] { return long(FileOps::Lstat(path, st)); }));
    }
    int Access(const char *path, int mode) override {
        return int(Run(Record(Op::Access, path), [&] { return long(FileOps::Access(path, mode)); }));
    }
    bool RealPath(const char *path, std::string &resolved) override {
        // The bool becomes 0 or -1 so that Run and Done can treat it like the other calls, then
        // turns back. On an injected failure resolved is not touched.
        return Run(Record(Op::RealPath, path), [&] { return FileOps::RealPath(path, resolved) ? 0L : -1L; }) == 0;
    }
    int Fchown(int fd, uid_t uid, gid_t gid) override {
        return int(Run(OnFd(Op::Fchown, fd), [&] { return long(FileOps::Fchown(fd, uid, gid)); }));
    }
    int Fchmod(int fd, mode_t mode) override {
        return int(Run(OnFd(Op::Fchmod, fd), [&] { return long(FileOps::Fchmod(fd, mode)); }));
    }
    int Fsync(int fd) override {
        return int(Run(OnFd(Op::Fsync, fd), [&] { return long(FileOps::Fsync(fd)); }));
    }
    int Close(int fd) override {
        // Built before the path is erased, or the record would carry only the descriptor's number.
        OpRecord r = OnFd(Op::Close, fd);
        paths_.erase(fd);
        if (const std::optional<int> error = Failing(r.op)) {
            // This is why Close does not use Run, which would skip the real call and leak the
            // descriptor. Failed sets errno afterwards, so the caller sees the chosen error.
            FileOps::Close(fd);
            return int(Failed(r, *error));
        }
        return int(Done(r, FileOps::Close(fd)));
    }
    int Link(const char *from, const char *to) override {
        return int(Run(Record(Op::Link, from, to), [&] { return long(FileOps::Link(from, to)); }));
    }
    int Rename(const char *from, const char *to) override {
        return int(Run(Record(Op::Rename, from, to), [&] { return long(FileOps::Rename(from, to)); }));
    }
    int Unlink(const char *path) override {
        return int(Run(Record(Op::Unlink, path), [&] { return long(FileOps::Unlink(path)); }));
    }
    int Flock(int fd, int operation) override {
        return int(Run(OnFd(Op::Flock, fd), [&] { return long(FileOps::Flock(fd, operation)); }));
    }

private:
    static OpRecord Record(Op op, std::string path, std::string target = {}) {
        OpRecord r;
        r.op = op;
        r.path = std::move(path);
        r.target = std::move(target);
        return r;
    }

    OpRecord OnFd(Op op, int fd) const {
        const auto it = paths_.find(fd);
        // A descriptor not opened through this object, or already closed, is recorded as "fd 7".
        return Record(op, it == paths_.end() ? "fd " + std::to_string(fd) : it->second);
    }

    // Decides for the call about to be made, and counts it.
    std::optional<int> Failing(Op op) {
        // Finished calls have each added one record, so the size is the number of the call now
        // starting.
        const std::size_t index = calls.size();
        // Looked up first, so an error set by FailEvery wins over the one from FailAt.
        if (const auto kind = failKinds_.find(op); kind != failKinds_.end()) return kind->second;
        // With index 3 only call 3 fails, or calls 3, 4, 5 and on when fromThenOn_ is set.
        if (failIndex_ && (index == *failIndex_ || (fromThenOn_ && index > *failIndex_))) return failError_;
        return std::nullopt;
    }

    long Failed(OpRecord r, int error) {
        r.result = -1;
        r.error = error;
        r.injected = true;
        calls.push_back(std::move(r));
        // Set after push_back, whose allocation could change errno.
        errno = error;
        return -1;
    }

    long Done(OpRecord r, long result) {
        // Saved at once, because push_back may allocate and change errno, and put back before
        // returning to the caller.
        const int error = errno;
        r.result = result;
        // A successful call leaves errno at some older value, so 0 is recorded instead.
        r.error = result < 0 ? error : 0;
        calls.push_back(std::move(r));
        errno = error;
        return result;
    }

    // The real call comes as a lambda so that it can be left unmade. It must not use r, which may
    // be moved from before it runs.
    template <typename Call> long Run(OpRecord r, Call call) {
        if (const std::optional<int> error = Failing(r.op)) return Failed(std::move(r), *error);
        return Done(std::move(r), call());
    }

    // Empty means no call is chosen by number; 0 would not do, as it is the first call.
    std::optional<std::size_t> failIndex_;
    int failError_ = 0;
    bool fromThenOn_ = false;
    std::map<Op, int> failKinds_;
    // Open descriptors and their paths, filled by Open and emptied by Close.
    std::map<int, std::string> paths_;
};

} // namespace pc::test
