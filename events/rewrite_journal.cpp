#include "events/rewrite_journal.h"

#include "events/event_file.h"
#include "events/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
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

void Finish(const fs::path &journal, const fs::path &folder, const std::string &temp) {
    FileOps &ops = CurrentFileOps();
    ops.Unlink(journal.c_str());
    file_io::SyncFolder(folder);
    if (!temp.empty()) ops.Unlink(temp.c_str());
}

} // namespace

std::uint64_t ContentHash(std::string_view bytes) { return Fnv(bytes); }

fs::path JournalPath(const EventFileTarget &target) {
    return target.folder / (target.file.filename().string() + ".journal");
}

fs::path TempIniPath(const fs::path &memoPath) { return file_io::FolderOf(memoPath) / kTempFileName; }

RewriteSideFiles RewriteSideFilesOf(const fs::path &memoPath) {
    return {TempIniPath(memoPath), JournalPath(ResolveEventFile(memoPath))};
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
    auto line = [&text]() -> std::optional<std::string_view> {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view result = text.substr(0, end);
        text.remove_prefix(end + 1);
        return result;
    };
    auto number = [](std::string_view &field, auto &value) {
        const std::size_t end = std::min(field.find(' '), field.size());
        const auto [stop, error] = std::from_chars(field.data(), field.data() + end, value);
        if (error != std::errc() || stop != field.data() + end) return false;
        field.remove_prefix(std::min(end + 1, field.size()));
        return true;
    };
    auto keyed = [&](std::string_view key) -> std::optional<std::string_view> {
        auto read = line();
        if (!read || !read->starts_with(key) || read->size() <= key.size() || (*read)[key.size()] != ' ')
            return std::nullopt;
        return read->substr(key.size() + 1);
    };
    if (line() != kJournalTitle) return std::nullopt;
    auto file = keyed("file");
    if (!file || !number(*file, journal.device) || !number(*file, journal.inode) || !file->empty()) return std::nullopt;
    auto temp = keyed("temp");
    std::size_t length = 0;
    if (!temp || !number(*temp, length) || temp->size() != length) return std::nullopt;
    journal.tempPath = std::string(*temp);
    auto old = keyed("old");
    if (!old || !number(*old, journal.oldSize) || !number(*old, journal.oldHash) || !old->empty()) return std::nullopt;
    auto fresh = keyed("new");
    if (!fresh || !number(*fresh, journal.newSize) || !number(*fresh, journal.newHash) || !fresh->empty())
        return std::nullopt;
    if (line() != "content" || text.size() != journal.newSize + 5 || text.substr(journal.newSize) != "\nend\n")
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
        // Restored: nothing is left to recover. Otherwise temp.ini and the
        // journal stay for the next start, which rolls the file back.
        if (restored) Finish(journalPath, target.folder, tempPath.string());
        return error;
    }
    ops.Close(fd);
    // The new content is whole and flushed; it stands once the journal is
    // gone. While the journal stays, the next recovery undoes the write.
    if (ops.Unlink(journalPath.c_str()) != 0) return fail("remove journal");
    file_io::SyncFolder(target.folder);
    ops.Unlink(tempPath.c_str());
    return std::nullopt;
}

bool JournalPending(const EventFileTarget &target) {
    struct stat st {};
    return CurrentFileOps().Lstat(JournalPath(target).c_str(), &st) == 0;
}

void RecoverInterruptedRewrite(const EventFileTarget &target, const fs::path &memoPath) {
    FileOps &ops = CurrentFileOps();
    const fs::path journalPath = JournalPath(target);
    if (const std::optional<std::string> text =
            file_io::ReadRegularFile(journalPath, kMaxJournalBytes, file_io::Links::Refuse)) {
        const std::optional<RewriteJournal> journal = RewriteJournal::Parse(*text);
        struct stat st {};
        const std::optional<std::string> file =
            file_io::ReadRegularFile(target.file, kMaxEventFileBytes, file_io::Links::Refuse, nullptr, &st);
        const bool same = journal && file && st.st_dev == journal->device && st.st_ino == journal->inode;
        const std::string temp = journal ? journal->tempPath : std::string();
        // Until its journal is gone a write has not taken place: even a whole
        // new content goes back, for its writer may have reported a failure.
        if (same && Fnv(*file) != journal->oldHash) {
            const std::optional<std::string> old =
                file_io::ReadRegularFile(temp, kMaxTempBytes, file_io::Links::Refuse);
            if (old && old->size() == journal->oldSize && Fnv(*old) == journal->oldHash &&
                (*file == journal->newContent || IsCutWrite(*file, *old, *journal))) {
                const int fd = ops.Open(target.file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
                const bool restored = fd >= 0 && RollBack(fd, *old, file->size(), file->size());
                if (fd >= 0) ops.Close(fd);
                if (!restored) return; // tried again at the next start
            }
            // Anything else is not this write's doing (a hand edit, say): kept.
        }
        Finish(journalPath, target.folder, temp);
    } else if (JournalPending(target)) {
        // Not a journal this program wrote: something else of that name.
        return;
    }

    RemoveLeftoverSiblings(target.folder, target.file.filename().string());
    const fs::path memoFolder = file_io::FolderOf(memoPath);
    if (memoFolder != target.folder || memoPath.filename() != target.file.filename())
        RemoveLeftoverSiblings(memoFolder, memoPath.filename().string());
    // temp.ini outlives only a rewrite that was cut; a folder of that name is not ours.
    const fs::path tempPath = TempIniPath(memoPath);
    struct stat st {};
    if (ops.Lstat(tempPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ops.Unlink(tempPath.c_str());
}

} // namespace pc
