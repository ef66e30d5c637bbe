/*
 * Checks the path of the event file from creation on disk, through reading, decoding and splitting
 * into lines, to the week option and the colours of the day cells. A function ending in _data
 * fills the table whose rows the function of the same name fetches one at a time. Tests of the
 * disk work in a temporary folder of their own, while those of the rules pass lines straight to
 * SectionWalk, ReadWeekOption or HighlightEvents. The colour tests lay out a base grid, colour a
 * copy and compare the copy with the base, so that a stray colour fails as much as a lacking one.
 */
#include "calendar/calendar.h"
#include "events/cp1251.h"
#include "events/store/event_file.h"
#include "events/highlight_events.h"
#include "events/store/file_highlighter.h"
#include "events/section_walk.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pc;
using pc::test::Entries;
using pc::test::QtLines;
using pc::test::ReadBytes;
using pc::test::StdLines;
using pc::test::Strings;
using pc::test::Views;
using pc::test::WithoutPrivileges;
using pc::test::WriteBytes;
namespace fs = std::filesystem;

// Test tables carry their cells in QVariant, which needs these types declared. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(pc::EnsureResult)
Q_DECLARE_METATYPE(pc::ReadStatus)
Q_DECLARE_METATYPE(pc::WalkEnd)
Q_DECLARE_METATYPE(std::optional<pc::WeekOption>)

namespace {

// What a walk handed over, one "N:" or "P:" and the five fields per record.
QStringList Walked(const std::vector<std::string> &lines, WalkEnd &end) {
    QStringList seen;
    // The step returns true for every record, so a walk made here is never cut short by its
    // caller. The end comes back through the parameter: a caller has to run Walked before it looks
    // at it.
    end = SectionWalk(LineViews(lines), [&seen](const EventRecord &r, bool personal) {
        // Empty fields still leave their bars, so a value in the wrong field shows: "A,1,1,7" in a
        // national section gives "N:A|1|1||7", with no year and a lead of 7.
        seen << QString::fromStdString((personal ? "P:" : "N:") + r.Name + "|" + r.Day + "|" + r.Month + "|" + r.Year +
                                       "|" + r.Lead);
        return true;
    });
    return seen;
}

// The grid as it is before any event is applied. Tests compare with such a grid rather than with
// one fixed colour, since the layout decides what an uncoloured cell looks like.
YearGrid LaidOut(int year) {
    YearGrid grid;
    FillNameTables(grid);
    LayOutYear(grid, year);
    return grid;
}

// Finds a day by the text of its cell, because the place of the 1st within a month's block shifts
// from year to year. Returns -1 when the month has no such day, so a caller that indexes with the
// result unchecked must ask for a day that exists.
int CellOf(const YearGrid &grid, int month, int day) {
    // Months count from 1: the block of March runs from 2 * kCellsPerMonth up to, but not
    // including, 3 * kCellsPerMonth.
    for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k)
        if (grid.days[k].text == std::to_string(day)) return k;
    return -1;
}

// What can stand at the path of the event file. The tests of creating and of reading share these
// kinds, and a new one needs its case in Prepare as well as a row in both tables.
enum class Entry { Nothing, OtherFile, UnreadableFile, Folder, DanglingLink, LinkToFile, LinkLoop, Fifo, NoFolder };

// Puts the entry under test at dir/memo.ini (or makes its folder vanish).
fs::path Prepare(const QTemporaryDir &dir, Entry entry) {
    const fs::path root = dir.path().toStdString();
    const fs::path memo = root / kEventFileName;
    switch (entry) {
    case Entry::Nothing: break;
    case Entry::OtherFile: WriteBytes(memo, "mine\r\n"); break;
    case Entry::UnreadableFile:
        // Mode 0 keeps out an ordinary user but not root, which is why the tests run this one
        // entry through WithoutPrivileges.
        WriteBytes(memo, "secret\r\n");
        ::chmod(memo.c_str(), 0);
        break;
    case Entry::Folder: fs::create_directory(memo); break;
    // The link exists but its target does not, so a check that follows links and one that does not
    // give different answers.
    case Entry::DanglingLink: fs::create_symlink("nowhere.ini", memo); break;
    case Entry::LinkToFile:
        // A relative link target is resolved from the folder of the link, so real.ini has to lie
        // beside memo.ini.
        WriteBytes(root / "real.ini", "mine\r\n");
        fs::create_symlink("real.ini", memo);
        break;
    // The link names itself, so following it fails with an error of its own kind, not with "no
    // such file".
    case Entry::LinkLoop: fs::create_symlink(kEventFileName, memo); break;
    case Entry::Fifo: ::mkfifo(memo.c_str(), 0600); break;
    // The folder "gone" is never made, while the temporary folder above it stays and can still be
    // listed afterwards.
    case Entry::NoFolder: return root / "gone" / kEventFileName;
    }
    return memo;
}

} // namespace

// Has to follow the unnamed namespace: the type must be declared by now, and the macro needs
// global scope.
Q_DECLARE_METATYPE(Entry)

class TestEventFile : public QObject {
    Q_OBJECT

private slots:
    // Checks the default content three times over: as raw bytes, as the lines it is made from, and
    // as the readers see it once it is back from the disk.
    void defaultContentIsWrittenAsCp1251WithCrLf() {
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        QCOMPARE(EnsureEventFile(memo), EnsureResult::Created);
        const std::string bytes = ReadBytes(memo);

        // No byte-order mark; "Внимание" in Windows-1251.
        QVERIFY(bytes.starts_with("!!! \xC2\xED\xE8\xEC\xE0\xED\xE8\xE5!"));
        QVERIFY(bytes.ends_with("End [week]\r\n"));
        // With 27 of each character and, by the loop below, an LF right after every CR, no LF can
        // be left over to stand alone: all 27 lines end in CR LF.
        QCOMPARE(std::count(bytes.begin(), bytes.end(), '\n'), std::ptrdiff_t(27));
        QCOMPARE(std::count(bytes.begin(), bytes.end(), '\r'), std::ptrdiff_t(27));
        QVERIFY(bytes.find("\r\n") != std::string::npos);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\r') QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n', "lone CR");

        const QStringList lines = QtLines(DefaultEventLines());
        QCOMPARE(lines.size(), 27);
        QCOMPARE(lines[0].size(), 101);
        QCOMPARE(lines[0].count(QChar('"')), 4);
        // The separating line holds one blank; it is not empty.
        QCOMPARE(lines[6], QString(" "));
        QCOMPARE(lines[21], QString("День рождения бабушки,23,8,1941,15"));
        QCOMPARE(lines[26], QString("End [week]"));
        // The walk skips a line that begins with an apostrophe, so a default record written that
        // way would never be seen.
        for (const QString &line : lines) QVERIFY2(!line.startsWith('\''), qPrintable(line));

        const EventFile content = ReadEventFile(memo);
        QCOMPARE(content.Status(), ReadStatus::Ok);
        QCOMPARE(Strings(content.Lines()), DefaultEventLines());
        QCOMPARE(ReadWeekOption(content.Lines()), std::optional<WeekOption>(WeekOption::First));
        WalkEnd end{};
        const QStringList seen = Walked(Strings(content.Lines()), end);
        QCOMPARE(end, WalkEnd::Complete);
        // Ten holidays and one birthday. The header, the free text, the separators and the end
        // markers must not be counted as records.
        QCOMPARE(seen.size(), 11);
        QCOMPARE(seen.first(), QString("N:Новый Год|1|1||7"));
        QCOMPARE(seen[1], QString("N:Похмелье после Нового Года|2|1||"));
        QCOMPARE(seen[5], QString("N:Отходняк после Дня солидарности трудящихся|2|5||"));
        QCOMPARE(seen.last(), QString("P:День рождения бабушки|23|8|1941|15"));
        // Nothing but the file itself may remain, so a temporary left behind by the writing would
        // fail here.
        QCOMPARE(Entries(dir.path().toStdString()), QStringList{kEventFileName});
    }

    // Existed needs a regular file that can be read, be it directly or through a link. Whatever
    // else occupies the name gives Failed, and Created is left for a free name in an existing
    // folder.
    void ensureNeverReplacesAnEntry_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<EnsureResult>("result");
        QTest::newRow("nothing there") << Entry::Nothing << EnsureResult::Created;
        QTest::newRow("a file") << Entry::OtherFile << EnsureResult::Existed;
        QTest::newRow("a symlink to a file") << Entry::LinkToFile << EnsureResult::Existed;
        QTest::newRow("a folder") << Entry::Folder << EnsureResult::Failed;
        // The name is taken although the target is missing. Creating the file through the link
        // would make nowhere.ini, which the comparison of folder listings would show.
        QTest::newRow("a dangling symlink") << Entry::DanglingLink << EnsureResult::Failed;
        QTest::newRow("a symlink loop") << Entry::LinkLoop << EnsureResult::Failed;
        QTest::newRow("a FIFO") << Entry::Fifo << EnsureResult::Failed;
        QTest::newRow("no folder") << Entry::NoFolder << EnsureResult::Failed;
        QTest::newRow("an unreadable file") << Entry::UnreadableFile << EnsureResult::Failed;
    }

    void ensureNeverReplacesAnEntry() {
        QFETCH(Entry, entry);
        QFETCH(EnsureResult, result);
        QTemporaryDir dir;
        const fs::path memo = Prepare(dir, entry);
        // Taken before the call, to be compared afterwards. In the row without a folder this lists
        // the parent, so it also shows that the missing folder was not created.
        const QStringList before = Entries(dir.path().toStdString());
        std::string oldBytes;
        // Old bytes are taken just for the two entries that can be read at once; opening the FIFO
        // here would block before the alarm is set. An empty string later means there is nothing
        // to compare.
        if (entry == Entry::OtherFile || entry == Entry::LinkToFile) oldBytes = ReadBytes(memo);

        ::alarm(10); // a FIFO opened for reading would block here
        // The result travels as an int because one row gets it back through WithoutPrivileges; it
        // is cast to EnsureResult again below.
        const auto ensure = [&memo] { return int(EnsureEventFile(memo)); };
        const int ensured =
            entry == Entry::UnreadableFile ? WithoutPrivileges(dir.path().toStdString(), ensure) : ensure();
        ::alarm(0);
        QCOMPARE(EnsureResult(ensured), result);

        if (result == EnsureResult::Created) {
            QCOMPARE(ReadBytes(memo), *EncodeEventLines(DefaultEventLines()));
            QCOMPARE(Entries(dir.path().toStdString()), QStringList{kEventFileName});
        } else {
            QCOMPARE(Entries(dir.path().toStdString()), before); // no temporary left, nothing created
        }
        if (!oldBytes.empty()) QCOMPARE(ReadBytes(memo), oldBytes);
        if (entry == Entry::Folder) QVERIFY(fs::is_directory(memo));
        // is_symlink looks at the link itself and exists follows it. Together they show that the
        // link is still there and that its target was not created.
        if (entry == Entry::DanglingLink) QVERIFY(fs::is_symlink(memo) && !fs::exists(memo));
        // The mode must be restored before the bytes can be compared, or an ordinary user could
        // not read them.
        if (entry == Entry::UnreadableFile) {
            ::chmod(memo.c_str(), 0600);
            QCOMPARE(ReadBytes(memo), std::string("secret\r\n"));
        }
    }

    // Once a file is there its content plays no part: text that is nothing like the default counts
    // as existing and stays byte for byte.
    void ensureLeavesTheDefaultFileAsItIs() {
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        QCOMPARE(EnsureEventFile(memo), EnsureResult::Created);
        WriteBytes(memo, "changed\r\n");
        QCOMPARE(EnsureEventFile(memo), EnsureResult::Existed);
        QCOMPARE(ReadBytes(memo), std::string("changed\r\n"));
    }

    // The status follows links. A dangling one counts as Missing, like a free name, while a loop
    // is Unreadable. A folder and a FIFO can be found but are not regular files, hence NotAFile.
    void readReportsWhatStandsThere_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<ReadStatus>("status");
        QTest::newRow("a file") << Entry::OtherFile << ReadStatus::Ok;
        QTest::newRow("a symlink to a file") << Entry::LinkToFile << ReadStatus::Ok;
        QTest::newRow("nothing there") << Entry::Nothing << ReadStatus::Missing;
        QTest::newRow("a dangling symlink") << Entry::DanglingLink << ReadStatus::Missing;
        QTest::newRow("a folder") << Entry::Folder << ReadStatus::NotAFile;
        QTest::newRow("a FIFO") << Entry::Fifo << ReadStatus::NotAFile;
        QTest::newRow("a symlink loop") << Entry::LinkLoop << ReadStatus::Unreadable;
        QTest::newRow("an unreadable file") << Entry::UnreadableFile << ReadStatus::Unreadable;
    }

    void readReportsWhatStandsThere() {
        QFETCH(Entry, entry);
        QFETCH(ReadStatus, status);
        QTemporaryDir dir;
        const fs::path memo = Prepare(dir, entry);
        QElapsedTimer timer;
        timer.start();
        ::alarm(10); // a FIFO opened for reading would block here
        // The entries that read Ok hold "mine" and one line end, so one line is expected. With any
        // other status the list of lines must be empty.
        const std::vector<std::string> expected =
            status == ReadStatus::Ok ? std::vector<std::string>{"mine"} : std::vector<std::string>{};
        // Status, FileExists and lines packed into one small number.
        const auto read = [&] {
            // The factor 4 keeps the two low bits free. A status numbered 3, with FileExists false
            // and the lines as expected, packs to 3 * 4 + 0 + 1 = 13; unpacked, 13 / 4 is 3, 13 &
            // 2 is 0 and 13 & 1 is 1.
            const EventFile content = ReadEventFile(memo);
            return int(content.Status()) * 4 + FileExists(memo) * 2 + (Strings(content.Lines()) == expected);
        };
        const int outcome = entry == Entry::UnreadableFile ? WithoutPrivileges(dir.path().toStdString(), read) : read();
        ::alarm(0);
        // The alarm ends a read that hangs; this bound also fails one that waits for a while and
        // then gives up.
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(ReadStatus(outcome / 4), status);
        // FileExists has to agree with reading: it is false for a folder, a FIFO and an unreadable
        // file too, not just for a free name.
        QCOMPARE(bool(outcome & 2), status == ReadStatus::Ok);
        QVERIFY(outcome & 1);
    }

    void refusesAFileTooLargeToRead() {
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        WriteBytes(memo, "");
        fs::resize_file(memo, kMaxEventFileBytes + 1); // sparse: nothing is really written
        QCOMPARE(ReadEventFile(memo).Status(), ReadStatus::TooLarge);
        // The bound itself is still allowed. The file is now nothing but zero bytes without a line
        // end, so it counts as one line and the bound on lines cannot interfere.
        fs::resize_file(memo, kMaxEventFileBytes);
        QCOMPARE(ReadEventFile(memo).Status(), ReadStatus::Ok);
    }

    void readDecodesCp1251() {
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        // The last line has no line end and must still be read. In these literals a blank or comma
        // ends each group of hex escapes; a hex digit straight after one would be taken into it.
        WriteBytes(memo, "[national]\r\n\xCD\xEE\xE2\xFB\xE9 \xC3\xEE\xE4,1,1,7\r\nEnd [national]");
        const EventFile content = ReadEventFile(memo);
        QCOMPARE(content.Status(), ReadStatus::Ok);
        QCOMPARE(Strings(content.Lines()),
                 (std::vector<std::string>{"[national]", "Новый Год,1,1,7", "End [national]"}));
    }

    // CR LF, a lone LF and a lone CR each end one line. Text after the last line end is a line
    // too, but a line end at the very end of the text adds no empty line after it.
    void splitLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty text") << QByteArray("") << QStringList{};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        // The literal is UTF-8, and this row expects it back unchanged from the decoding call as
        // well as from the undecoded one.
        QTest::newRow("one line without end") << QByteArray("только") << QStringList{"только"};
        // Just the order CR LF forms a pair. Here LF ends "a", CR then ends an empty line, and "b"
        // is the third.
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\n \r\n") << QStringList{"", "", " "};
        QTest::newRow("CR at the very end") << QByteArray("a\r") << QStringList{"a"};
    }

    void splitLines() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        // The same lines decoded or not, whatever the line ends.
        QCOMPARE(QtLines(DecodeEventFile(text.toStdString()).Lines()), lines);
        QCOMPARE(QtLines(DecodeEventFile(text.toStdString(), LineText::Undecoded).Lines()), lines);
    }

    // The line bound holds to the line, wherever the line ends fall among
    // the blocks the count takes the bytes in.
    void lineBound_data() {
        // The units differ in length, so that on repetition their line ends drift through every
        // position of a block.
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("lone CR") << QByteArray("x\r");
        // Repeated, this makes pairs across the units: LF CR LF CR is a lone LF, one CR LF and a
        // CR, which is three line ends and not four.
        QTest::newRow("LF CR") << QByteArray("\n\r");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n");
        QTest::newRow("mixed") << QByteArray("ab\r\ncd\ne\r");
        // With eight bytes to a word, CR is the last byte of the first word and LF the first of
        // the next. The unit is nine bytes long, so the pair moves on by one place with each
        // repetition.
        QTest::newRow("CR LF across words") << QByteArray("1234567\r\n");
        // The first eight bytes hold no line end at all, so a word that adds nothing to the count
        // is covered as well.
        QTest::newRow("no end in a word") << QByteArray("123456789\n");
    }

    void lineBound() {
        QFETCH(QByteArray, unit);
        // The unit repeated up to the first byte that makes one line more
        // than the bound, the lines counted as the reader splits them.
        std::string text;
        // Here ends counts the line ends so far, lines adds a last line that is still open, and
        // linesBefore is the count without the newest byte. For "x", CR, "x" the value of lines
        // goes 1, 1, 2.
        std::size_t ends = 0;
        std::size_t lines = 0;
        std::size_t linesBefore = 0;
        while (lines <= kMaxEventFileLines) {
            for (const char c : unit) {
                linesBefore = lines;
                // Has to be worked out before the byte is appended, while text.back() is still the
                // byte before it. An LF after a CR completes a line end that the CR has already
                // counted.
                const bool crLf = c == '\n' && !text.empty() && text.back() == '\r';
                if ((c == '\n' || c == '\r') && !crLf) ++ends;
                text += c;
                lines = ends + (c == '\n' || c == '\r' ? 0 : 1);
                // Stops in the middle of a unit, so that the last byte is exactly the one that
                // goes over the bound. The outer condition then ends as well.
                if (lines > kMaxEventFileLines) break;
            }
        }
        QCOMPARE(DecodeEventFile(text, LineText::Undecoded).Status(), ReadStatus::TooManyLines);
        // One byte adds at most one line, so without it the text is back at the bound, and that
        // many lines must be accepted.
        text.pop_back();
        const EventFile within = DecodeEventFile(text, LineText::Undecoded);
        QCOMPARE(within.Status(), ReadStatus::Ok);
        QCOMPARE(within.Lines().size(), linesBefore);
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void sectionWalk_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<WalkEnd>("end");
        QTest::addColumn<QStringList>("seen");

        // The fourth field means different things: in a national record it is the lead, in a
        // personal one the year, with the lead fifth.
        QTest::newRow("two sections") << QStringList{"шапка", "[national]", "A,1,1,7", "End [national]", " ",
                                                     "[personal]", "B,2,2,1990,3", "End [personal]"}
                                      << WalkEnd::Complete << QStringList{"N:A|1|1||7", "P:B|2|2|1990|3"};
        QTest::newRow("comment lines skipped")
            << QStringList{"[national]", "'A,1,1,7", "B,2,2", "'", "End [national]", "[personal]", "'C,3,3,2000",
                           "End [personal]"}
            << WalkEnd::Complete << QStringList{"N:B|2|2||"};
        // Any line beginning with "End" closes the section, so "B,3,3" falls between sections. The
        // real marker after it must not count as the second end, or the walk would finish before
        // reaching C.
        QTest::newRow("a name beginning with End ends its section")
            << QStringList{"[national]", "A,1,1", "Endless,2,2", "B,3,3", "End [national]", "[personal]", "C,4,4,2000",
                           "End [personal]"}
            << WalkEnd::Complete << QStringList{"N:A|1|1||", "P:C|4|4|2000|"};
        QTest::newRow("bare End ends a section")
            << QStringList{"[national]", "A,1,1", "End", "[personal]", "End"} << WalkEnd::Complete
            << QStringList{"N:A|1|1||"};
        // Letter case matters, so neither line ends the section: both become records with a name
        // and four empty fields.
        QTest::newRow("end marker compared case-sensitively")
            << QStringList{"[national]", "end [national]", "END", "End [national]", "[personal]", "End [personal]"}
            << WalkEnd::Complete << QStringList{"N:end [national]||||", "N:END||||"};
        // "[Personal]" does open a section but leaves the flag on national. B is therefore read by
        // the national layout: 1990 lands in the lead, and the fifth field is dropped.
        QTest::newRow("header in other letter case sets no flag")
            << QStringList{"[national]", "A,1,1,7", "End [national]", "[Personal]", "B,2,2,1990,3", "End [personal]"}
            << WalkEnd::Complete << QStringList{"N:A|1|1||7", "N:B|2|2||1990"};
        // The flag outlives its section: after [personal], a header with an unknown name goes on
        // giving personal records.
        QTest::newRow("any bracket line begins a section")
            << QStringList{"[personal]", "A,1,1,1990", "End", "[что угодно]", "B,2,2,1990", "End"} << WalkEnd::Complete
            << QStringList{"P:A|1|1|1990|", "P:B|2|2|1990|"};
        QTest::newRow("free text between sections is not a record")
            << QStringList{"[national]", "End [national]", "текст,1,1", "", "[personal]", "End [personal]"}
            << WalkEnd::Complete << QStringList{};
        // Such a record has an empty month, which is what makes the colouring stop at it.
        QTest::newRow("blank line inside a section is a record")
            << QStringList{"[national]", " ", "", "End [national]", "[personal]", "End [personal]"}
            << WalkEnd::Complete << QStringList{"N: ||||", "N:||||"};
        // The walk is over at its second end marker, even if another [national] follows.
        QTest::newRow("lines after the second end marker are not read")
            << QStringList{"[national]", "End [national]", "[personal]", "End [personal]", "[week]", "First",
                           "[national]", "X,1,1", "End [national]"}
            << WalkEnd::Complete << QStringList{};
        // FileEnded does not take records back: those already handed over were seen by the step.
        QTest::newRow("no end markers") << QStringList{"[national]", "A,1,1,7", "B,2,2,7"} << WalkEnd::FileEnded
                                        << QStringList{"N:A|1|1||7", "N:B|2|2||7"};
        QTest::newRow("second section never ends")
            << QStringList{"[national]", "A,1,1", "End [national]", "[personal]", "B,2,2,1990"} << WalkEnd::FileEnded
            << QStringList{"N:A|1|1||", "P:B|2|2|1990|"};
        QTest::newRow("only one section") << QStringList{"[national]", "A,1,1", "End [national]", " "}
                                          << WalkEnd::FileEnded << QStringList{"N:A|1|1||"};
        QTest::newRow("no header") << QStringList{"A,1,1", "End"} << WalkEnd::FileEnded << QStringList{};
        QTest::newRow("empty file") << QStringList{} << WalkEnd::FileEnded << QStringList{};
        QTest::newRow("header as the last line") << QStringList{"[national]"} << WalkEnd::FileEnded << QStringList{};

        // 100,000 letters of two bytes each in UTF-8, so the line is 200,000 bytes long before its
        // first comma.
        const QString longName(100000, QChar(0x042F));
        QTest::newRow("a 100,000-character line")
            << QStringList{"[national]", longName + ",1,1,7", "End [national]", "[personal]", "End [personal]"}
            << WalkEnd::Complete << QStringList{"N:" + longName + "|1|1||7"};
    }
    // clang-format on

    void sectionWalk() {
        QFETCH(QStringList, lines);
        QFETCH(WalkEnd, end);
        QFETCH(QStringList, seen);
        WalkEnd actual{};
        // This comparison must come first, since the call inside it is what fills in actual.
        QCOMPARE(Walked(StdLines(lines), actual), seen);
        QCOMPARE(actual, end);
    }

    void sectionWalkStopsWhenTheStepSaysSo() {
        int calls = 0;
        // The step answers true, true, false, so the third record is the last one handed over; a
        // further call would leave calls at 4. The temporary lines live until the whole expression
        // ends, which is as long as the walk needs them.
        const WalkEnd end =
            SectionWalk(LineViews(DefaultEventLines()), [&calls](const EventRecord &, bool) { return ++calls < 3; });
        QCOMPARE(end, WalkEnd::Stopped);
        QCOMPARE(calls, 3);
    }

    // Arbitrary bytes, brackets and markers included: the readers must end
    // without reading out of range (the sanitizer build watches).
    void readersSurviveBinaryJunk() {
        std::string bytes;
        // The fixed start gives the same bytes on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps by definition.
        std::uint32_t state = 12345;
        for (int i = 0; i < 200000; ++i) {
            state = state * 1103515245u + 12345u;
            const char pick = static_cast<char>(state >> 23);
            static constexpr const char *kTokens[] = {"[", "End", "'", ",", "\r\n", "\n", "[week]", "F", "[national]"};
            // About one step in sixteen adds a whole token, since headers and end markers would
            // hardly ever arise from single random bytes.
            if ((state >> 8) % 16 == 0)
                bytes += kTokens[(state >> 12) % 9];
            else
                bytes += pick;
        }
        const EventFile file = DecodeEventFile(bytes);
        // This refers into file, which has to stay alive for as long as the lines are used.
        const std::vector<std::string_view> &lines = file.Lines();
        QVERIFY(lines.size() > 1000);
        std::size_t records = 0;
        // The comma expression counts the record and then yields true. The step thus never stops
        // the walk, and Stopped is ruled out below.
        const WalkEnd end = SectionWalk(lines, [&records](const EventRecord &, bool) { return ++records, true; });
        QVERIFY(records < lines.size());
        QVERIFY(end == WalkEnd::Complete || end == WalkEnd::FileEnded);
        (void)ReadWeekOption(lines);
        YearGrid grid = LaidOut(2024);
        (void)HighlightEvents(grid, lines);
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void readWeekOption_data() {
        // After a line that is exactly [week], the first line beginning with a capital F decides.
        // If it is neither First nor Full to the letter, there is no option.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<WeekOption>>("option");
        const QStringList head{"[national]", "End [national]", "[personal]", "End [personal]", " "};
        QTest::newRow("First") << head + QStringList{"[week]", "First", "End [week]"}
                               << std::optional<WeekOption>(WeekOption::First);
        QTest::newRow("Full") << head + QStringList{"[week]", "Full", "End [week]"}
                              << std::optional<WeekOption>(WeekOption::Full);
        // The comment, the lower-case word and the Cyrillic line do not begin with a capital F, so
        // they are passed over.
        QTest::newRow("lines before the option line")
            << head + QStringList{"[week]", "'комментарий", "first", "Недели", "Full", "End [week]"}
            << std::optional<WeekOption>(WeekOption::Full);
        // "Fxyz" is the line that decides, and it is no known option; the valid line after it is
        // not considered.
        QTest::newRow("only the first F line counts")
            << QStringList{"[week]", "Fxyz", "First", "End [week]"} << std::optional<WeekOption>();
        QTest::newRow("First with a trailing blank") << QStringList{"[week]", "First ", "End [week]"}
                                                     << std::optional<WeekOption>();
        QTest::newRow("F before the section is not the option")
            << QStringList{"Full", "[week]", "First", "End [week]"} << std::optional<WeekOption>(WeekOption::First);
        QTest::newRow("header must match exactly") << QStringList{"[Week]", "Full", "[week] ", "Full"}
                                                   << std::optional<WeekOption>();
        QTest::newRow("missing [week]") << head << std::optional<WeekOption>();
        QTest::newRow("no option line") << head + QStringList{"[week]", "End [week]"} << std::optional<WeekOption>();
        // The end marker closes the search. Otherwise an event whose name begins with F, such as
        // this one, could be taken for the option line.
        QTest::newRow("not past the end of [week]")
            << head + QStringList{"[week]", "End [week]", "[once]", "Full,1,1,2026,", "End [once]"}
            << std::optional<WeekOption>();
        // A [week] placed behind [once] is not found, although the section is complete.
        QTest::newRow("not from the sections after it")
            << head + QStringList{"[once]", "End [once]", "[week]", "Full", "End [week]"}
            << std::optional<WeekOption>();
        QTest::newRow("empty file") << QStringList{} << std::optional<WeekOption>();
    }
    // clang-format on

    void readWeekOption() {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<WeekOption>, option);
        QCOMPARE(ReadWeekOption(Views(lines)), option);
    }

    // The default holidays and the sample birthday in years before and after
    // it, leap or not; nothing but the colours of those cells changes.
    void highlightsTheDefaultFile_data() {
        QTest::addColumn<int>("year");
        // 1900 is divisible by four but not a leap year, while 2000 is one. 1941 is the year of
        // the sample birthday, so the list has years on both sides of it.
        for (int year : {1900, 1941, 1999, 2000, 2024, 2099}) QTest::newRow(qPrintable(QString::number(year))) << year;
    }

    void highlightsTheDefaultFile() {
        QFETCH(int, year);
        const YearGrid base = LaidOut(year);
        YearGrid grid = base;
        QVERIFY(HighlightEvents(grid, LineViews(DefaultEventLines())));

        // Pairs are month first, whereas records have the day first: the record with day 2 and
        // month 1 is {1, 2} here.
        const QList<std::pair<int, int>> national{{1, 1}, {1, 2}, {1, 7},  {3, 8},  {5, 1},
                                                  {5, 2}, {5, 9}, {6, 12}, {11, 7}, {12, 12}};
        QSet<int> expected;
        for (auto [month, day] : national) {
            const int k = CellOf(grid, month, day);
            QCOMPARE(grid.days[k].color, ColorRole::National);
            expected << k;
        }
        // The year of birth sets no lower limit: the cell is coloured in 1900 as well, 41 years
        // before it.
        const int birthday = CellOf(grid, 8, 23);
        QCOMPARE(grid.days[birthday].color, ColorRole::Personal);
        expected << birthday;
        // Text, visibility and weight must be unchanged in the coloured cells too; just the colour
        // is let off for them.
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            const DayCell &before = base.days[k];
            const DayCell &after = grid.days[k];
            QCOMPARE(after.text, before.text);
            QCOMPARE(after.visible, before.visible);
            QCOMPARE(after.bold, before.bold);
            if (!expected.contains(k)) QCOMPARE(after.color, before.color);
        }
    }

    // [once] in its year with the personal colour, [moving] in every year
    // of its rule with the national one, never over a personal colour; the
    // kinds of all a day's events in its bits. Expected: "month/day=" the
    // colour (N or P) and the bits.
    // One row of cases a line, as the table reads.
    // clang-format off
    void highlightsDatedSections_data() {
        // Annual national and [moving] events set bit 1, personal and [once] events bit 2. A day
        // with both kinds has 1 | 2 = 3, written "P3" because the personal colour wins.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("coloured");

        auto file = [](const QStringList &national, const QStringList &personal, const QStringList &once,
                       const QStringList &moving) {
            return QStringList{"[national]"} + national + QStringList{"End [national]", "[personal]"} + personal +
                   QStringList{"End [personal]", "[week]", "First", "End [week]", "[once]"} + once +
                   QStringList{"End [once]", "[moving]"} + moving + QStringList{"End [moving]"};
        };
        QTest::newRow("Easter of 2025") << file({}, {}, {}, {"Пасха,Пасха,"}) << 2025 << true << QStringList{"4/20=N1"};
        QTest::newRow("Easter of 2024") << file({}, {}, {}, {"Пасха,Пасха,"}) << 2024 << true << QStringList{"5/5=N1"};
        // Two records on one day set the same bit twice, which leaves 1 and not 2: the value holds
        // kinds, it does not count events.
        QTest::newRow("weekday rule, two records of it")
            << file({}, {}, {}, {"А,последнее воскресенье ноября,", "Б,последнее воскресенье ноября,3"}) << 2025
            << true << QStringList{"11/30=N1"};
        // February 2025 has four Sundays. A rule without a day in the year colours nothing and is
        // not a fault, so the pass still counts as complete.
        QTest::newRow("no such day in the year")
            << file({}, {}, {}, {"А,пятое воскресенье февраля,"}) << 2025 << true << QStringList{};
        QTest::newRow("[once] in its year") << file({}, {}, {"Приём,14,6,2025,3"}, {}) << 2025 << true
                                            << QStringList{"6/14=P2"};
        QTest::newRow("[once] of another year") << file({}, {}, {"Приём,14,6,2026,3"}, {}) << 2025 << true
                                                << QStringList{};
        QTest::newRow("[once] on 29 February") << file({}, {}, {"Високосный,29,2,2024,"}, {}) << 2024 << true
                                               << QStringList{"2/29=P2"};
        QTest::newRow("personal over [moving]") << file({}, {"Б,20,4,1990"}, {}, {"Пасха,Пасха,"}) << 2025 << true
                                                << QStringList{"4/20=P3"};
        QTest::newRow("[once] over [moving]") << file({}, {}, {"Б,20,4,2025,"}, {"Пасха,Пасха,"}) << 2025 << true
                                              << QStringList{"4/20=P3"};
        QTest::newRow("[moving] on a holiday") << file({"А,20,4"}, {}, {}, {"Пасха,Пасха,"}) << 2025 << true
                                               << QStringList{"4/20=N1"};
        // 31 April and the offset of 400 are dropped without ending the pass, unlike a bad month
        // in the first sections. The good lines after them still count: Easter is 20 April, so
        // Easter + 1 is the 21st.
        QTest::newRow("unread line skipped alone")
            << file({}, {}, {"Плохо,31,4,2025,", "Хорошо,1,5,2025,"}, {"Плохо,Пасха+400,", "Хорошо,Пасха+1,"})
            << 2025 << true << QStringList{"5/1=P2", "4/21=N1"};
        // The month "x" stops the pass after A. The dated sections are not applied then, though
        // their lines are good: neither 14 June nor 20 April is coloured.
        QTest::newRow("a faulty first section colours none of them")
            << file({"А,1,1", "Б,2,x"}, {}, {"Приём,14,6,2025,3"}, {"Пасха,Пасха,"}) << 2025 << false
            << QStringList{"1/1=N1"};
    }
    // clang-format on

    void highlightsDatedSections() {
        QFETCH(QStringList, lines);
        QFETCH(int, year);
        QFETCH(bool, complete);
        QFETCH(QStringList, coloured);
        const YearGrid base = LaidOut(year);
        YearGrid grid = base;
        QCOMPARE(HighlightEvents(grid, Views(lines)), complete);
        QMap<int, QPair<ColorRole, int>> expected;
        for (const QString &entry : coloured) {
            // "4/20=P3" splits into "4", "20" and "P3"; the letter of the last part gives the
            // colour and the rest the bits.
            const QStringList parts = entry.split(QRegularExpression("[/=]"));
            const int k = CellOf(grid, parts[0].toInt(), parts[1].toInt());
            QVERIFY(k >= 0);
            expected[k] = {parts[2][0] == 'P' ? ColorRole::Personal : ColorRole::National, parts[2].mid(1).toInt()};
        }
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            // A cell that no entry names must have its base colour and no bits set.
            const QPair<ColorRole, int> want = expected.value(k, {base.days[k].color, 0});
            if (grid.days[k].color != want.first || grid.days[k].events != want.second)
                QFAIL(qPrintable(QString("cell %1 has the wrong colour or kinds").arg(k)));
        }
    }

    // The redraw reads the file undecoded: the rules of [moving] are words,
    // which in Windows-1251 bytes read only once decoded.
    void fileHighlighterReadsTheRulesOfTheCodePage() {
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        const std::vector<std::string> lines{"[national]", "End [national]", "[personal]",  "End [personal]",
                                             "[moving]",   "Пасха,Пасха,",   "End [moving]"};
        QVERIFY(WriteBytes(memo, *EncodeEventLines(lines)));
        YearGrid grid = LaidOut(2025);
        QVERIFY(FileHighlighter(memo)(grid));
        QCOMPARE(grid.days[CellOf(grid, 4, 20)].color, ColorRole::National);
    }

    // One highlighter redraws many times and may keep what it read; each
    // redraw must still show the file as it is then, also after an in-place
    // rewrite of the same size that leaves the modification time as it was.
    void fileHighlighterSeesEveryChange() {
        QTemporaryDir dir;
        const fs::path memo = fs::path(dir.path().toStdString()) / kEventFileName;
        // Each record takes nine bytes, so the head is about 233,000 lines, and the line that
        // changes lies more than 2 MiB into the file. The number of lines must stay within
        // kMaxEventFileLines, or even the first redraw would fail.
        std::string head = "[national]\r\n";
        while (head.size() < 2 * 1024 * 1024) head += "A,1,1,7\r\n";
        // Every text passed in is seven characters long, which keeps the size of the file the
        // same. A check that fails in here returns from the lambda, not from the test.
        const auto write = [&](std::string_view last) {
            struct stat before {};
            const bool existed = ::stat(memo.c_str(), &before) == 0;
            const std::string bytes =
                head + std::string(last) + "\r\nEnd [national]\r\n[personal]\r\nEnd [personal]\r\n";
            // Opened without O_TRUNC, so the bytes are overwritten in place in the same file. A
            // shorter text would leave the tail of the old content behind.
            const int fd = ::open(memo.c_str(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
            if (existed) {
                // Setting the times has to follow the write, which changes the modification time
                // itself.
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::futimens(fd, times), 0);
            }
            ::close(fd);
        };
        // Made before the file exists, and then used for every redraw below, so anything it keeps
        // is carried from one step to the next.
        const Highlighter highlight = FileHighlighter(memo);
        const auto colourOf = [](const YearGrid &grid, int month, int day) {
            return grid.days[CellOf(grid, month, day)].color;
        };
        const YearGrid base = LaidOut(2024);

        write("Z,5,3,7");
        YearGrid grid = base;
        QVERIFY(highlight(grid));
        QCOMPARE(colourOf(grid, 3, 5), ColorRole::National);
        // The copy starts again from the base, so the colour must be put on anew even though the
        // file has not changed.
        grid = base;
        QVERIFY(highlight(grid));
        QCOMPARE(colourOf(grid, 3, 5), ColorRole::National);

        write("Z,6,3,7");
        grid = base;
        QVERIFY(highlight(grid));
        QCOMPARE(colourOf(grid, 3, 6), ColorRole::National);
        // The old date must be back at its base colour: a result kept from the previous content
        // would still show it.
        QCOMPARE(colourOf(grid, 3, 5), colourOf(base, 3, 5));
        QCOMPARE(colourOf(grid, 1, 1), ColorRole::National);

        write("Z,6,x,7");
        grid = base;
        QVERIFY(!highlight(grid));
        // A bad month in the last record makes the redraw incomplete, but the records before it
        // keep their colour.
        QCOMPARE(colourOf(grid, 1, 1), ColorRole::National);
        QCOMPARE(colourOf(grid, 3, 6), colourOf(base, 3, 6));

        // A good redraw comes first, so that the highlighter has something it might keep when the
        // file becomes unusable.
        write("Z,6,3,7");
        grid = base;
        QVERIFY(highlight(grid));
        // One empty line more than the bound, so the file is refused as a whole and not even 1
        // January may be coloured.
        QVERIFY(WriteBytes(memo, std::string(kMaxEventFileLines + 1, '\n')));
        grid = base;
        QVERIFY(!highlight(grid));
        QCOMPARE(colourOf(grid, 1, 1), colourOf(base, 1, 1));
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void highlight_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("coloured"); // "month/day=N" or "=P"

        auto file = [](const QStringList &national, const QStringList &personal) {
            return QStringList{"[national]"} + national + QStringList{"End [national]", " ", "[personal]"} + personal +
                   QStringList{"End [personal]", " ", "[week]", "First", "End [week]"};
        };
        // Both records fall on 9 May, and the personal colour wins.
        QTest::newRow("national and personal on one day") << file({"A,9,5,7"}, {"B,9,5,1945,3"}) << 2024 << true
                                                          << QStringList{"5/9=P"};
        QTest::newRow("day with a leading zero") << file({"A,07,1,7", "B,7,01,7"}, {}) << 2024 << true
                                                 << QStringList{"1/7=N"};
        QTest::newRow("29 February in a leap year") << file({}, {"A,29,2,1980,5"}) << 2024 << true
                                                    << QStringList{"2/29=P"};
        QTest::newRow("29 February in a common year") << file({}, {"A,29,2,1980,5"}) << 2023 << true << QStringList{};
        QTest::newRow("29 February in 1900") << file({}, {"A,29,2,1980,5"}) << 1900 << true << QStringList{};
        QTest::newRow("29 February in 2000") << file({}, {"A,29,2,1980,5"}) << 2000 << true << QStringList{"2/29=P"};
        // A day that the month does not have colours nothing but is no fault. A month that cannot
        // be read, in the rows further down, ends the pass.
        QTest::newRow("31 April") << file({"A,31,4"}, {}) << 2024 << true << QStringList{};
        // The blank makes the day match no cell, yet the pass goes on; the month in the next row
        // is read as a number in spite of its blanks.
        QTest::newRow("day with blanks") << file({"A, 5,4"}, {}) << 2024 << true << QStringList{};
        QTest::newRow("month with blanks is a number") << file({"A,5, 4 "}, {}) << 2024 << true
                                                       << QStringList{"4/5=N"};
        QTest::newRow("comment holding a record") << file({"'A,1,1,7"}, {"'B,2,2,1990"}) << 2024 << true
                                                  << QStringList{};
        QTest::newRow("national record without lead") << file({"A,3,3"}, {}) << 2024 << true << QStringList{"3/3=N"};
        QTest::newRow("December and January edges") << file({"A,31,12", "B,1,1"}, {}) << 2024 << true
                                                     << QStringList{"12/31=N", "1/1=N"};
        // Colours set before the fault stay. Everything after it is left out, the rest of the
        // section and the whole personal one alike.
        QTest::newRow("month 13 stops the pass")
            << file({"A,1,1", "B,1,13", "C,2,2"}, {"D,3,3,1990"}) << 2024 << false << QStringList{"1/1=N"};
        QTest::newRow("month 0") << file({"A,1,0"}, {"D,3,3,1990"}) << 2024 << false << QStringList{};
        QTest::newRow("negative month") << file({"A,1,-1"}, {}) << 2024 << false << QStringList{};
        QTest::newRow("empty month") << file({"A,1"}, {"D,3,3,1990"}) << 2024 << false << QStringList{};
        QTest::newRow("month as text") << file({"A,1,май"}, {}) << 2024 << false << QStringList{};
        QTest::newRow("fractional month") << file({"A,1,2.5"}, {}) << 2024 << false << QStringList{};
        // The blank line is a record with an empty month, so it stops the pass just as "A,1" does,
        // and C is not reached.
        QTest::newRow("blank line in a section")
            << file({"A,1,1", " ", "C,2,2"}, {}) << 2024 << false << QStringList{"1/1=N"};
        QTest::newRow("fault in personal keeps national colours")
            << file({"A,1,1"}, {"B,2,2,1990", "C,3,x,1990", "D,4,4,1990"}) << 2024 << false
            << QStringList{"1/1=N", "2/2=P"};
        // Both records are coloured, but the pass counts as incomplete because the file ended
        // before the second end marker.
        QTest::newRow("section without end marker")
            << QStringList{"[national]", "A,1,1", "B,2,2"} << 2024 << false << QStringList{"1/1=N", "2/2=N"};
        QTest::newRow("empty file") << QStringList{} << 2024 << false << QStringList{};
    }
    // clang-format on

    void highlight() {
        QFETCH(QStringList, lines);
        QFETCH(int, year);
        QFETCH(bool, complete);
        QFETCH(QStringList, coloured);
        const YearGrid base = LaidOut(year);
        YearGrid grid = base;
        QCOMPARE(HighlightEvents(grid, Views(lines)), complete);

        QMap<int, ColorRole> expected;
        for (const QString &entry : coloured) {
            const QStringList parts = entry.split(QRegularExpression("[/=]"));
            const int k = CellOf(grid, parts[0].toInt(), parts[1].toInt());
            QVERIFY(k >= 0);
            expected[k] = parts[2] == "P" ? ColorRole::Personal : ColorRole::National;
        }
        for (int k = 0; k < YearGrid::kDayCells; ++k) {
            // Cells without an entry are expected in their base colour, so the rows with an empty
            // list check that nothing at all was coloured.
            const ColorRole want = expected.value(k, base.days[k].color);
            if (grid.days[k].color != want) QFAIL(qPrintable(QString("cell %1 has the wrong colour").arg(k)));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestEventFile)
#include "test_event_file.moc"
