#include "events/store/event_file.h"

#include "events/cp1251.h"
#include "events/store/file_lock.h"
#include "events/store/file_ops.h"
#include "events/store/rewrite.h"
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

// Gives each line of the text to `line` in order: CR LF, a lone LF and a lone
// CR each end one, and a last line without an end still counts. memchr finds
// the ends; each byte is looked at about twice whatever the mix of ends.
template <typename LineStep> void ForEachLine(std::string_view text, LineStep line) {
    const char *const begin = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::size_t lf = 0; // the first LF at or after start, or size; stale once start passes it
    bool lfKnown = false;
    while (start != size) {
        if (!lfKnown || lf < start) {
            const void *found = std::memchr(begin + start, '\n', size - start);
            lf = found ? static_cast<std::size_t>(static_cast<const char *>(found) - begin) : size;
            lfKnown = true;
        }
        const void *found = std::memchr(begin + start, '\r', lf - start);
        const std::size_t stop = found ? static_cast<std::size_t>(static_cast<const char *>(found) - begin) : lf;
        line(text.substr(start, stop - start));
        if (stop == size) break;
        start = stop + 1;
        if (begin[stop] == '\r' && start != size && begin[start] == '\n') ++start;
    }
}

// Whether the byte at `at` ends a line: an LF, or a CR not followed by LF.
inline unsigned char EndsLine(const unsigned char *at) {
    return static_cast<unsigned char>((at[0] == '\n') | ((at[0] == '\r') & (at[1] != '\n')));
}

// How many lines ForEachLine gives, counted without splitting: each LF and
// each CR not followed by LF ends one, and a last line without an end
// counts. Blocks of a fixed length, which g++ turns into vector code also at
// -O2; a plain loop over the bytes was not, and took 14 instructions a byte.
std::size_t CountLines(std::string_view text) {
    if (text.empty()) return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t last = text.size() - 1;
    constexpr std::size_t kBlock = 64; // its count fits in a byte
    std::size_t ends = 0;
    std::size_t i = 0;
    for (; i + kBlock <= last; i += kBlock) {
        unsigned char block = 0;
        for (std::size_t j = 0; j < kBlock; ++j) block = static_cast<unsigned char>(block + EndsLine(bytes + i + j));
        ends += block;
    }
    for (; i < last; ++i) ends += EndsLine(bytes + i);
    // The last byte either ends the last line or belongs to one without an end.
    return ends + 1;
}

// A line of a UTF-8 file onto the end of `out`; one that is not valid UTF-8
// is taken for Windows-1251, so nothing is lost and nothing invalid passes on.
void AppendUtf8Line(std::string &out, std::string_view line) {
    if (IsValidUtf8(line))
        out += line;
    else
        AppendCp1251(out, line);
}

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

const std::vector<std::string> &DefaultEventLines() {
    static const std::vector<std::string> lines = {
        "!!! Внимание! Заголовок и метка окончания блока должны оставаться неизменными (\"[XXX]\" и \"End [XXX]\")",
        "знак апострофа в начале строки: ' означает ремарку.",
        "Синтаксис:",
        "Название события,дата,месяц,год-если событие в разделе [personal],количество дней за которое будет "
        "выдаваться напоминание",
        "Если дата и месяц меньше 10 - нули перед числами не ставятся!!!",
        "Год задаётся четырьмя цифрами!!!",
        " ",
        "[national]",
        "Новый Год,1,1,7",
        "Похмелье после Нового Года,2,1,",
        "Рождество,7,1,7",
        "Международный женский день,8,3,7",
        "День солидарности трудящихся,1,5,10",
        "Отходняк после Дня солидарности трудящихся,2,5",
        "День Великой Победы,9,5,7",
        "День Независимости,12,6,7",
        "День Согласия и Примирения,7,11,10",
        "День Конституции,12,12,7",
        "End [national]",
        " ",
        "[personal]",
        "День рождения бабушки,23,8,1941,15",
        "End [personal]",
        " ",
        "[week]",
        "First",
        "End [week]",
    };
    return lines;
}

EnsureResult EnsureEventFile(const fs::path &memoPath) {
    const EventFileTarget target = ResolveEventFile(memoPath);
    // Under the writers' lock: another program may be creating it right now.
    const LockWaitScope wait;
    const FolderLock lock(target.folder, LockKind::Exclusive);
    if (!lock.held()) return FileExists(memoPath) ? EnsureResult::Existed : EnsureResult::Failed;
    {
        // A roll-back writes into the file: its other names' readers wait.
        std::optional<FileLock> fileLock;
        if (target.links > 1) fileLock.emplace(target.file, LockKind::Exclusive);
        // What cannot be put right now is tried again by the next writer;
        // nothing here writes over an existing file.
        if (!fileLock || fileLock->held()) RecoverInterruptedRewrite(target, memoPath);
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

EventFile EventFile::Failure(ReadStatus status, int error) {
    EventFile file;
    file.status_ = status;
    file.error_ = error;
    return file;
}

std::string_view EventFile::bytes() const {
    if (bytes_) return *bytes_;
    if (textIsBytes_ && text_) return *text_;
    return {};
}

EventFile DecodeEventFile(std::string bytes, LineText text, KeepBytes keep) {
    EventFile file;
    file.format_ = DetectTextFormat(bytes);
    const std::size_t bomSize = bytes.size() - TextBody(bytes, file.format_).size();
    const std::string_view body = std::string_view(bytes).substr(bomSize);
    // Without lines there is nothing the line bound guards.
    const std::size_t lines = text == LineText::NoLines ? 0 : CountLines(body);
    if (lines > kMaxEventFileLines) return EventFile::Failure(ReadStatus::TooManyLines, EFBIG);

    auto decoded = std::make_unique<std::string>();
    std::size_t start = 0;
    const bool asItIs =
        text != LineText::Decoded || (file.format_.encoding != TextEncoding::Cp1251 &&
                                      (file.format_.encoding == TextEncoding::Utf8 || IsValidUtf8(body)));
    if (asItIs) {
        // Already what the readers want; without a mark the detection has
        // found it valid.
        *decoded = std::move(bytes);
        start = bomSize;
        file.textIsBytes_ = keep == KeepBytes::Yes || text == LineText::NoLines;
    } else {
        if (file.format_.encoding == TextEncoding::Cp1251) {
            *decoded = DecodeCp1251(bytes);
        } else {
            decoded->reserve(bytes.size() + bytes.size() / 2);
            ForEachLine(body, [&decoded](std::string_view line) {
                AppendUtf8Line(*decoded, line);
                *decoded += '\n';
            });
        }
        if (keep == KeepBytes::Yes) file.bytes_ = std::make_unique<std::string>(std::move(bytes));
    }
    file.text_ = std::move(decoded);
    file.status_ = ReadStatus::Ok;
    if (text == LineText::NoLines) return file;
    file.lines_.reserve(lines);
    ForEachLine(std::string_view(*file.text_).substr(start),
                [&file](std::string_view line) { file.lines_.push_back(line); });
    return file;
}

EventFile ReadEventFile(const fs::path &memoPath, LineText text, KeepBytes keep) {
    const EventFileTarget target = ResolveEventFile(memoPath);
    if (target.error == kUntrustedLink) return EventFile::Failure(ReadStatus::UntrustedLink, EACCES);
    // Shared with other readers, never while a writer is at work.
    const LockWaitScope wait;
    const FolderLock lock(target.folder, LockKind::Shared);
    FileOps &ops = CurrentFileOps();
    const int fd = ops.Open(memoPath.c_str(), kReadFlags, 0);
    if (fd < 0) return EventFile::Failure(errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, errno);
    FdCloser closer(fd);

    struct stat st {};
    if (ops.Fstat(fd, &st) != 0) return EventFile::Failure(ReadStatus::Unreadable, errno);
    if (!S_ISREG(st.st_mode)) return EventFile::Failure(ReadStatus::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // A writer through another name of the file writes into it in place: it
    // is waited for on the file itself, and a file it may be halfway through
    // is not read.
    const FileLock fileLock(fd, st, LockKind::Shared);
    if (!fileLock.held()) return EventFile::Failure(ReadStatus::Unreadable, fileLock.error());
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxEventFileBytes)
        return EventFile::Failure(ReadStatus::TooLarge, EFBIG);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The bound again: the file may have grown since fstat.
    switch (file_io::ReadAll(fd, kMaxEventFileBytes, bytes)) {
    case file_io::ReadAllResult::Done: break;
    case file_io::ReadAllResult::Failed: return EventFile::Failure(ReadStatus::Unreadable, errno);
    case file_io::ReadAllResult::TooLarge: return EventFile::Failure(ReadStatus::TooLarge, EFBIG);
    }

    // A writer killed while it wrote into the file left a journal. A read
    // never writes: it gives what the roll-back will give, from the file's
    // own guarded copy, and leaves the repair to the next writer.
    JournalFinding finding = JournalFinding::None;
    if (JournalPending(target)) {
        // A lock that cannot be had still lets a whole file be read, as it
        // always could; only one that may be half written is refused.
        if (!lock.held()) return EventFile::Failure(ReadStatus::Unreadable, lock.error());
        JournalCheck check = CheckJournal(target, memoPath, bytes, st);
        switch (check.verdict) {
        case JournalVerdict::None:
        case JournalVerdict::Finished: break;
        case JournalVerdict::RollBack:
            bytes = std::move(check.old);
            finding = JournalFinding::RolledBack;
            break;
        case JournalVerdict::Left: finding = JournalFinding::Left; break;
        case JournalVerdict::Unknown: return EventFile::Failure(ReadStatus::Unreadable, kCutWritePending);
        }
    }
    // The file may have been cut by a write through another of its names
    // (a hard link, the source of a mount), whose journal stands in its own
    // folder: the mark on the file says so.
    if (finding != JournalFinding::RolledBack) {
        switch (CheckRewriteMark(target.file, bytes)) {
        case MarkState::None:
        case MarkState::Whole: break;
        case MarkState::Cut: return EventFile::Failure(ReadStatus::Unreadable, kCutElsewhere);
        case MarkState::Unknown: return EventFile::Failure(ReadStatus::Unreadable, errno);
        }
    }
    EventFile file = DecodeEventFile(std::move(bytes), text, keep);
    file.facts_ = {st.st_mode & 07777u, st.st_uid, st.st_gid, static_cast<unsigned>(st.st_nlink)};
    file.journal_ = finding;
    return file;
}

std::string DecodeEventLine(std::string_view line, const TextFormat &format) {
    // A UTF-8 file's lines are taken as they are when valid, as the whole read takes them.
    if (format.encoding != TextEncoding::Cp1251 && IsValidUtf8(line)) return std::string(line);
    return DecodeCp1251(line);
}

std::vector<std::string_view> LineViews(const std::vector<std::string> &lines) { return {lines.begin(), lines.end()}; }

EventLineEncoder::EventLineEncoder(const TextFormat &format, std::size_t reserveBytes)
    : end_(LineEndBytes(format.lineEnd)), utf8_(format.encoding != TextEncoding::Cp1251) {
    out_.reserve(reserveBytes);
    if (format.encoding == TextEncoding::Utf8Bom) out_ += kUtf8Bom;
}

bool EventLineEncoder::append(std::string_view line) {
    // Two memchr scans; find_first_of would call memchr once per character.
    if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos) return false;
    if (utf8_) {
        if (!IsValidUtf8(line)) return false;
        out_ += line;
    } else if (!AppendEncodedCp1251(out_, line)) {
        return false;
    }
    out_ += end_;
    ++lines_;
    return true;
}

std::optional<std::string> EncodeEventLines(const std::vector<std::string> &lines, const TextFormat &format) {
    std::size_t size = format.encoding == TextEncoding::Utf8Bom ? kUtf8Bom.size() : 0;
    for (const std::string &line : lines) size += line.size() + LineEndBytes(format.lineEnd).size();
    EventLineEncoder encoder(format, size);
    for (const std::string &line : lines)
        if (!encoder.append(line)) return std::nullopt;
    return std::move(encoder.bytes());
}

} // namespace pc
