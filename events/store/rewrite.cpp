#include "events/store/rewrite.h"

#include "events/dated_sections.h"
#include "events/section_walk.h"
#include "events/store/event_file.h"
#include "events/store/file_lock.h"
#include "events/store/file_ops.h"
#include "events/store/rewrite_journal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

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
    // Closes and removes everything now.
    void Discard() {
        if (fd_ >= 0) ops_.Close(fd_);
        fd_ = -1;
        for (const fs::path &path : paths_) ops_.Unlink(path.c_str());
        paths_.clear();
    }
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

// The guarded copy (temp.ini for memo.ini) with the old content. Whatever
// stands there is replaced, never written through (a symlink loses only
// itself); a folder of that name is left alone, and so is the copy that
// another event file's journal keeps. For a rename, a second name of the old
// file holds the old content without a second copy on the disk: the rename
// gives memo.ini a new file and leaves this one as it is. Where no link can
// be made, or the file itself is to be overwritten, a copy, flushed for
// recovery after a power cut.
std::optional<FileError> MakeTempIni(const fs::path &tempPath, const EventFileTarget &target, std::string_view oldBytes,
                                     bool mayLink, Leftovers &leftovers) {
    FileOps &ops = CurrentFileOps();
    const fs::path &file = target.file;
    struct stat st {};
    if (ops.Lstat(tempPath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return FileError{"create temp.ini", EISDIR};
        if (NamedByAnotherJournal(tempPath, JournalPath(target)))
            return FileError{"create temp.ini", kCopyOfAnotherFile};
        if (ops.Unlink(tempPath.c_str()) != 0) return Errno("remove temp.ini");
    } else if (errno != ENOENT) {
        return Errno("create temp.ini");
    }
    leftovers.Release(tempPath);
    if (mayLink && ops.Link(file.c_str(), tempPath.c_str()) == 0) {
        leftovers.Add(tempPath);
        return std::nullopt;
    }
    const int fd = ops.Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Errno("create temp.ini");
    leftovers.Add(tempPath);
    const bool written = file_io::WriteAll(fd, oldBytes) && (mayLink || ops.Fsync(fd) == 0);
    const FileError error = Errno("write temp.ini");
    const bool closed = ops.Close(fd) == 0;
    if (!written) return error;
    if (!closed) return Errno("close temp.ini");
    return std::nullopt;
}

// The old lines a change did not keep as they were, by their index, with the
// hashes of the lines that took their place.
using ChangedLines = std::unordered_map<std::size_t, std::vector<std::uint64_t>>;

// ApplyLineChange with each new line encoded as it comes. Like the whole
// change, it runs to the last line even past a line that cannot be encoded;
// false then. `changed`, when given, gathers the lines the change did not keep.
bool EncodeLineChange(const std::vector<std::string_view> &lines, const LineChange &change, EventLineEncoder &encoder,
                      ChangedLines *changed) {
    bool encoded = true;
    std::vector<std::string> out;
    std::size_t index = 0;
    RunLineChange(lines, change, out, [&] {
        for (const std::string &line : out) encoded = encoded && encoder.Append(line);
        if (changed && index < lines.size() && !(out.size() == 1 && out[0] == lines[index])) {
            std::vector<std::uint64_t> &hashes = (*changed)[index];
            for (const std::string &line : out) hashes.push_back(EventLineHash(line));
        }
        ++index;
        out.clear();
    });
    return encoded;
}

// The records among the changed lines, with what took their place: the
// first line given for each, or none. Keys that an unchanged record of the
// same section still holds are left out.
RecordFates FatesOf(const std::vector<std::string_view> &lines, const ChangedLines &changed) {
    RecordFates fates;
    if (changed.empty()) return fates;
    std::unordered_set<std::size_t> lengths;
    for (const auto &entry : changed) lengths.insert(lines[entry.first].size());
    // The walk hands out the lines themselves: a record is known by where it starts.
    std::unordered_map<const char *, std::size_t> indexOf;
    for (const auto &entry : changed) indexOf.emplace(lines[entry.first].data(), entry.first);
    // The first two sections, [once] and [moving].
    std::unordered_set<std::uint64_t> kept[4];
    const auto record = [&](std::string_view line, int section) {
        const auto found = indexOf.find(line.data());
        if (found != indexOf.end()) {
            const std::vector<std::uint64_t> &after = changed.at(found->second);
            fates.push_back({section, EventLineHash(line),
                             after.empty() ? std::nullopt : std::optional<std::uint64_t>(after.front())});
        } else if (lengths.count(line.size())) {
            kept[section].insert(EventLineHash(line));
        }
    };
    WalkRecordLines(lines, [&record](std::string_view line, int section, bool) {
        record(line, section);
        return true;
    });
    ForEachDatedRecordLine(lines,
                           [&record](int section, std::string_view line, std::size_t) { record(line, section); });
    std::erase_if(fates, [&kept](const RecordFate &fate) { return kept[fate.section].count(fate.before) != 0; });
    return fates;
}

} // namespace

std::optional<FileError> RewriteEventFile(const fs::path &memoPath, const LineChange &change, RecordFates *fates) {
    if (fates) fates->clear();
    // The file whose content is replaced: the target of memo.ini when it is
    // a symlink, so that the link itself stays.
    const EventFileTarget target = ResolveEventFile(memoPath);
    // A dangling link is reported by the read below, as a missing file.
    if (target.error && target.error != ENOENT) return FileError{"resolve memo.ini", target.error};
    // Read, change and replace under one lock: another program's rewrite can
    // neither come between (and be lost) nor share temp.ini with this one. A
    // file with other names is locked itself as well, against the programs
    // that reach it through another folder. Both within one wait.
    const LockWaitScope wait;
    const FolderLock lock(target.folder, LockKind::Exclusive);
    if (!lock.Held()) return FileError{"lock memo.ini", lock.Error()};
    std::optional<FileLock> fileLock;
    if (target.links > 1) fileLock.emplace(target.file, LockKind::Exclusive);
    if (fileLock && !fileLock->Held()) return FileError{"lock memo.ini", fileLock->Error()};

    // What an earlier rewrite cut short is put right first: a journal rolled
    // back, leftovers that would fill the disk removed. A cut write that
    // cannot be rolled back now is never written over.
    if (RecoverInterruptedRewrite(target, memoPath) == RecoveryResult::Failed)
        return FileError{"recover memo.ini", kCutWritePending};

    const EventFile old = ReadEventFile(memoPath, LineText::Decoded, KeepBytes::Yes);
    if (old.Status() != ReadStatus::Ok) return FileError{"read memo.ini", old.Error()};
    if (change.applies && !change.applies(old.Lines())) return FileError{"changed meanwhile", kChangedMeanwhile};

    FileOps &ops = CurrentFileOps();
    // A write-protected memo.ini stays as it is, although the folder would let
    // a rename replace it.
    if (ops.Access(target.file.c_str(), W_OK) != 0) return Errno("access memo.ini");

    Leftovers leftovers;
    // A rename would leave the other names of the file with the old content:
    // such a file is written in place.
    bool inPlace = old.Facts().links > 1;
    const fs::path tempPath = GuardedCopyPath(memoPath);
    if (const auto error = MakeTempIni(tempPath, target, old.Bytes(), !inPlace, leftovers)) return error;

    // Room for the old bytes and a little more: the usual change keeps the
    // size, and a buffer grown by doubling would hold twice the file.
    EventLineEncoder encoder(old.Format(), old.Bytes().size() + old.Bytes().size() / 16 + 4096);
    ChangedLines changed;
    if (!EncodeLineChange(old.Lines(), change, encoder, fates ? &changed : nullptr)) return FileError{"encode", 0};
    const std::string *const bytes = &encoder.Bytes();
    // Line ends of one byte become two and writers add lines: a file near a
    // bound could grow past it, and the next read would refuse the whole calendar.
    if (bytes->size() > kMaxEventFileBytes || encoder.Lines() > kMaxEventFileLines)
        return FileError{"new memo.ini too large", EFBIG};

    // The new content goes to a sibling in the target's folder (rename only
    // works within one file system), complete and flushed before the rename.
    fs::path sibling;
    int fd = -1;
    if (!inPlace) {
        fd = file_io::CreateUniqueFile(target.folder, target.file.filename().string(), 0600, sibling);
        if (fd < 0) return Errno("create new memo.ini");
        leftovers.Add(sibling);
        leftovers.Hold(fd);
        // The new file must be the old one but for its content: owner and
        // group (fchown first, as it may clear set-id bits), mode, then the
        // ACL and the other extended attributes. Where one cannot be carried
        // over (another user's file that a group right lets us write), the
        // content goes into the old file instead, and temp.ini must be a copy.
        inPlace = ops.Fchown(fd, old.Facts().uid, old.Facts().gid) != 0;
        if (!inPlace && ops.Fchmod(fd, old.Facts().mode) != 0) return Errno("fchmod new memo.ini");
        // A mark of a write into the old file says nothing of the new one.
        inPlace = inPlace || !file_io::CopyExtendedAttributes(target.file, fd, kRewriteMarkName);
        if (inPlace) {
            leftovers.Discard();
            if (const auto error = MakeTempIni(tempPath, target, old.Bytes(), false, leftovers)) return error;
        }
    }
    if (inPlace) {
        // From here temp.ini is the journal's to keep or remove.
        leftovers.Release(tempPath);
        auto error = WriteInPlace(target, tempPath, old.Bytes(), *bytes);
        if (!error && fates) *fates = FatesOf(old.Lines(), changed);
        return error;
    }

    if (!file_io::WriteAll(fd, *bytes)) return Errno("write new memo.ini");
    if (ops.Fsync(fd) != 0) return Errno("fsync new memo.ini");
    if (leftovers.Close() != 0) return Errno("close new memo.ini");
    if (ops.Rename(sibling.c_str(), target.file.c_str()) != 0) {
        // A file mounted on its name (as a container's file mount is) cannot
        // be replaced: its content goes into it instead, under a flushed copy.
        if (errno != EBUSY) return Errno("rename new memo.ini");
        leftovers.Discard();
        if (const auto error = MakeTempIni(tempPath, target, old.Bytes(), false, leftovers)) return error;
        leftovers.Release(tempPath);
        auto error = WriteInPlace(target, tempPath, old.Bytes(), *bytes);
        if (!error && fates) *fates = FatesOf(old.Lines(), changed);
        return error;
    }
    leftovers.Release(sibling);

    // memo.ini already holds the new content: a failure from here on is not
    // reported, or the caller would take the change for undone.
    file_io::SyncFolder(target.folder);
    if (fates) *fates = FatesOf(old.Lines(), changed);
    return std::nullopt; // temp.ini goes with the leftovers
}

} // namespace pc
