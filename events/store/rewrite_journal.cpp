#include "events/store/rewrite_journal.h"

#include "events/event_text.h"
#include "events/store/file_names.h"
#include "events/store/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJournalTitle = "memo.ini rewrite journal 1";
// The largest calendar and a little more.
constexpr std::size_t kMaxJournalBytes = kMaxEventFileBytes + 64 * 1024;
constexpr std::size_t kMaxTempBytes = kMaxEventFileBytes;

std::uint64_t Fnv(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Puts the old content back over a file whose first `dirty` bytes may differ
// from it. Blocks go from the last to the first, so that a cut here leaves
// what IsCutWrite accepts, and the next recovery goes on from there.
bool RollBack(int fd, std::string_view old, std::size_t dirty, std::size_t length) {
    FileOps &ops = CurrentFileOps();
    if (length > old.size() && ops.Ftruncate(fd, static_cast<off_t>(old.size())) != 0) return false;
    // A file cut shorter than the old content differs from it up to the old end.
    const std::size_t end = length < old.size() ? old.size() : std::min(dirty, old.size());
    const std::size_t block = RewriteJournal::kBlock;
    for (std::size_t start = (end + block - 1) / block * block; start > 0;) {
        start -= block;
        if (!file_io::WriteAllAt(fd, old.substr(start, block), start)) return false;
    }
    return ops.Fsync(fd) == 0;
}

bool IsLeftoverSibling(const std::string &name, const std::string &base) {
    const std::string prefix = base + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

void RemoveLeftoverSiblings(const fs::path &folder, const std::string &base) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsLeftoverSibling(name, base)) CurrentFileOps().Unlink(it->path().c_str());
    }
}

void Finish(const fs::path &journal, const fs::path &folder, const fs::path &copy) {
    FileOps &ops = CurrentFileOps();
    ops.Unlink(journal.c_str());
    file_io::SyncFolder(folder);
    if (!copy.empty()) ops.Unlink(copy.c_str());
}

bool UserInGroup(uid_t uid, gid_t gid) {
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    if (entry.pw_gid == gid) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) return false;
    }
    return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

// Whether the user may write the file, as the permission bits have it (an
// ACL is looked at only for this process's own user, through access).
bool MayWrite(uid_t uid, const fs::path &path, const struct stat &file) {
    if (uid == 0) return true;
    if (uid == ::geteuid() && CurrentFileOps().Access(path.c_str(), W_OK) == 0) return true;
    if (uid == file.st_uid) return (file.st_mode & S_IWUSR) != 0;
    if (UserInGroup(uid, file.st_gid)) return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWOTH) != 0;
}

// The first bytes of a regular file (no symlink), for a look at a header.
std::optional<std::string> ReadHead(const fs::path &path, std::size_t bound) {
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> head;
    struct stat st {};
    if (ops.Fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes(bound, '\0');
        std::size_t done = 0;
        while (done < bound) {
            const ssize_t n = ops.Read(fd, bytes.data() + done, bound - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        head = std::move(bytes);
    }
    ops.Close(fd);
    return head;
}

std::optional<std::string_view> TakeLine(std::string_view &text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

// A number up to the next blank or the end, taken off the front of the field.
template <typename Number> bool TakeNumber(std::string_view &field, Number &value) {
    const std::size_t end = std::min(field.find(' '), field.size());
    const auto [stop, error] = std::from_chars(field.data(), field.data() + end, value);
    if (error != std::errc() || stop != field.data() + end) return false;
    field.remove_prefix(std::min(end + 1, field.size()));
    return true;
}

// The rest of a line "<key> …".
std::optional<std::string_view> TakeKeyed(std::string_view &text, std::string_view key) {
    const auto line = TakeLine(text);
    if (!line || !line->starts_with(key) || line->size() <= key.size() || (*line)[key.size()] != ' ')
        return std::nullopt;
    return line->substr(key.size() + 1);
}

// What a journal's first lines name: its file and its copy.
struct JournalHead {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string copy;
};

// Takes the title, "file" and "temp" lines off the front of the text.
std::optional<JournalHead> TakeHead(std::string_view &text) {
    if (TakeLine(text) != kJournalTitle) return std::nullopt;
    JournalHead head;
    auto file = TakeKeyed(text, "file");
    if (!file || !TakeNumber(*file, head.device) || !TakeNumber(*file, head.inode) || !file->empty())
        return std::nullopt;
    auto temp = TakeKeyed(text, "temp");
    std::size_t length = 0;
    if (!temp || !TakeNumber(*temp, length) || temp->size() != length) return std::nullopt;
    head.copy = std::string(*temp);
    return head;
}

fs::path Normal(const fs::path &path) {
    std::error_code ignored;
    return fs::absolute(path, ignored).lexically_normal();
}

bool NoAttributes(int error) { return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP; }

// The mark goes once the write has taken place or been undone; one that stays
// says only "whole" of a whole file.
void RemoveMark(const fs::path &file) { CurrentFileOps().RemoveXattr(file.c_str(), kRewriteMarkName); }

} // namespace

std::uint64_t ContentHash(std::string_view bytes) { return Fnv(bytes); }

fs::path JournalPath(const EventFileTarget &target) {
    return target.folder / (target.file.filename().string() + ".journal");
}

fs::path GuardedCopyPath(const fs::path &memoPath) {
    const std::string name = memoPath.filename().string();
    return file_io::FolderOf(memoPath) / (name == kEventFileName ? std::string(kTempFileName) : name + ".temp");
}

RewriteCompanions RewriteCompanionPaths(const fs::path &memoPath) {
    return {GuardedCopyPath(memoPath), JournalPath(ResolveEventFile(memoPath))};
}

std::string RewriteJournal::Format() const {
    std::string text;
    text.reserve(200 + newContent.size());
    text += kJournalTitle;
    text += "\nfile " + std::to_string(device) + " " + std::to_string(inode);
    text += "\ntemp " + std::to_string(tempPath.size()) + " " + tempPath;
    text += "\nold " + std::to_string(oldSize) + " " + std::to_string(oldHash);
    text += "\nnew " + std::to_string(newSize) + " " + std::to_string(newHash);
    text += "\ncontent\n";
    text += newContent;
    text += "\nend\n";
    return text;
}

std::optional<RewriteJournal> RewriteJournal::Parse(std::string_view text) {
    RewriteJournal journal;
    const std::optional<JournalHead> head = TakeHead(text);
    if (!head) return std::nullopt;
    journal.device = head->device;
    journal.inode = head->inode;
    journal.tempPath = head->copy;
    auto old = TakeKeyed(text, "old");
    if (!old || !TakeNumber(*old, journal.oldSize) || !TakeNumber(*old, journal.oldHash) || !old->empty())
        return std::nullopt;
    auto fresh = TakeKeyed(text, "new");
    if (!fresh || !TakeNumber(*fresh, journal.newSize) || !TakeNumber(*fresh, journal.newHash) || !fresh->empty())
        return std::nullopt;
    if (TakeLine(text) != "content" || text.size() != journal.newSize + 5 || text.substr(journal.newSize) != "\nend\n")
        return std::nullopt;
    journal.newContent = std::string(text.substr(0, journal.newSize));
    if (Fnv(journal.newContent) != journal.newHash) return std::nullopt;
    return journal;
}

bool IsCutWrite(std::string_view file, std::string_view old, const RewriteJournal &journal) {
    const std::string_view fresh = journal.newContent;
    const std::size_t length = file.size();
    auto prefix = [](std::string_view a, std::string_view b) {
        return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    };
    // Longer than the old content only while the new one is being written.
    if (length > old.size()) return length <= fresh.size() && prefix(file, fresh) == length;
    // Shorter only once the new one is complete.
    if (length < old.size()) return false;
    // file[0, start) is new, file[end, length) old.
    const std::size_t start = prefix(file, fresh);
    std::size_t end = length;
    while (end > 0 && file[end - 1] == old[end - 1]) --end;
    if (end <= start) return true;
    if (end - start > RewriteJournal::kBlock || start / RewriteJournal::kBlock != (end - 1) / RewriteJournal::kBlock)
        return false;
    for (std::size_t i = start; i < end; ++i)
        if (file[i] != old[i] && (i >= fresh.size() || file[i] != fresh[i])) return false;
    return true;
}

MarkState CheckRewriteMark(const fs::path &file, std::string_view content) {
    char value[128];
    const ssize_t length = CurrentFileOps().GetXattr(file.c_str(), kRewriteMarkName, value, sizeof value - 1);
    if (length < 0) return NoAttributes(errno) || errno == ENOENT ? MarkState::None : MarkState::Unknown;
    std::string_view field(value, static_cast<std::size_t>(length));
    std::size_t oldSize = 0, newSize = 0;
    std::uint64_t oldHash = 0, newHash = 0;
    // Anything else of that name is no mark of this program's, and says nothing.
    if (!TakeNumber(field, oldSize) || !TakeNumber(field, oldHash) || !TakeNumber(field, newSize) ||
        !TakeNumber(field, newHash) || !field.empty())
        return MarkState::None;
    const std::uint64_t hash = Fnv(content);
    const bool whole = (content.size() == oldSize && hash == oldHash) || (content.size() == newSize && hash == newHash);
    return whole ? MarkState::Whole : MarkState::Cut;
}

std::optional<FileError> WriteInPlace(const EventFileTarget &target, const fs::path &tempPath,
                                      std::string_view oldBytes, std::string_view newBytes) {
    FileOps &ops = CurrentFileOps();
    auto fail = [](std::string operation) { return FileError{std::move(operation), errno}; };

    struct stat st {};
    const int fd = ops.Open(target.file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        const FileError error = fail("open memo.ini");
        ops.Unlink(tempPath.c_str());
        return error;
    }
    RewriteJournal journal;
    if (ops.Fstat(fd, &st) != 0) {
        const FileError error = fail("fstat memo.ini");
        ops.Close(fd);
        ops.Unlink(tempPath.c_str());
        return error;
    }
    journal.device = st.st_dev;
    journal.inode = st.st_ino;
    std::error_code ignored;
    journal.tempPath = fs::absolute(tempPath, ignored).string();
    journal.oldSize = oldBytes.size();
    journal.oldHash = Fnv(oldBytes);
    journal.newSize = newBytes.size();
    journal.newHash = Fnv(newBytes);
    journal.newContent = std::string(newBytes);

    // The file's other names (hard links, the source of a mount) have no
    // journal beside them: the file itself is marked first, and flushed, so
    // that their readers never take it half written for whole.
    // Where no mark can be set (a file system without user attributes, one
    // that refuses them) they cannot be told, as before; the write goes on.
    const std::string mark = std::to_string(journal.oldSize) + " " + std::to_string(journal.oldHash) + " " +
                             std::to_string(journal.newSize) + " " + std::to_string(journal.newHash);
    const bool marked = ops.SetXattr(fd, kRewriteMarkName, mark.data(), mark.size()) == 0;
    if (marked && ops.Fsync(fd) != 0) {
        const FileError error = fail("mark memo.ini");
        ops.Close(fd);
        RemoveMark(target.file);
        ops.Unlink(tempPath.c_str());
        return error;
    }

    // The journal appears whole or not at all: written aside, then renamed.
    const fs::path journalPath = JournalPath(target);
    fs::path aside;
    const int journalFd = file_io::CreateUniqueFile(target.folder, target.file.filename().string(), 0600, aside);
    bool journaled = journalFd >= 0;
    if (journaled) {
        journaled = file_io::WriteAll(journalFd, journal.Format()) && ops.Fsync(journalFd) == 0;
        const int error = errno;
        journaled = ops.Close(journalFd) == 0 && journaled;
        if (!journaled) errno = error;
        journaled = journaled && ops.Rename(aside.c_str(), journalPath.c_str()) == 0;
        journaled = journaled && file_io::SyncFolder(target.folder);
        // temp.ini must be found after a power cut too; beside a symlink it
        // stands in another folder.
        const fs::path tempFolder = file_io::FolderOf(tempPath);
        if (journaled && tempFolder != target.folder) journaled = file_io::SyncFolder(tempFolder);
    }
    if (!journaled) {
        const FileError error = fail("write journal");
        ops.Close(fd);
        if (journalFd >= 0) ops.Unlink(aside.c_str());
        ops.Unlink(journalPath.c_str());
        if (marked) RemoveMark(target.file);
        ops.Unlink(tempPath.c_str());
        return error;
    }

    std::string step;
    bool done = file_io::WriteAllAt(fd, newBytes, 0);
    if (!done) step = "write memo.ini";
    bool truncated = false;
    if (done && newBytes.size() < oldBytes.size()) {
        done = ops.Ftruncate(fd, static_cast<off_t>(newBytes.size())) == 0;
        truncated = done;
        if (!done) step = "truncate memo.ini";
    }
    if (done && ops.Fsync(fd) != 0) {
        done = false;
        step = "fsync memo.ini";
    }
    if (!done) {
        const FileError error = fail(step);
        // How far a failed write got is not known: all of it goes back.
        const std::size_t length = truncated ? newBytes.size() : std::max(oldBytes.size(), newBytes.size());
        const bool restored = RollBack(fd, oldBytes, oldBytes.size(), length);
        ops.Close(fd);
        // Restored: nothing is left to recover. Otherwise the copy and the
        // journal stay for the next start, which rolls the file back.
        if (restored) Finish(journalPath, target.folder, tempPath);
        if (restored && marked) RemoveMark(target.file);
        return error;
    }
    ops.Close(fd);
    // The new content is whole and flushed; it stands once the journal is
    // gone. While the journal stays, the next recovery undoes the write.
    if (ops.Unlink(journalPath.c_str()) != 0) return fail("remove journal");
    file_io::SyncFolder(target.folder);
    if (marked) RemoveMark(target.file);
    ops.Unlink(tempPath.c_str());
    return std::nullopt;
}

bool JournalPending(const EventFileTarget &target) {
    struct stat st {};
    return CurrentFileOps().Lstat(JournalPath(target).c_str(), &st) == 0;
}

JournalCheck CheckJournal(const EventFileTarget &target, const fs::path &memoPath, std::string_view file,
                          const struct stat &st) {
    FileOps &ops = CurrentFileOps();
    JournalCheck check;
    const fs::path journalPath = JournalPath(target);
    struct stat own {};
    if (ops.Lstat(journalPath.c_str(), &own) != 0) {
        if (errno != ENOENT) check.verdict = JournalVerdict::Unknown;
        return check;
    }
    // Another user's journal, a link or anything but a plain file is not
    // this file's, whatever it says: not even read.
    check.verdict = JournalVerdict::Left;
    if (!S_ISREG(own.st_mode) || !MayWrite(own.st_uid, target.file, st)) return check;
    int error = 0;
    const std::optional<std::string> text =
        file_io::ReadRegularFile(journalPath, kMaxJournalBytes, file_io::Links::Refuse, &error);
    if (!text) {
        // Too large or replaced meanwhile is no journal of ours; a read that
        // failed may be one that cannot be judged yet.
        if (error != EFBIG && error != EINVAL && error != ELOOP && error != ENOENT)
            check.verdict = JournalVerdict::Unknown;
        return check;
    }
    const std::optional<RewriteJournal> journal = RewriteJournal::Parse(*text);
    if (!journal || journal->device != st.st_dev || journal->inode != st.st_ino) return check;

    const std::uint64_t hash = Fnv(file);
    if (file.size() == journal->oldSize && hash == journal->oldHash) {
        // The write had not begun, or its roll-back was done.
        check.verdict = JournalVerdict::Finished;
    }
    // The old content, from this file's own copy: beside the name the file
    // was given by, or beside the real file when that is a link's target.
    std::vector<fs::path> copies{GuardedCopyPath(memoPath)};
    if (target.file != memoPath) copies.push_back(GuardedCopyPath(target.file));
    // Older versions kept every file's copy in temp.ini.
    if (memoPath.filename() != kEventFileName) copies.push_back(file_io::FolderOf(memoPath) / kTempFileName);
    bool unreadable = false;
    for (const fs::path &copy : copies) {
        struct stat cst {};
        if (ops.Lstat(copy.c_str(), &cst) != 0 || !S_ISREG(cst.st_mode) || !MayWrite(cst.st_uid, target.file, st))
            continue;
        std::optional<std::string> old = file_io::ReadRegularFile(copy, kMaxTempBytes, file_io::Links::Refuse, &error);
        if (!old) {
            unreadable = unreadable || (error != EFBIG && error != EINVAL && error != ELOOP && error != ENOENT);
            continue;
        }
        if (old->size() != journal->oldSize || Fnv(*old) != journal->oldHash) continue;
        check.copy = copy;
        if (check.verdict == JournalVerdict::Finished) return check;
        // Until its journal is gone a write has not taken place: even a whole
        // new content goes back, for its writer may have reported a failure.
        if (file == journal->newContent || IsCutWrite(file, *old, *journal)) {
            check.verdict = JournalVerdict::RollBack;
            check.old = std::move(*old);
        }
        return check; // anything else is not this write's doing (a hand edit, say): left
    }
    if (check.verdict == JournalVerdict::Finished) return check;
    if (unreadable) {
        check.verdict = JournalVerdict::Unknown;
        return check;
    }
    // No copy to go back to: a whole new content stays, a cut one is left as it is.
    if (file == journal->newContent) check.verdict = JournalVerdict::Finished;
    return check;
}

bool NamedByAnotherJournal(const fs::path &copy, const fs::path &ownJournal) {
    const fs::path folder = file_io::FolderOf(copy);
    const fs::path wanted = Normal(copy);
    constexpr std::string_view kSuffix = ".journal";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(kSuffix) || name.size() == kSuffix.size() || name == ownJournal.filename().string())
            continue;
        const std::optional<std::string> text = ReadHead(it->path(), 8192);
        std::string_view rest = text ? std::string_view(*text) : std::string_view();
        const std::optional<JournalHead> head = text ? TakeHead(rest) : std::nullopt;
        if (!head || Normal(head->copy) != wanted) continue;
        // Only the journal of a file that stands beside it, naming that very file.
        struct stat subject {};
        const fs::path file = folder / name.substr(0, name.size() - kSuffix.size());
        if (CurrentFileOps().Lstat(file.c_str(), &subject) == 0 && subject.st_dev == head->device &&
            subject.st_ino == head->inode)
            return true;
    }
    return false;
}

RecoveryResult RecoverInterruptedRewrite(const EventFileTarget &target, const fs::path &memoPath) {
    FileOps &ops = CurrentFileOps();
    const fs::path journalPath = JournalPath(target);
    bool left = false;
    if (JournalPending(target)) {
        struct stat st {};
        int error = 0;
        const std::optional<std::string> file =
            file_io::ReadRegularFile(target.file, kMaxEventFileBytes, file_io::Links::Refuse, &error, &st);
        // A journal beside a file that is gone or is no file names nothing of ours.
        JournalCheck check;
        check.verdict = JournalVerdict::Left;
        if (file)
            check = CheckJournal(target, memoPath, *file, st);
        else if (error != ENOENT && error != EINVAL && error != ELOOP && error != EFBIG)
            check.verdict = JournalVerdict::Unknown;
        switch (check.verdict) {
        case JournalVerdict::None: break;
        case JournalVerdict::RollBack: {
            const int fd = ops.Open(target.file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
            const bool restored = fd >= 0 && RollBack(fd, check.old, file->size(), file->size());
            if (fd >= 0) ops.Close(fd);
            if (!restored) return RecoveryResult::Failed; // tried again at the next start
            Finish(journalPath, target.folder, check.copy);
            RemoveMark(target.file);
            break;
        }
        case JournalVerdict::Finished:
            Finish(journalPath, target.folder, check.copy);
            RemoveMark(target.file);
            break;
        case JournalVerdict::Left: left = true; break;
        case JournalVerdict::Unknown: return RecoveryResult::Failed;
        }
    }

    // A mark on a whole file outlived its write: it goes. One on a cut file
    // is for the folder of the name it was written by (the read says so).
    if (ops.GetXattr(target.file.c_str(), kRewriteMarkName, nullptr, 0) >= 0) {
        const std::optional<std::string> file =
            file_io::ReadRegularFile(target.file, kMaxEventFileBytes, file_io::Links::Refuse);
        if (file && CheckRewriteMark(target.file, *file) == MarkState::Whole) RemoveMark(target.file);
    }

    RemoveLeftoverSiblings(target.folder, target.file.filename().string());
    const fs::path memoFolder = file_io::FolderOf(memoPath);
    if (memoFolder != target.folder || memoPath.filename() != target.file.filename())
        RemoveLeftoverSiblings(memoFolder, memoPath.filename().string());
    if (left) return RecoveryResult::Left; // and the copy the journal may need stays with it
    // The copy outlives only a rewrite that was cut; a folder of that name is
    // not ours, nor a copy that another file's journal still needs.
    const fs::path copy = GuardedCopyPath(memoPath);
    struct stat st {};
    if (ops.Lstat(copy.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !NamedByAnotherJournal(copy, journalPath))
        ops.Unlink(copy.c_str());
    return RecoveryResult::Clean;
}

} // namespace pc
