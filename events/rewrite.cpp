#include "events/rewrite.h"

#include "events/event_file.h"
#include "events/file_lock.h"
#include "events/file_ops.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace fs = std::filesystem;

namespace {

// Files this rewrite created that must go on every way out, also when the
// change throws; a file is released once it has its final name.
class Leftovers {
public:
    Leftovers() = default;
    Leftovers(const Leftovers &) = delete;
    Leftovers &operator=(const Leftovers &) = delete;
    ~Leftovers() {
        const int error = errno;
        if (fd_ >= 0) ops_.Close(fd_);
        for (const fs::path &path : paths_) ops_.Unlink(path.c_str());
        errno = error;
    }

    void Add(const fs::path &path) { paths_.push_back(path); }
    void Release(const fs::path &path) { std::erase(paths_, path); }

    // The descriptor of the file being written, closed here unless closed by its owner.
    void Hold(int fd) { fd_ = fd; }
    int Close() {
        const int result = ops_.Close(fd_);
        fd_ = -1;
        return result;
    }

private:
    FileOps &ops_ = CurrentFileOps();
    std::vector<fs::path> paths_;
    int fd_ = -1;
};

FileError Errno(std::string operation) { return FileError{std::move(operation), errno}; }

} // namespace

std::vector<std::string> ApplyLineChange(std::vector<std::string> lines, const LineChange &change) {
    std::vector<std::string> out;
    if (change.each) {
        out.reserve(lines.size());
        // Each old line is let go once its change is made: old and new lines
        // are never both whole in memory (a million lines are 60 MB or more).
        for (std::string &line : lines) {
            change.each(line, out);
            std::string().swap(line);
        }
    } else {
        out = std::move(lines);
    }
    if (change.atEnd) change.atEnd(out);
    return out;
}

std::optional<FileError> RewriteEventFile(const fs::path &memoPath, const LineChange &change) {
    // The file whose content is replaced: the target of memo.ini when it is
    // a symlink, so that the link itself stays.
    const EventFileTarget target = ResolveEventFile(memoPath);
    // A dangling link is reported by the read below, as a missing file.
    if (target.error && target.error != ENOENT) return FileError{"resolve memo.ini", target.error};
    // Read, change and replace under one lock: another program's rewrite can
    // neither come between (and be lost) nor share temp.ini with this one.
    const FolderLock lock(target.folder, LockKind::Exclusive);
    if (!lock.held()) return FileError{"lock memo.ini", lock.error()};

    const EventFileBytes old = ReadEventFileBytes(memoPath);
    if (old.status != ReadStatus::Ok) return FileError{"read memo.ini", old.error};
    std::vector<std::string> oldLines = DecodeLines(old.bytes);
    if (change.applies && !change.applies(oldLines)) return FileError{"changed meanwhile", kChangedMeanwhile};

    FileOps &ops = CurrentFileOps();
    Leftovers leftovers;

    // temp.ini: whatever stands there is replaced, never written through
    // (a symlink loses only itself); a folder of that name is left alone.
    const fs::path tempPath = file_io::FolderOf(memoPath) / kTempFileName;
    struct stat st {};
    if (ops.Lstat(tempPath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return FileError{"create temp.ini", EISDIR};
        if (ops.Unlink(tempPath.c_str()) != 0) return Errno("remove temp.ini");
    } else if (errno != ENOENT) {
        return Errno("create temp.ini");
    }
    const int tempFd = ops.Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (tempFd < 0) return Errno("create temp.ini");
    leftovers.Add(tempPath);
    leftovers.Hold(tempFd);
    if (!file_io::WriteAll(tempFd, old.bytes)) return Errno("write temp.ini");
    if (leftovers.Close() != 0) return Errno("close temp.ini");

    const std::vector<std::string> lines = ApplyLineChange(std::move(oldLines), change);
    const std::optional<std::string> bytes = EncodeEventLines(lines);
    if (!bytes) return FileError{"encode", 0};
    // Line ends of one byte become two and writers add lines: a file near a
    // bound could grow past it, and the next read would refuse the whole calendar.
    if (bytes->size() > kMaxEventFileBytes || lines.size() > kMaxEventFileLines)
        return FileError{"new memo.ini too large", EFBIG};

    const fs::path &targetFolder = target.folder;
    // A write-protected memo.ini stays as it is, although the folder would let
    // a rename replace it.
    if (ops.Access(target.file.c_str(), W_OK) != 0) return Errno("access memo.ini");

    // The new content goes to a sibling in the target's folder (rename only
    // works within one file system), complete and flushed before the rename.
    fs::path sibling;
    const int fd = file_io::CreateUniqueFile(targetFolder, target.file.filename().string(), 0600, sibling);
    if (fd < 0) return Errno("create new memo.ini");
    leftovers.Add(sibling);
    leftovers.Hold(fd);
    // Another user's file can only be kept theirs with privileges; without them
    // the rewrite still goes on. fchown first, as it may clear set-id bits.
    [[maybe_unused]] const int owned = ops.Fchown(fd, old.uid, old.gid);
    if (ops.Fchmod(fd, old.mode) != 0) return Errno("fchmod new memo.ini");
    if (!file_io::WriteAll(fd, *bytes)) return Errno("write new memo.ini");
    if (ops.Fsync(fd) != 0) return Errno("fsync new memo.ini");
    if (leftovers.Close() != 0) return Errno("close new memo.ini");
    if (ops.Rename(sibling.c_str(), target.file.c_str()) != 0) return Errno("rename new memo.ini");
    leftovers.Release(sibling);

    // memo.ini already holds the new content: a failure from here on is not
    // reported, or the caller would take the change for undone.
    file_io::SyncFolder(targetFolder);
    return std::nullopt; // temp.ini goes with the leftovers
}

} // namespace pc
