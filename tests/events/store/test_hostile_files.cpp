/*
 * Puts memo.ini into awkward states, such as a FIFO, a link loop, random bytes or a file near the
 * size bound, and checks how reading, creating and rewriting cope. A table row gives the state
 * with its expected read status, rewrite outcome, time and memory. Prepare builds the state in a
 * temporary folder, then Exercise runs in a child process, so a crash, a hang or a memory peak
 * belongs to that row alone. The child answers with one string, its memory growth in KB or a
 * problem marked with '!'. The parent then checks the folder's entries and the neighbouring files.
 */
#include "calendar/calendar.h"
#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "events/highlight_events.h"
#include "events/store/rewrite.h"
#include "events/section_walk.h"
#include "events/week_option_change.h"
#include "reminders/reminder_scan.h"
#include "support/file_helpers.h"

#include "support/line_lists.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc;
using pc::test::ChildRun;
using pc::test::Entries;
using pc::test::ReadBytes;
using pc::test::RunInChild;
using pc::test::Strings;
using pc::test::WriteBytes;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The unoptimised sanitizer build runs the big cases about four times slower,
// and its allocator keeps freed memory aside for a while.
constexpr int kSlowdown = 4, kMemoryFactor = 3;
#else
// The factors scale the limits in the table rows: seconds are multiplied by kSlowdown and
// megabytes by kMemoryFactor. A row with 10 seconds and 256 MB gets 40 seconds and 768 MB in the
// sanitizer build.
constexpr int kSlowdown = 1, kMemoryFactor = 1;
#endif

// Each value needs a case in Prepare, which builds it, and a row in readersAndWritersSurvive_data,
// which says what to expect of it.
enum class Hostile {
    Missing,
    Empty,
    Folder,
    FolderLink,
    Fifo,
    Socket,
    DevZero,
    LinkLoop,
    Dangling,
    Unreadable,
    HugeLine,
    LongLines,
    RandomBytes,
    NulBytes,
    LoneCr,
    LoneLf,
    NoLastLineEnd,
    NoEndMarkers,
    MillionEmptyLines,
    LinesAtTheBound,
    TempIniLink,
    TempIniFolder,
    NearTheBound,
    JustTooLarge,
    SparseHundredMb,
};

// Whether the rewrites go through: the unchanged one and the one storing the week option.
enum class Rewrite { Succeeds, Fails, OnlyUnchanged };

// What stands at a path, as far as telling a replacement or a change goes:
// the entry itself (not followed), and a hash of a regular file's bytes,
// read in pieces so that a large file costs no memory.
struct Fingerprint {
    // The defaults describe a name that does not exist, so two fingerprints of a missing path
    // compare equal.
    bool exists = false;
    // Holds the file type as well as the permission bits, so a link turned into a regular file
    // shows up here.
    mode_t mode = 0;
    // A file replaced by a new one with the same bytes normally differs here, which makes equality
    // mean "not replaced" and not just "same content".
    ino_t inode = 0;
    off_t size = 0;
    std::string link;
    std::uint64_t hash = 0;
    bool operator==(const Fingerprint &) const = default;
};

// Uses lstat, so a symlink is recorded as a link with its target text and its target is not looked
// at. Any failure of lstat, including a parent that is no folder, gives the "does not exist"
// fingerprint.
Fingerprint Take(const fs::path &path) {
    Fingerprint f;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return f;
    f.exists = true;
    f.mode = st.st_mode;
    f.inode = st.st_ino;
    f.size = st.st_size;
    if (S_ISLNK(st.st_mode)) f.link = fs::read_symlink(path).string();
    // Regular files over the bound are not hashed; they are compared by mode, inode and size. The
    // type test also keeps open() away from a FIFO, where it would block.
    if (S_ISREG(st.st_mode) && st.st_size <= off_t(kMaxEventFileBytes)) {
        // When the file cannot be opened, the hash stays at its starting value. Two fingerprints
        // of an unreadable file therefore agree whatever its bytes are, and the test compares that
        // content separately at its end.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        std::uint64_t h = 1469598103934665603ull;
        char buffer[65536];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t i = 0; i < n; ++i) h = (h ^ std::uint8_t(buffer[i])) * 1099511628211ull;
        if (fd >= 0) ::close(fd);
        f.hash = h;
    }
    return f;
}

// Writes `count` copies of `piece` without holding them all in memory.
void WriteRepeated(const fs::path &path, const std::string &head, const std::string &piece, std::size_t count,
                   const std::string &tail) {
    // Memory stays near 1 MiB plus one piece, because the chunk is written out once it has grown
    // past 1 MiB. With pieces of exactly 1 MiB the first does not pass the limit, so the chunk
    // reaches 2 MiB before it is flushed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string chunk;
    auto flush = [&] {
        for (std::size_t done = 0; done < chunk.size();)
            done += std::size_t(::write(fd, chunk.data() + done, chunk.size() - done));
        chunk.clear();
    };
    chunk = head;
    for (std::size_t i = 0; i < count; ++i) {
        chunk += piece;
        if (chunk.size() > (1 << 20)) flush();
    }
    chunk += tail;
    flush();
    ::close(fd);
}

// Takes UTF-8, as the literals here are written. Every character must exist in code page 1251,
// since the result is dereferenced without a test.
std::string Cp1251(const std::string &utf8) { return *EncodeCp1251(utf8); }

// A well-formed calendar with one event in each of two sections and a [week] block. It has to end
// in CRLF, because the case without a last line end cuts exactly two bytes off it.
const std::string kSmall = Cp1251("Шапка\r\n \r\n[national]\r\nНовый Год,1,1,7\r\nEnd [national]\r\n \r\n[personal]\r\n"
                                  "Свадьба,3,1,2001,10\r\nEnd [personal]\r\n \r\n[week]\r\nFull\r\nEnd [week]\r\n");

// Puts the case in the folder; returns the names that belong to it besides memo.ini.
QStringList Prepare(const fs::path &root, Hostile kind) {
    const fs::path memo = root / kEventFileName;
    switch (kind) {
    case Hostile::Missing: break;
    case Hostile::Empty: WriteBytes(memo, ""); break;
    // The file inside lets the test notice if the folder was emptied or replaced, and it keeps a
    // plain rmdir from succeeding.
    case Hostile::Folder:
        fs::create_directory(memo);
        WriteBytes(memo / "inside", "x");
        break;
    case Hostile::FolderLink:
        fs::create_directory(root / "folder");
        fs::create_symlink("folder", memo);
        return {"folder"};
    // Opening a FIFO for reading normally blocks until a writer comes. No writer ever does here,
    // so a reader that waits for one ends at the child's alarm.
    case Hostile::Fifo: ::mkfifo(memo.c_str(), 0600); break;
    // bind() creates the name in the folder, and closing the descriptor leaves it there. Since
    // open() fails on a socket, its row expects Unreadable where the FIFO's expects NotAFile.
    case Hostile::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", memo.c_str());
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::close(fd);
        break;
    }
    // The device never reports an end, so reading until end of file would not finish.
    case Hostile::DevZero: fs::create_symlink("/dev/zero", memo); break;
    // memo.ini points to loop.ini and loop.ini back to memo.ini, so following either link fails.
    case Hostile::LinkLoop:
        fs::create_symlink("loop.ini", memo);
        fs::create_symlink(kEventFileName, root / "loop.ini");
        return {"loop.ini"};
    // Reads as missing although the name is taken. The creating call must leave the link alone, so
    // there is still nothing to rewrite afterwards.
    case Hostile::Dangling: fs::create_symlink("nowhere.ini", memo); break;
    case Hostile::Unreadable:
        WriteBytes(memo, kSmall);
        ::chmod(memo.c_str(), 0);
        break;
    // The repeated letter is one byte in code page 1251, so 50,000,000 copies make about 50 MB.
    case Hostile::HugeLine: // 50 MB in one event line
        WriteRepeated(memo, Cp1251("[national]\r\n"), Cp1251("Ы"), 50'000'000, Cp1251(",1,1,7\r\nEnd [national]\r\n"));
        break;
    case Hostile::LongLines: // just over and well over 32,767 characters
        WriteBytes(memo, Cp1251("[national]\r\n" + std::string(32768, 'a') + ",1,1,7\r\n'" + std::string(40000, 'b') +
                                "\r\nEnd [national]\r\n[personal]\r\nX,3,1,2000," + std::string(70000, '9') +
                                "\r\nEnd [personal]\r\n[week]\r\nF" + std::string(100000, 'u') + "\r\nEnd [week]\r\n"));
        break;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    case Hostile::RandomBytes: {
        std::mt19937 random(20250101);
        std::string bytes(1 << 20, '\0');
        for (char &c : bytes) c = char(random());
        WriteBytes(memo, bytes);
        break;
    }
    // The s suffix makes a std::string of the literal's full length. Passed as a plain character
    // pointer, the text would end at the first NUL, after "New".
    case Hostile::NulBytes:
        WriteBytes(
            memo, "[national]\r\nNew\0Year,1,1,7\r\n\0\0\0\r\nEnd [national]\r\n[week]\r\nF\0ull\r\nEnd [week]\r\n\0"s);
        break;
    case Hostile::LoneCr:
        WriteBytes(memo, Cp1251("Шапка\r[national]\rНовый Год,1,1,7\rEnd [national]\r[week]\rFull\rEnd [week]\r"));
        break;
    case Hostile::LoneLf:
        WriteBytes(memo, Cp1251("Шапка\n[national]\nНовый Год,1,1,7\nEnd [national]\n[week]\nFull\nEnd [week]\n"));
        break;
    case Hostile::NoLastLineEnd: WriteBytes(memo, kSmall.substr(0, kSmall.size() - 2)); break;
    case Hostile::NoEndMarkers:
        WriteBytes(memo, Cp1251("[national]\r\nНовый Год,1,1,7\r\n[personal]\r\nСвадьба,3,1,2001,10\r\n[week]\r\n"));
        break;
    // The header line and kMaxEventFileLines empty lines make one line more than the bound allows.
    case Hostile::MillionEmptyLines: WriteRepeated(memo, "[national]\r\n", "\r\n", kMaxEventFileLines, ""); break;
    // The header and the empty lines make kMaxEventFileLines - 2 lines. A [week] block of start
    // marker, option and end marker adds three, which gives one line too many, while the unchanged
    // rewrite still fits.
    case Hostile::LinesAtTheBound: // the [week] block the option adds would take it over
        WriteRepeated(memo, "[national]\r\n", "\r\n", kMaxEventFileLines - 3, "");
        break;
    // A writer that opened temp.ini and followed the link would overwrite victim.txt; the test
    // compares its fingerprint afterwards.
    case Hostile::TempIniLink:
        WriteBytes(memo, kSmall);
        WriteBytes(root / "victim.txt", "precious");
        fs::create_symlink("victim.txt", root / kTempFileName);
        return {"victim.txt", kTempFileName};
    // A folder with something in it can be neither unlinked nor replaced by renaming a file over
    // it, so the rewrite is expected to fail and leave it standing.
    case Hostile::TempIniFolder:
        WriteBytes(memo, kSmall);
        fs::create_directory(root / kTempFileName);
        WriteBytes(root / kTempFileName / "inside", "x");
        return {kTempFileName};
    // With a bound of whole MiB the file ends 8 bytes below it: the last piece is 10 bytes short
    // and the line end gives 2 back. The marker "[week]" with its CRLF takes those 8 bytes, so the
    // option after it no longer fits.
    case Hostile::NearTheBound: // the [week] block the option adds would take it over
        WriteRepeated(memo, "", std::string(1 << 20, 'x'), kMaxEventFileBytes / (1 << 20) - 1,
                      std::string((1 << 20) - 10, 'x') + "\r\n");
        break;
    case Hostile::JustTooLarge:
        WriteBytes(memo, "");
        fs::resize_file(memo, kMaxEventFileBytes + 1); // sparse: nothing is really written
        break;
    // The file starts as a valid calendar and goes on as a hole that reads as zeros. A good
    // beginning must not get it past the size bound.
    case Hostile::SparseHundredMb:
        WriteBytes(memo, kSmall);
        fs::resize_file(memo, 100'000'000);
        break;
    }
    return {};
}

// The peak resident size of this process, in KB on Linux. It never falls, so the difference of two
// calls also shows memory that was freed in between.
long PeakKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The whole case, run in a child; returns what went wrong, empty when nothing did.
std::string Exercise(const fs::path &root, Hostile kind, ReadStatus status, Rewrite rewrite, long &grownKb) {
    const fs::path memo = root / kEventFileName;
    // Has to come before the first read, or that read's memory would be missing from the growth.
    const long startKb = PeakKb();
    const Fingerprint before = Take(memo);

    // The readers of start-up, the grid and the reminder scan.
    const EventFile content = ReadEventFile(memo);
    if (content.Status() != status) return "read status " + std::to_string(int(content.Status()));
    if (status != ReadStatus::Ok && !content.Lines().empty()) return "lines from a file not read";
    (void)ReadWeekOption(content.Lines());
    // The results of the walk, the highlighting and the scan are not compared here. What counts is
    // that they come back at all from whatever lines the file gave.
    std::size_t records = 0;
    (void)SectionWalk(content.Lines(), [&records](const EventRecord &, bool) { return ++records, true; });
    YearGrid grid;
    FillNameTables(grid);
    LayOutYear(grid, 2025);
    (void)HighlightEvents(grid, content.Lines());
    (void)ScanReminders(grid, content.Lines(), 2025, Date{2025, 1, 1});
    {
        // The redraw's reader, lines as views into one buffer, sees the same.
        const EventFile text = ReadEventFile(memo);
        if (text.Status() != status) return "view read status " + std::to_string(int(text.Status()));
        // The form with both ends also compares the lengths, so a read that merely stops early is
        // noticed.
        if (!std::equal(text.Lines().begin(), text.Lines().end(), content.Lines().begin(), content.Lines().end()))
            return "view read lines differ";
        // Copied before the next colouring, so that both grids start from the same state and any
        // difference comes from decoded against undecoded lines.
        YearGrid fromBytes = grid;
        const bool coloured = HighlightEvents(grid, text.Lines());
        const EventFile bytes = ReadEventFile(memo, LineText::Undecoded);
        // Undecoded lines can differ from the decoded ones byte for byte, so only their number is
        // compared; the colouring below compares their meaning.
        if (bytes.Status() != status || bytes.Lines().size() != text.Lines().size()) return "undecoded read differs";
        if (HighlightEvents(fromBytes, bytes.Lines()) != coloured) return "colouring from the bytes differs";
        for (int k = 0; k < YearGrid::kDayCells; ++k)
            if (fromBytes.days[k].color != grid.days[k].color) return "colouring from the bytes differs";
    }
    // A regular file refused for its size or its line count still exists. A missing, unreadable or
    // non-regular one does not count as existing.
    if (FileExists(memo) !=
        (status == ReadStatus::Ok || status == ReadStatus::TooLarge || status == ReadStatus::TooManyLines))
        return "FileExists disagrees with the read";

    // Start-up's creation replaces nothing; only a free name gets the defaults.
    const EnsureResult ensured = EnsureEventFile(memo);
    // From here on the missing case has a default memo.ini, which is why its row expects both
    // rewrites to succeed.
    if (kind == Hostile::Missing) {
        if (ensured != EnsureResult::Created || ReadBytes(memo) != *EncodeEventLines(DefaultEventLines()))
            return "the default file was not written";
    } else if (Take(memo) != before) {
        return "EnsureEventFile changed what stood there";
    } else if (ensured == EnsureResult::Created) {
        return "EnsureEventFile claims to have created memo.ini";
    }

    // Rewrites keep every line they can read, or leave the file as it was.
    const LineChange identity;
    // The first pass changes no line and the second sets the week option, working on whatever the
    // first left behind. The old content and the fingerprint are therefore taken anew in each
    // pass.
    for (int pass = 0; pass < 2; ++pass) {
        const EventFile old = ReadEventFile(memo);
        const Fingerprint was = Take(memo);
        const LineChange change = pass == 0 ? identity : WeekOptionChange(WeekOption::First);
        // A change of its own: a change keeps state while it runs.
        const std::vector<std::string> expected =
            ApplyLineChange(old.Lines(), pass == 0 ? identity : WeekOptionChange(WeekOption::First));
        const std::optional<FileError> error = RewriteEventFile(memo, change);
        const std::string which = pass == 0 ? "unchanged" : "week option";
        // OnlyUnchanged expects success in pass 0 and failure in pass 1, where the added [week]
        // block would go over a bound.
        const bool succeeds = rewrite == Rewrite::Succeeds || (rewrite == Rewrite::OnlyUnchanged && pass == 0);
        if (error) {
            if (succeeds) return which + " rewrite failed: " + error->operation;
            if (Take(memo) != was) return which + " rewrite failed and changed memo.ini";
        } else {
            if (!succeeds) return which + " rewrite went through";
            // Writing a file that could not be read would replace content nobody has seen, so
            // success is an error here even when the row expects it.
            if (old.Status() != ReadStatus::Ok) return which + " rewrite of a file not read";
            const EventFile now = ReadEventFile(memo);
            if (Strings(now.Lines()) != expected) return which + " rewrite lost or changed lines";
            // In the file's own format: a file with LF only keeps it.
            if (ReadBytes(memo) != *EncodeEventLines(expected, old.Format()))
                return which + " rewrite wrote other bytes";
            if (now.Format() != old.Format()) return which + " rewrite changed the file's format";
            // Looks at the raw bytes, so it does not depend on the encoder or the detected format,
            // which the checks above rely on.
            if (kind == Hostile::LoneLf && ReadBytes(memo).find('\r') != std::string::npos)
                return which + " rewrite gave LF line ends a CR";
        }
    }
    // Set only when every check has passed. On the earlier returns the caller keeps its -1 and
    // reports the problem instead.
    grownKb = PeakKb() - startKb;
    return {};
}

} // namespace

// QTest needs these declarations to carry the types in data columns and fetch them again.
Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(Rewrite)
Q_DECLARE_METATYPE(pc::ReadStatus)

class TestHostileFiles : public QObject {
    Q_OBJECT

    int passed_ = 0;

private slots:
    // Runs once after the last row. A failed check leaves the test function early, so the count
    // holds only rows that got to the end.
    void cleanupTestCase() { qInfo("hostile cases passed: %d", passed_); }

    // Each case in a child bounded in time; its growth in peak memory is measured.
    void readersAndWritersSurvive_data() {
        // The order of the columns must match the order of the values streamed into each row
        // below.
        QTest::addColumn<Hostile>("kind");
        QTest::addColumn<ReadStatus>("status");
        QTest::addColumn<Rewrite>("rewrite");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("maxMb");
        using RS = ReadStatus;
        using RW = Rewrite;
        QTest::newRow("memo.ini missing") << Hostile::Missing << RS::Missing << RW::Succeeds << 5 << 16;
        QTest::newRow("empty") << Hostile::Empty << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("a folder") << Hostile::Folder << RS::NotAFile << RW::Fails << 5 << 16;
        QTest::newRow("a symlink to a folder") << Hostile::FolderLink << RS::NotAFile << RW::Fails << 5 << 16;
        QTest::newRow("a FIFO") << Hostile::Fifo << RS::NotAFile << RW::Fails << 5 << 16;
        QTest::newRow("a socket") << Hostile::Socket << RS::Unreadable << RW::Fails << 5 << 16;
        QTest::newRow("a symlink to /dev/zero") << Hostile::DevZero << RS::NotAFile << RW::Fails << 5 << 16;
        QTest::newRow("a symlink loop") << Hostile::LinkLoop << RS::Unreadable << RW::Fails << 5 << 16;
        // The read status is the same as for a missing file, but the rewrite fails, because the
        // creating call does not put a file in the link's place.
        QTest::newRow("a dangling symlink") << Hostile::Dangling << RS::Missing << RW::Fails << 5 << 16;
        QTest::newRow("unreadable") << Hostile::Unreadable << RS::Unreadable << RW::Fails << 5 << 16;
        QTest::newRow("50 MB in one line") << Hostile::HugeLine << RS::TooLarge << RW::Fails << 5 << 16;
        QTest::newRow("lines over 32,767 characters") << Hostile::LongLines << RS::Ok << RW::Succeeds << 5 << 32;
        QTest::newRow("1 MB of random bytes") << Hostile::RandomBytes << RS::Ok << RW::Succeeds << 5 << 64;
        QTest::newRow("NUL bytes") << Hostile::NulBytes << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("lone CR line ends") << Hostile::LoneCr << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("lone LF line ends") << Hostile::LoneLf << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("no line end after the last line") << Hostile::NoLastLineEnd << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("sections without end markers") << Hostile::NoEndMarkers << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("more lines than a calendar holds")
            << Hostile::MillionEmptyLines << RS::TooManyLines << RW::Fails << 5 << 16;
        QTest::newRow("a rewrite would pass the line bound")
            << Hostile::LinesAtTheBound << RS::Ok << RW::OnlyUnchanged << 10 << 256;
        QTest::newRow("temp.ini a symlink to another file")
            << Hostile::TempIniLink << RS::Ok << RW::Succeeds << 5 << 16;
        QTest::newRow("temp.ini a folder") << Hostile::TempIniFolder << RS::Ok << RW::Fails << 5 << 16;
        QTest::newRow("a rewrite would pass the size bound")
            << Hostile::NearTheBound << RS::Ok << RW::OnlyUnchanged << 15 << 1024;
        QTest::newRow("one byte over the size bound") << Hostile::JustTooLarge << RS::TooLarge << RW::Fails << 5 << 8;
        QTest::newRow("sparse 100 MB") << Hostile::SparseHundredMb << RS::TooLarge << RW::Fails << 5 << 8;
    }

    void readersAndWritersSurvive() {
        QFETCH(Hostile, kind);
        QFETCH(ReadStatus, status);
        QFETCH(Rewrite, rewrite);
        QFETCH(int, seconds);
        QFETCH(int, maxMb);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const QStringList own = Prepare(root, kind);
        // Most cases have none of these three files. Their fingerprints then say "does not exist",
        // and the comparison at the end checks that none has appeared.
        const Fingerprint victim = Take(root / "victim.txt");
        const Fingerprint tempInside = Take(root / kTempFileName / "inside");
        const Fingerprint memoInside = Take(root / kEventFileName / "inside");
        const std::string unreadable = kind == Hostile::Unreadable ? kSmall : std::string();
        // QTemporaryDir makes its folder for the owner alone. Without this, a child that has given
        // up root could not enter it, and the case would test the folder's permissions instead of
        // the file's.
        if (kind == Hostile::Unreadable) ::chmod(root.c_str(), 0777);

        QElapsedTimer timer;
        timer.start();
        // Peak memory belongs to a process and never falls, so every case needs a process of its
        // own to be measured apart from earlier ones.
        const ChildRun child = RunInChild([&]() -> std::string {
            ::alarm(unsigned(seconds * kSlowdown)); // a hang ends here, with SIGALRM
            // Permission bits bind root too only after it has given up its rights.
            if (kind == Hostile::Unreadable && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            long grownKb = -1;
            const std::string problem = Exercise(root, kind, status, rewrite, grownKb);
            // The '!' tells a problem from a plain number, and the parent tests for it before it
            // parses.
            return problem.empty() ? std::to_string(grownKb) : "!" + problem;
        });
        const qint64 ms = timer.elapsed();
        QVERIFY(child.started);
        // Tested before the general exit check, so that a hang is reported as one and not just as
        // a dead child.
        QVERIFY2(!(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGALRM),
                 qPrintable(QString("hung over %1 s").arg(seconds * kSlowdown)));
        // Catches crashes, and also the exit code 3 of a child that could not give up root.
        QVERIFY2(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0,
                 qPrintable(QString("the child died: status %1").arg(child.status)));
        QVERIFY2(!child.report.starts_with('!'), child.report.c_str() + 1);
        // Safe to parse only after the '!' test above, as std::stol throws on text that is no
        // number.
        const long grownKb = std::stol(child.report);
        qInfo("%lld ms, peak memory grew by %ld KB", ms, grownKb);
        // A row with 16 MB allows 16 * 1024 = 16,384 KB, or 49,152 KB in the sanitizer build.
        QVERIFY2(grownKb <= long(maxMb) * 1024 * kMemoryFactor,
                 qPrintable(QString("peak memory grew by %1 KB").arg(grownKb)));

        // Nothing of the case's own was touched, and no temporary is left.
        QCOMPARE(Take(root / "victim.txt"), victim);
        QCOMPARE(Take(root / kTempFileName / "inside"), tempInside);
        QCOMPARE(Take(root / kEventFileName / "inside"), memoInside);
        // The child could not hash this file, so its content is checked here, once the permission
        // bits allow reading again.
        if (kind == Hostile::Unreadable) {
            ::chmod((root / kEventFileName).c_str(), 0600);
            QCOMPARE(ReadBytes(root / kEventFileName), unreadable);
        }
        // The folder must hold exactly the case's own names and memo.ini, so a leftover temporary
        // of any name fails the comparison.
        QStringList expected = own;
        expected << kEventFileName;
        if (kind == Hostile::TempIniLink) expected.removeAll(kTempFileName); // replaced, never written through
        expected.sort();
        QCOMPARE(Entries(root), expected);
        ++passed_;
    }
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "test_hostile_files.moc"
