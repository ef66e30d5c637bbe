#include "events/store/event_file.h"

#include "events/cp1251.h"
#include "events/store/file_lock.h"
#include "events/store/file_ops.h"
#include "events/store/file_error.h"
#include "events/store/rewrite_journal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0) CurrentFileOps().Close(fd_);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int fd_;
};

// Writes the whole content to a file that was just created, then flushes it.
bool WriteAndClose(int fd, std::string_view bytes) {
    FileOps &ops = CurrentFileOps();
    const bool written = file_io::WriteAll(fd, bytes) && ops.Fsync(fd) == 0;
    const int error = errno;
    const bool closed = ops.Close(fd) == 0;
    if (!written) errno = error;
    return written && closed;
}

bool LinkingUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK;
}

} // namespace

bool FileExists(const fs::path &path) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(path.c_str(), kReadFlags, 0);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ops.Fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ops.Close(fd);
    return regular;
}

EnsureResult EnsureEventFile(const fs::path &memoPath) {
    const EventFileTarget target = ResolveEventFile(memoPath);
    // Under the writers' lock: another program may be creating it right now.
    const LockWaitScope wait;
    const FolderLock lock(target.folder, LockKind::Exclusive);
    if (!lock.Held()) return FileExists(memoPath) ? EnsureResult::Existed : EnsureResult::Failed;
    {
        // A roll-back writes into the file: its other names' readers wait.
        std::optional<FileLock> fileLock;
        if (target.links > 1) fileLock.emplace(target.file, LockKind::Exclusive);
        // What cannot be put right now is tried again by the next writer;
        // nothing here writes over an existing file.
        if (!fileLock || fileLock->Held()) RecoverInterruptedRewrite(target, memoPath);
    }
    if (FileExists(memoPath)) return EnsureResult::Existed;
    FileOps &ops = CurrentFileOps();
    // Whatever stands there (a folder, a dangling link, a file we may not
    // read) belongs to someone; only a free name is written.
    struct stat st {};
    if (ops.Lstat(memoPath.c_str(), &st) == 0 || errno != ENOENT) return EnsureResult::Failed;

    const std::optional<std::string> bytes = EncodeEventLines(DefaultEventLines());
    if (!bytes) return EnsureResult::Failed;

    // Written in full under another name and then linked: a kill midway
    // never leaves a truncated memo.ini, and link() never replaces one.
    const fs::path folder = file_io::FolderOf(memoPath);
    fs::path temp;
    const int fd = file_io::CreateUniqueFile(folder, memoPath.filename().string(), 0666, temp);
    if (fd < 0) return EnsureResult::Failed;
    if (!WriteAndClose(fd, *bytes)) {
        ops.Unlink(temp.c_str());
        return EnsureResult::Failed;
    }
    const bool linked = ops.Link(temp.c_str(), memoPath.c_str()) == 0;
    const int error = errno;
    ops.Unlink(temp.c_str());
    if (linked) {
        file_io::SyncFolder(folder);
        return EnsureResult::Created;
    }
    if (error == EEXIST) return FileExists(memoPath) ? EnsureResult::Existed : EnsureResult::Failed;
    if (!LinkingUnsupported(error)) return EnsureResult::Failed;

    // A file system without hard links: create in place, still never replacing.
    const int direct = ops.Open(memoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (direct < 0) return errno == EEXIST && FileExists(memoPath) ? EnsureResult::Existed : EnsureResult::Failed;
    if (!WriteAndClose(direct, *bytes)) {
        ops.Unlink(memoPath.c_str());
        return EnsureResult::Failed;
    }
    file_io::SyncFolder(folder);
    return EnsureResult::Created;
}

// Fills in, beside the lines, what the read found of the file on the disk.
class EventFileReader {
public:
    static void Found(EventFile &file, const FileFacts &facts, JournalFinding journal) {
        file.facts_ = facts;
        file.journal_ = journal;
    }
    static EventFile Failure(ReadStatus status, int error) { return EventFile::Failure(status, error); }
};

EventFile ReadEventFile(const fs::path &memoPath, LineText text, KeepBytes keep) {
    const EventFileTarget target = ResolveEventFile(memoPath);
    if (target.error == kUntrustedLink) return EventFileReader::Failure(ReadStatus::UntrustedLink, EACCES);
    // Shared with other readers, never while a writer is at work.
    const LockWaitScope wait;
    const FolderLock lock(target.folder, LockKind::Shared);
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(memoPath.c_str(), kReadFlags, 0);
    if (fd < 0) return EventFileReader::Failure(errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, errno);
    FdCloser closer(fd);

    struct stat st {};
    if (ops.Fstat(fd, &st) != 0) return EventFileReader::Failure(ReadStatus::Unreadable, errno);
    if (!S_ISREG(st.st_mode))
        return EventFileReader::Failure(ReadStatus::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // A writer through another name of the file writes into it in place: it
    // is waited for on the file itself, and a file it may be halfway through
    // is not read.
    const FileLock fileLock(fd, st, LockKind::Shared);
    if (!fileLock.Held()) return EventFileReader::Failure(ReadStatus::Unreadable, fileLock.Error());
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxEventFileBytes)
        return EventFileReader::Failure(ReadStatus::TooLarge, EFBIG);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The bound again: the file may have grown since fstat.
    switch (file_io::ReadAll(fd, kMaxEventFileBytes, bytes)) {
    case file_io::ReadAllResult::Done: break;
    case file_io::ReadAllResult::Failed: return EventFileReader::Failure(ReadStatus::Unreadable, errno);
    case file_io::ReadAllResult::TooLarge: return EventFileReader::Failure(ReadStatus::TooLarge, EFBIG);
    }

    // A writer killed while it wrote into the file left a journal. A read
    // never writes: it gives what the roll-back will give, from the file's
    // own guarded copy, and leaves the repair to the next writer.
    JournalFinding finding = JournalFinding::None;
    if (JournalPending(target)) {
        // A lock that cannot be had still lets a whole file be read, as it
        // always could; only one that may be half written is refused.
        if (!lock.Held()) return EventFileReader::Failure(ReadStatus::Unreadable, lock.Error());
        JournalCheck check = CheckJournal(target, memoPath, bytes, st);
        switch (check.verdict) {
        case JournalVerdict::None:
        case JournalVerdict::Finished: break;
        case JournalVerdict::RollBack:
            bytes = std::move(check.old);
            finding = JournalFinding::RolledBack;
            break;
        case JournalVerdict::Left: finding = JournalFinding::Left; break;
        case JournalVerdict::Unknown: return EventFileReader::Failure(ReadStatus::Unreadable, kCutWritePending);
        }
    }
    // The file may have been cut by a write through another of its names
    // (a hard link, the source of a mount), whose journal stands in its own
    // folder: the mark on the file says so.
    if (finding != JournalFinding::RolledBack) {
        switch (CheckRewriteMark(target.file, bytes)) {
        case MarkState::None:
        case MarkState::Whole: break;
        case MarkState::Cut: return EventFileReader::Failure(ReadStatus::Unreadable, kCutElsewhere);
        case MarkState::Unknown: return EventFileReader::Failure(ReadStatus::Unreadable, errno);
        }
    }
    EventFile file = DecodeEventFile(std::move(bytes), text, keep);
    EventFileReader::Found(file, {st.st_mode & 07777u, st.st_uid, st.st_gid, static_cast<unsigned>(st.st_nlink)},
                           finding);
    return file;
}

} // namespace pc
