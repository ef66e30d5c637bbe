/*
 * Exercises RewriteEventFile on real files in a temporary folder: which bytes come out, what is
 * reported back, and what remains after a failure, an exception or a SIGKILL. A typical test
 * writes memo.ini, runs a rewrite with a LineChange whose each callback sees the lines one by one
 * and whose atEnd callback adds lines after them, then compares the error, the bytes and the
 * folder's list of names. That last comparison is what catches a temporary file left behind. Tests
 * that need a lowered limit, fewer rights or a violent end do the rewrite in a child process or
 * through a helper, so that the test program itself goes on.
 */
#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "events/store/file_lock.h"
#include "events/store/rewrite.h"
#include "events/section_walk.h"
#include "events/week_option_change.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc;
using pc::test::ChildRun;
using pc::test::ClearLeftovers;
using pc::test::Entries;
using pc::test::Leftovers;
using pc::test::ReadBytes;
using pc::test::RunInChild;
using pc::test::StdLines;
using pc::test::Strings;
using pc::test::WithoutPrivileges;
using pc::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A fresh folder holding memo.ini.
struct Folder {
    // Must stay the first member: root, memo and temp are initialised from it in order of
    // declaration. Its destructor removes the folder with whatever a test left in it.
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path memo = root / kEventFileName;
    fs::path temp = root / kTempFileName;

    QStringList entries() const { return Entries(root); }
};

// The encoder's result is dereferenced unchecked, so pass just lines that it accepts. Lines meant
// to fail in encoding go in through a LineChange instead, as in failuresLeaveMemoUntouched.
std::string Encoded(const QStringList &lines) { return *EncodeEventLines(StdLines(lines)); }

// Compares whole lines, so "B,2,2" does not touch "B,2,2,5". An empty replacement drops the line,
// and a replacement that begins with the target inserts after it. Target and replacement are
// captured by value, since the returned LineChange outlives the arguments. The second member,
// atEnd, stays empty; callers that need it set it afterwards.
LineChange Replacing(const std::string &target, const std::vector<std::string> &replacement) {
    return {[=](std::string_view line, std::vector<std::string> &out) {
                if (line == target)
                    out.insert(out.end(), replacement.begin(), replacement.end());
                else
                    out.emplace_back(line);
            },
            {}};
}

// Follows symlinks, as stat does. The mask cuts off the file type and keeps the permission, set-id
// and sticky bits, so the result compares directly with a value given to chmod. If stat fails, the
// zeroed struct gives 0.
unsigned ModeOf(const fs::path &path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Several tests rely on the positions here: "B,2,2" is looked up again as index 5, and "End
// [national]" is expected last. Its seven lines also set the expected number of callbacks in
// tempIniHoldsTheOldContentWhileTheChangeRuns. No line is empty, so an empty target matches
// nothing.
const QStringList kSmallFile{"шапка", "[national]", "'заметка", "A,1,1,7", "'ремарка", "B,2,2", "End [national]"};

} // namespace

// Qt Test calls the private slots one after another, and a slot with a partner ending in _data
// once for each of its rows. There are no members, so tests share just the state of the process;
// those that change the umask or set an alarm put it back before their first check can return.
class TestRewrite : public QObject {
    Q_OBJECT

private slots:
    // No change in the lines: the bytes come back the same, with LF after every
    // line of a file that has LF only, CR LF in any other.
    void identityKeepsEveryLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray defaults = QByteArray::fromStdString(*EncodeEventLines(DefaultEventLines()));
        QTest::newRow("default file") << defaults << defaults;
        QByteArray everyByte;
        // Gives one line of 254 bytes, among them the zero byte and 0x98, which has no character
        // in cp1251. A rewrite that lost or replaced such a byte in decoding and encoding would
        // show here.
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n') everyByte += char(b);
        everyByte += "\r\n";
        QTest::newRow("every byte but CR and LF") << everyByte << everyByte;
        QTest::newRow("LF line ends kept") << QByteArray("a\nb\n") << QByteArray("a\nb\n");
        QTest::newRow("LF without a last line end") << QByteArray("a\nb") << QByteArray("a\nb\n");
        // A lone CR counts as a line end too, so this file has two lines. It has no LF at all and
        // so falls under the CR LF rule.
        QTest::newRow("lone CR becomes CR LF") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
        QTest::newRow("LF among CR LF becomes CR LF") << QByteArray("a\r\nb\nc\n") << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("last line gets its line end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("empty lines kept") << QByteArray("\r\n \r\n\r\n") << QByteArray("\r\n \r\n\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }

    void identityKeepsEveryLine() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        Folder f;
        WriteBytes(f.memo, before.toStdString());
        // Collects the lines as the callback receives them, to compare them below with what the
        // reader makes of the same bytes. The writer and the reader must agree on where lines
        // begin and end, or a change could match a line that no reader sees.
        std::vector<std::string> given;
        const LineChange keep{[&given](std::string_view line, std::vector<std::string> &out) {
                                  given.emplace_back(line);
                                  out.emplace_back(line);
                              },
                              {}};
        // The rewrite returns an optional error, so an empty result means success here and in the
        // tests below.
        QVERIFY(!RewriteEventFile(f.memo, keep));
        QCOMPARE(QByteArray::fromStdString(ReadBytes(f.memo)), after);
        QCOMPARE(given, Strings(DecodeEventFile(DecodeCp1251(before.toStdString())).Lines()));
        QVERIFY(!RewriteEventFile(f.memo, LineChange{})); // no change at all: the same
        QCOMPARE(QByteArray::fromStdString(ReadBytes(f.memo)), after);
        QCOMPARE(f.entries(), QStringList{kEventFileName});
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void writersChanges_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("replacement");
        QTest::addColumn<QStringList>("atEnd");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("replace a line") << "A,1,1,7" << QStringList{"A,1,1,6"} << QStringList{}
                                        << QStringList{"шапка",    "[national]", "'заметка",      "A,1,1,6",
                                                       "'ремарка", "B,2,2",      "End [national]"};
        QTest::newRow("drop a line, comment after it kept")
            << "A,1,1,7" << QStringList{} << QStringList{}
            << QStringList{"шапка", "[national]", "'заметка", "'ремарка", "B,2,2", "End [national]"};
        QTest::newRow("insert after the header")
            << "[national]" << QStringList{"[national]", "Новое,3,3,1"} << QStringList{}
            << QStringList{"шапка", "[national]", "Новое,3,3,1", "'заметка", "A,1,1,7", "'ремарка", "B,2,2",
                           "End [national]"};
        // No line of kSmallFile is empty, so the target matches nothing and the lines pass
        // unchanged; the four new ones come from atEnd alone.
        QTest::newRow("add at the end") << "" << QStringList{} << QStringList{" ", "[week]", "Full", "End [week]"}
                                        << kSmallFile + QStringList{" ", "[week]", "Full", "End [week]"};
        QTest::newRow("every line that matches") << "'ремарка" << QStringList{"'другая"} << QStringList{}
                                                 << QStringList{"шапка",   "[national]", "'заметка",      "A,1,1,7",
                                                                "'другая", "B,2,2",      "End [national]"};
    }
    // clang-format on

    void writersChanges() {
        QFETCH(QString, target);
        QFETCH(QStringList, replacement);
        QFETCH(QStringList, atEnd);
        QFETCH(QStringList, expected);
        Folder f;
        WriteBytes(f.memo, Encoded(kSmallFile));
        LineChange change = Replacing(target.toStdString(), StdLines(replacement));
        const std::vector<std::string> tail = StdLines(atEnd);
        // Without a tail, atEnd stays an empty function, so the other rows also check that a
        // rewrite accepts a change that has no such callback.
        if (!tail.empty())
            change.atEnd = [tail](std::vector<std::string> &out) { out.insert(out.end(), tail.begin(), tail.end()); };
        QVERIFY(!RewriteEventFile(f.memo, change));
        QCOMPARE(Strings(ReadEventFile(f.memo).Lines()), StdLines(expected));
        // The comparison above goes through the reader; this one looks at the raw bytes, so a
        // fault that reader and writer share in decoding or line ends does not go unseen.
        QCOMPARE(ReadBytes(f.memo), Encoded(expected));
        QCOMPARE(f.entries(), QStringList{kEventFileName});
    }

    // A writer learns what became of the records it changed: their section,
    // old and new line; not of lines outside the sections, nor of a record
    // whose line another record of its section still holds.
    void fatesOfTheChangedRecords_data() {
        QTest::addColumn<QString>("target"); // its first line only is changed
        QTest::addColumn<QStringList>("replacement");
        QTest::addColumn<QStringList>("fates"); // "section: before -> after"
        QTest::newRow("replaced") << "B,2,2" << QStringList{"B,2,3"} << QStringList{"0: B,2,2 -> B,2,3"};
        QTest::newRow("removed") << "B,2,2" << QStringList{} << QStringList{"0: B,2,2 -> "};
        QTest::newRow("second section") << "C,3,3,1990,1" << QStringList{"C,3,3,1990,"}
                                        << QStringList{"1: C,3,3,1990,1 -> C,3,3,1990,"};
        // The header itself is kept and "D,4,4" had no earlier line, so there is no record whose
        // fate could be told: additions are not reported.
        QTest::newRow("a record added after a header")
            << "[national]" << QStringList{"[national]", "D,4,4"} << QStringList{};
        QTest::newRow("a remark") << "'ремарка" << QStringList{"'другая"} << QStringList{};
        // "A,1,1,7" stands twice in [national]. The first becomes "A,1,1,6", but the second still
        // holds the old line, so nothing is told.
        QTest::newRow("one of two equal records") << "A,1,1,7" << QStringList{"A,1,1,6"} << QStringList{};
        QTest::newRow("[once] record") << "E,5,5,2025,3" << QStringList{"E,5,5,2025,2"}
                                       << QStringList{"2: E,5,5,2025,3 -> E,5,5,2025,2"};
        QTest::newRow("[moving] record removed") << "F,Пасха,2" << QStringList{} << QStringList{"3: F,Пасха,2 -> "};
        QTest::newRow("a remark in [once]") << "'E,5,5,2025,3" << QStringList{"'другая"} << QStringList{};
    }
    void fatesOfTheChangedRecords() {
        QFETCH(QString, target);
        QFETCH(QStringList, replacement);
        QFETCH(QStringList, fates);
        // The sections with records are numbered 0 for [national], 1 for [personal], 2 for [once]
        // and 3 for [moving]. [week] lies between [personal] and [once] but takes no number. The
        // remark in [once] repeats the record below it apart from the leading quote, so a
        // comparison that ignored the quote would report the wrong line.
        const QStringList file{"шапка",      "[national]",     "A,1,1,7",    "'ремарка",      "A,1,1,7",
                               "B,2,2",      "End [national]", "[personal]", "C,3,3,1990,1",  "End [personal]",
                               "[week]",     "End [week]",     "[once]",     "'E,5,5,2025,3", "E,5,5,2025,3",
                               "End [once]", "[moving]",       "F,Пасха,2",  "End [moving]"};
        const std::vector<std::string> lines = StdLines(file), by = StdLines(replacement);
        Folder f;
        WriteBytes(f.memo, Encoded(file));
        bool done = false;
        // Changes the first match and passes on later equal lines. Replacing would change both
        // "A,1,1,7" lines, and the row with two equal records would then test something else.
        const LineChange once{[&](std::string_view line, std::vector<std::string> &out) {
                                  if (done || line != target.toStdString()) {
                                      out.emplace_back(line);
                                      return;
                                  }
                                  done = true;
                                  out.insert(out.end(), by.begin(), by.end());
                              },
                              {}};
        RecordFates got{{7, 7, 7}}; // filled afresh
        QVERIFY(!RewriteEventFile(f.memo, once, &got));
        QStringList told;
        for (const RecordFate &fate : got) {
            // A fate holds hashes, not text, so the line is found again by hashing each candidate,
            // first from the file and then from the replacement. A hash that fits none becomes
            // "?", which no expected row contains; a leftover of the entry put into got would show
            // up that way.
            const auto lineOf = [&](std::uint64_t hash) {
                for (const std::string &line : lines)
                    if (EventLineHash(line) == hash) return QString::fromStdString(line);
                for (const std::string &line : by)
                    if (EventLineHash(line) == hash) return QString::fromStdString(line);
                return QStringLiteral("?");
            };
            // A removed record has no after value, which leaves nothing behind the arrow: "0:
            // B,2,2 -> " with its trailing space, just as the rows spell it.
            told << QStringLiteral("%1: %2 -> %3")
                        .arg(fate.section)
                        .arg(lineOf(fate.before), fate.after ? lineOf(*fate.after) : QString());
        }
        QCOMPARE(told, fates);
    }

    void tempIniHoldsTheOldContentWhileTheChangeRuns() {
        Folder f;
        const std::string old = Encoded(kSmallFile);
        WriteBytes(f.memo, old);
        int checked = 0;
        LineChange change = Replacing("B,2,2", {"B,2,2,5"});
        // Copied out before each is assigned anew. The wrapper must call this copy; calling
        // change.each from inside itself would recurse without end.
        const auto replace = change.each;
        change.each = [&](std::string_view line, std::vector<std::string> &out) {
            // Adds 1 when both files hold the old bytes. A QCOMPARE in the callback would return
            // from the lambda alone and let the rewrite go on, so the outcomes are counted and
            // checked afterwards.
            checked += ReadBytes(f.temp) == old && ReadBytes(f.memo) == old;
            replace(line, out);
        };
        change.atEnd = [&](std::vector<std::string> &) { checked += ReadBytes(f.temp) == old; };
        QVERIFY(!RewriteEventFile(f.memo, change));
        // One for each of the seven lines and one for atEnd, so 8. A smaller number means that a
        // callback was skipped or saw other bytes.
        QCOMPARE(checked, kSmallFile.size() + 1);
        // symlink_status does not follow links, so even a dangling link left under this name would
        // be noticed.
        QVERIFY(!fs::exists(fs::symlink_status(f.temp)));
        QCOMPARE(f.entries(), QStringList{kEventFileName});
    }

    void symlinkedMemoReplacesItsTarget() {
        Folder f;
        fs::create_directory(f.root / "data");
        const fs::path real = f.root / "data" / "real.ini";
        WriteBytes(real, Encoded(kSmallFile));
        // The link is relative and leads into a subfolder. A rename onto memo.ini itself would put
        // a plain file in place of the link and leave the real file old; the checks below rule out
        // both, as well as temporary files left in either folder.
        fs::create_symlink("data/real.ini", f.memo);
        QVERIFY(!RewriteEventFile(f.memo, Replacing("B,2,2", {"B,2,2,5"})));
        QVERIFY(fs::is_symlink(f.memo));
        QCOMPARE(fs::read_symlink(f.memo), fs::path("data/real.ini"));
        QCOMPARE(Strings(ReadEventFile(real).Lines()).back(), std::string("End [national]"));
        QCOMPARE(Strings(ReadEventFile(real).Lines())[5], std::string("B,2,2,5"));
        QCOMPARE(f.entries(), (QStringList{"data", kEventFileName}));
        QCOMPARE(Entries(f.root / "data"), QStringList{"real.ini"});
    }

    void permissionsKept_data() {
        QTest::addColumn<uint>("mode");
        QTest::newRow("0640") << 0640u;
        QTest::newRow("0600") << 0600u;
        QTest::newRow("0664") << 0664u;
        QTest::newRow("0604") << 0604u;
    }

    void permissionsKept() {
        QFETCH(uint, mode);
        Folder f;
        WriteBytes(f.memo, Encoded(kSmallFile));
        ::chmod(f.memo.c_str(), mode);
        // This mask takes all group and other bits from newly created files: 0664 would come out
        // as 0600. The mode can therefore survive just if the rewrite sets it explicitly. The old
        // mask is restored before the first check, because a failing check returns from the
        // function and would leave the strict mask to the tests that follow.
        const mode_t mask = ::umask(077);
        const std::optional<FileError> error = RewriteEventFile(f.memo, Replacing("B,2,2", {"B,2,3"}));
        ::umask(mask);
        QVERIFY(!error);
        QCOMPARE(ModeOf(f.memo), mode);
        // Makes sure that the file was really rewritten; an untouched file would keep its mode
        // without proving anything.
        QVERIFY(ReadBytes(f.memo) != Encoded(kSmallFile));
    }

    void writeProtectedMemoStaysAsItIs() {
        Folder f;
        WriteBytes(f.memo, Encoded(kSmallFile));
        ::chmod(f.memo.c_str(), 0444);
        // Root is not held back by permission bits, hence the helper. Replacing a file by rename
        // needs write access to its folder, not to the file, so the refusal must come from regard
        // for memo.ini's own mode. The body returns the error as a number, with 0 for a rewrite
        // that went through.
        const int code = WithoutPrivileges(f.root, [&f] {
            const std::optional<FileError> error = RewriteEventFile(f.memo, Replacing("B,2,2", {"B,2,3"}));
            return error ? error->code : 0;
        });
        QCOMPARE(code, EACCES);
        QCOMPARE(ReadBytes(f.memo), Encoded(kSmallFile));
        QCOMPARE(f.entries(), QStringList{kEventFileName});
    }

    void staleTempIniIsReplacedNotWrittenThrough_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stale file") << "file";
        QTest::newRow("symlink to another file") << "symlink";
        QTest::newRow("dangling symlink") << "dangling";
        QTest::newRow("FIFO") << "fifo";
    }

    void staleTempIniIsReplacedNotWrittenThrough() {
        QFETCH(QString, kind);
        Folder f;
        WriteBytes(f.memo, Encoded(kSmallFile));
        // Written for every kind, so that the expected list of names is the same in each row,
        // though just the symlink row points at it.
        const fs::path victim = f.root / "victim.txt";
        WriteBytes(victim, "precious");
        if (kind == "file") WriteBytes(f.temp, "left over from a crash");
        if (kind == "symlink") fs::create_symlink("victim.txt", f.temp);
        if (kind == "dangling") fs::create_symlink("nowhere.txt", f.temp);
        if (kind == "fifo") ::mkfifo(f.temp.c_str(), 0600);
        ::alarm(10); // a FIFO opened for writing would block here
        // If this blocks, SIGALRM ends the program after ten seconds instead of letting the run
        // hang; alarm(0) calls it off once the rewrite has returned.
        const std::optional<FileError> error = RewriteEventFile(f.memo, Replacing("B,2,2", {"B,2,3"}));
        ::alarm(0);
        QVERIFY(!error);
        QCOMPARE(ReadBytes(victim), std::string("precious"));
        // Opening temp.ini through the dangling link with permission to create would have made
        // this file.
        QVERIFY(!fs::exists(f.root / "nowhere.txt"));
        QCOMPARE(f.entries(), (QStringList{kEventFileName, "victim.txt"}));
        QCOMPARE(Strings(ReadEventFile(f.memo).Lines())[5], std::string("B,2,3"));
    }

    // What cut rewrites left (new-content siblings, a stale temp.ini) goes at
    // the next start and the next rewrite; other files stay.
    void leftoversOfCutRewritesAreRemoved_data() {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at the next start") << true;
        QTest::newRow("at the next rewrite") << false;
    }

    void leftoversOfCutRewritesAreRemoved() {
        QFETCH(bool, atStart);
        Folder f;
        const std::string old = Encoded({"[week]", "First", "End [week]"});
        QVERIFY(WriteBytes(f.memo, old));
        // Far larger than the real content, so any of it that found its way into memo.ini would be
        // plain to see.
        const std::string big(200000, 'x');
        for (const char *name : {"memo.ini.tmp-Ab3dE9", "memo.ini.tmp-000000", "memo.ini.tmp-zzzzzz", "temp.ini"})
            QVERIFY(WriteBytes(f.root / name, big));
        // Not of the rewrite's making: kept.
        for (const char *name : {"memo.ini.tmp-short", "memo.ini.bak", "notes.txt"})
            QVERIFY(WriteBytes(f.root / name, "x"));
        // Both ways must clear the same names. A leftover has exactly six characters after "tmp-",
        // as in "Ab3dE9"; "short" has five and must stay. At the start the content is compared as
        // well, since clearing up must not alter an existing memo.ini.
        if (atStart) {
            QCOMPARE(EnsureEventFile(f.memo), EnsureResult::Existed);
            QCOMPARE(ReadBytes(f.memo), old);
        } else {
            QVERIFY(!RewriteEventFile(f.memo, LineChange{}));
        }
        QStringList entries = f.entries();
        entries.sort();
        QCOMPARE(entries, QStringList({"memo.ini", "memo.ini.bak", "memo.ini.tmp-short", "notes.txt"}));
    }

    // memo.ini as another user's symlink in a folder that everyone may
    // write (as /tmp): not followed for reading or writing. The folder's
    // owner's own link, and the user's own, are followed as ever.
    void untrustedLinkInSharedFolderIsNotFollowed_data() {
        QTest::addColumn<uid_t>("linkOwner");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link") << uid_t(65534) << false;
        QTest::newRow("the folder owner's link") << uid_t(0) << true;
    }

    void untrustedLinkInSharedFolderIsNotFollowed() {
        QFETCH(uid_t, linkOwner);
        QFETCH(bool, followed);
        // Giving the link to another uid takes root. The row with uid 0 also depends on it: the
        // folder is created by this process, so its owner is root.
        if (::geteuid() != 0) QSKIP("needs root to own a link as another user");
        Folder f;
        const fs::path shared = f.root / "shared";
        const fs::path target = f.root / "victim.ini";
        const std::string old = Encoded({"[week]", "First", "End [week]"});
        QVERIFY(WriteBytes(target, old));
        fs::create_directory(shared);
        // World-writable with the sticky bit, the mode usual for /tmp. The mode is set by chmod
        // because the umask would cut it down at creation.
        QCOMPARE(::chmod(shared.c_str(), 01777), 0);
        const fs::path memo = shared / kEventFileName;
        fs::create_symlink(target, memo);
        // lchown changes the owner of the link itself; chown would follow it and hand over the
        // target instead.
        QCOMPARE(::lchown(memo.c_str(), linkOwner, linkOwner), 0);

        const EventFile read = ReadEventFile(memo, LineText::Undecoded, KeepBytes::Yes);
        QCOMPARE(read.Status(), followed ? ReadStatus::Ok : ReadStatus::UntrustedLink);
        const std::optional<FileError> error = RewriteEventFile(memo, pc::WeekOptionChange(WeekOption::Full));
        QCOMPARE(bool(error), !followed);
        if (error) QCOMPARE(error->code, kUntrustedLink);
        // The change sets the week option from First to Full, so a followed link alters the
        // target's bytes and a refused one leaves them equal. In both cases the link itself must
        // still be there.
        QCOMPARE(ReadBytes(target) == old, !followed);
        QVERIFY(fs::is_symlink(memo));
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void failuresLeaveMemoUntouched_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("code");
        // The code is the errno of the step named by operation. The two encode rows expect 0,
        // because there the line itself is refused and no system call has failed.
        QTest::newRow("temp.ini is a folder") << "tempdir" << "create temp.ini" << EISDIR;
        QTest::newRow("a line cp1251 cannot hold") << "cjk" << "encode" << 0;
        QTest::newRow("a line with its own line end") << "newline" << "encode" << 0;
        QTest::newRow("memo.ini missing") << "missing" << "read memo.ini" << ENOENT;
        QTest::newRow("memo.ini is a folder") << "memodir" << "read memo.ini" << EISDIR;
        QTest::newRow("memo.ini a dangling symlink") << "dangling" << "read memo.ini" << ENOENT;
    }
    // clang-format on

    void failuresLeaveMemoUntouched() {
        QFETCH(QString, setup);
        QFETCH(QString, operation);
        QFETCH(int, code);
        Folder f;
        const std::string old = Encoded(kSmallFile);
        if (setup == "memodir")
            fs::create_directory(f.memo);
        else if (setup == "dangling")
            fs::create_symlink("nowhere.ini", f.memo);
        else if (setup != "missing")
            WriteBytes(f.memo, old);
        // A file inside keeps the folder from being removed by a plain remove, and its content is
        // checked at the end: a rewrite must not clear away a folder that happens to bear the
        // temporary name.
        if (setup == "tempdir") {
            fs::create_directory(f.temp);
            WriteBytes(f.temp / "inside", "x");
        }
        // Taken after the setup, as the starting names differ from row to row; the failed rewrite
        // must leave exactly these.
        const QStringList before = f.entries();
        // A character outside cp1251 for "cjk", and for "newline" a text that would become two
        // lines in the file. The other setups fail for a reason of their own and use a harmless
        // line.
        const std::string replacement = setup == "cjk"       ? "Праздник 春,1,1"
                                        : setup == "newline" ? "A\r\nEnd,1,1"
                                                             : "A,1,1,6";
        const std::optional<FileError> error = RewriteEventFile(f.memo, Replacing("A,1,1,7", {replacement}));
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->operation), operation);
        QCOMPARE(error->code, code);
        QCOMPARE(f.entries(), before);
        // Passes over the rows where memo.ini is missing, a folder or a dangling link, since they
        // have no old content to compare.
        if (fs::is_regular_file(f.memo)) QCOMPARE(ReadBytes(f.memo), old);
        if (setup == "tempdir") QCOMPARE(ReadBytes(f.temp / "inside"), std::string("x"));
    }

    void throwingChangeLeavesNoTemporaryFile() {
        Folder f;
        WriteBytes(f.memo, Encoded(kSmallFile));
        const LineChange change{[](std::string_view, std::vector<std::string> &) { throw std::runtime_error("no"); },
                                {}};
        // The exception must reach the caller with its type intact, and the files made up to that
        // point must be removed on the way out.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RewriteEventFile(f.memo, change));
        QCOMPARE(ReadBytes(f.memo), Encoded(kSmallFile));
        QCOMPARE(f.entries(), QStringList{kEventFileName});
    }

    // The new content does not fit: in a child limited to a file size between
    // the old and the new content, the write fails as on a full disk.
    void fullDiskLeavesMemoByteForByte() {
        Folder f;
        const std::string old = Encoded(kSmallFile);
        WriteBytes(f.memo, old);
        // Each line takes 22 bytes in cp1251 before its line end, so 2000 of them need over 44,000
        // bytes against a limit of 4096. The old content is under 100 bytes, so the copy in
        // temp.ini still fits and the failure falls on the new file.
        const std::vector<std::string> extra(2000, "Ещё одно событие,1,1,7");

        const ChildRun child = RunInChild([&]() -> std::string {
            // By default SIGXFSZ kills a process that writes past the limit; ignored, it lets the
            // write fail with EFBIG. The limit is set in a child because a lowered hard limit
            // cannot be raised again without privileges, and the rest of the tests would have to
            // live with it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            LineChange change;
            change.atEnd = [&extra](std::vector<std::string> &out) {
                out.insert(out.end(), extra.begin(), extra.end());
            };
            const std::optional<FileError> error = RewriteEventFile(f.memo, change);
            return error ? error->operation + "|" + std::to_string(error->code) : "ok";
        });
        QVERIFY(child.started);
        QVERIFY(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
        QCOMPARE(QString::fromStdString(child.report), QString("write new memo.ini|%1").arg(EFBIG));
        QCOMPARE(ReadBytes(f.memo), old);
        QCOMPARE(f.entries(), QStringList{kEventFileName});
    }

    // A child rewrites a large memo.ini back and forth between two contents
    // and is killed at random moments; each time memo.ini must be one of the
    // two, whole.
    void killedRewriteLeavesOldOrNewContent() {
        Folder f;
        // ",7" and ",15" swap places, turning A into B and B into A.
        const LineChange toggle{[](std::string_view line, std::vector<std::string> &out) {
                                    // Two rewrites cancel each other out, so however many a child
                                    // completes, a whole file is either A or B. The section lines
                                    // end in neither suffix and pass through.
                                    if (line.ends_with(",7"))
                                        out.push_back(std::string(line.substr(0, line.size() - 2)) + ",15");
                                    else if (line.ends_with(",15"))
                                        out.push_back(std::string(line.substr(0, line.size() - 3)) + ",7");
                                    else
                                        out.emplace_back(line);
                                },
                                {}};
        // 30,000 events, about 1.4 MB; fewer where the build is too slow for
        // hundreds of kills in the time (unoptimised sanitizer builds).
        int events = 30000;
        std::string a, b;
        qint64 rewriteUs = 0;
        for (;;) {
            QStringList lines{"[national]"};
            for (int i = 0; i < events; ++i)
                lines << QString("Событие номер %1 из большого файла,%2,%3,7").arg(i).arg(i % 28 + 1).arg(i % 12 + 1);
            lines << QStringList{"End [national]", " ",     "[personal]", "End [personal]", " ",
                                 "[week]",         "First", "End [week]"};
            a = Encoded(lines);
            // The pattern is bound to the end of the line, so a day or month of 7 keeps its value,
            // just as toggle leaves it alone.
            lines.replaceInStrings(QRegularExpression(",7$"), ",15");
            b = Encoded(lines);
            WriteBytes(f.memo, a);
            QVERIFY(!RewriteEventFile(f.memo, toggle));
            QCOMPARE(ReadBytes(f.memo), b);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 3; ++i) QVERIFY(!RewriteEventFile(f.memo, toggle));
            // The time covers three rewrites in nanoseconds, so dividing by 3000 gives
            // microseconds for one. Three is also the odd number that leads from B back to A, the
            // content the kill loop starts from. At least 1000 is kept, so that the range of
            // random delays never shrinks to nothing.
            rewriteUs = std::max<qint64>(timer.nsecsElapsed() / 3000, 1000);
            QCOMPARE(ReadBytes(f.memo), a);
            if (rewriteUs <= 50000 || events <= 3000) break;
            // Scales towards 30 ms for one rewrite: 30,000 events at 120,000 us become 7500, and
            // the loop builds and measures again. The product is computed in int and reaches
            // 900,000,000 at the start; a starting count above 71,582 would overflow it.
            events = std::max(3000, int(events * 30000 / rewriteUs));
        }

        QElapsedTimer timer;
        QRandomGenerator random(QRandomGenerator::global()->generate());
        int kills = 0, sawA = 0, sawB = 0, changed = 0, sawTemp = 0, sawSibling = 0, sawNeither = 0;
        std::string previous = a;
        timer.start();
        while (kills < 400 && timer.elapsed() < 25000) {
            // Each child begins with the content that the last kill left and is killed after a
            // random delay below twice the time of one rewrite, so the kill may fall in the first
            // rewrite or a later one.
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            // The child rewrites until it is killed and leaves the loop just on an error. _exit
            // skips destructors and exit handlers; a normal return would run the parent's test
            // code a second time and delete the shared folder.
            if (pid == 0) {
                for (;;)
                    if (RewriteEventFile(f.memo, toggle)) ::_exit(1);
            }
            ::usleep(useconds_t(random.bounded(2 * rewriteUs)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            // Also reached after waitpid, so the child is gone and nobody writes while memo.ini is
            // read below. A child that met an error has exited with 1 instead of dying by the
            // signal, and fails the test here.
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the rewriting child failed");
            ++kills;

            const std::string now = ReadBytes(f.memo);
            if (now != a && now != b)
                QFAIL(qPrintable(
                    QString("after kill %1 memo.ini holds %2 bytes, neither A nor B").arg(kills).arg(now.size())));
            (now == a ? sawA : sawB)++;
            // Compared with the round before, not with A. An even number of finished rewrites
            // gives the same content again, so this counts fewer rounds than really replaced the
            // file.
            changed += now != previous;
            previous = now;

            // What the kill left behind tells where it landed; cleared so
            // that the next round shows only its own.
            const Leftovers left = ClearLeftovers(f.root);
            // The two kinds are counted separately, so one kill can add to both, whereas sawA and
            // sawB together make up the number of kills.
            sawTemp += left.temp;
            sawSibling += left.sibling;
            sawNeither += !left.temp && !left.sibling;
        }
        qInfo("%d kills in %lld ms, %d events (%zu bytes, one rewrite about %lld us): memo.ini A %d, B %d, "
              "changed since the last kill %d; left behind: temp.ini %d, new-content sibling %d, neither %d",
              kills, timer.elapsed(), events, a.size(), rewriteUs, sawA, sawB, changed, sawTemp, sawSibling,
              sawNeither);
        // 400 is the aim; a loaded machine or a sanitizer build may only reach fewer.
        QVERIFY(kills >= 200);
        // The kills landed at different stages: during the copy and the
        // change, while the new content was written, and after a rename.
        QVERIFY(sawTemp > 0);
        // Zero in one of these counts would mean that no kill was seen in that stage, and the test
        // would pass without having tried it.
        QVERIFY(sawSibling > 0);
        QVERIFY(changed > 0);
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRewrite)
#include "test_rewrite.moc"
