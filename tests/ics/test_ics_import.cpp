/*
 * Checks the import of iCalendar text into memo.ini, from reading single events to rewriting the
 * file. Table-driven slots build calendar text with small helpers, pass it to ReadIcsEvents, or to
 * ImportIcs with a memo.ini in a temporary directory, and compare records, refusal reasons, notes
 * and file bytes with the expected ones. The last slots chain ExportIcs and the import to show
 * that records survive a round trip. initTestCase has to run first: it sets the time zone that
 * timed events depend on, and fills the file and the result that the hand-written slots share.
 */
#include "ics/ics_export.h"
#include "ics/ics_import.h"

#include "events/cp1251.h"
#include "events/dated_sections.h"
#include "events/store/event_file.h"
#include "support/faulty_file_ops.h"
#include "support/file_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteBytes;
using pc::test::WriteMemo;

namespace {

// Pure ASCII with no byte-order mark, so it is read as Windows-1251; names outside that encoding
// are refused because of this. It has no [once] or [moving], so a dated record makes the import
// create its section.
const char *const kEmptySections = " \r\n[national]\r\nEnd [national]\r\n \r\n[personal]\r\nEnd [personal]\r\n \r\n"
                                   "[week]\r\nFirst\r\nEnd [week]\r\n";

// Written by hand as other programs write: LF line ends, a folded line, no
// UID or DTSTAMP, a date without VALUE=DATE, two calendars in one file.
const char *const kHandWritten = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//hand//EN
BEGIN:VEVENT
SUMMARY:День рождения Ан
 ны
DTSTART:19800315
RRULE:FREQ=YEARLY
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:-PT36H
END:VALARM
END:VEVENT
BEGIN:VEVENT
UID:city@example.org
SUMMARY:День города
DTSTART;VALUE=DATE:20100912
DTEND;VALUE=DATE:20100913
RRULE:FREQ=YEARLY;BYMONTH=9;BYMONTHDAY=12
CATEGORIES:Праздники,NATIONAL
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER;RELATED=END:-P10D
END:VALARM
BEGIN:VALARM
ACTION:AUDIO
TRIGGER:-P3D
END:VALARM
END:VEVENT
BEGIN:VEVENT
SUMMARY:Поход
DTSTART;VALUE=DATE:20250705
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER;VALUE=DATE-TIME:20250701T090000Z
END:VALARM
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:PT9H
END:VALARM
END:VEVENT
BEGIN:VEVENT
SUMMARY:Встреча
DTSTART:20250705T100000Z
DTEND:20250705T110000Z
END:VEVENT
BEGIN:VEVENT
SUMMARY:Планёрка
DTSTART;VALUE=DATE:20250707
RRULE:FREQ=WEEKLY;BYDAY=MO
END:VEVENT
BEGIN:VEVENT
SUMMARY:Зарплата
DTSTART;VALUE=DATE:20250710
RRULE:FREQ=MONTHLY
END:VEVENT
BEGIN:VEVENT
SUMMARY:Выборы
DTSTART;VALUE=DATE:20240915
RRULE:FREQ=YEARLY;INTERVAL=4
END:VEVENT
BEGIN:VEVENT
SUMMARY:День матери
DTSTART;VALUE=DATE:20240512
RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU
END:VEVENT
BEGIN:VEVENT
SUMMARY:Отпуск
DTSTART;VALUE=DATE:20250801
DTEND;VALUE=DATE:20250815
END:VEVENT
END:VCALENDAR
BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VEVENT
SUMMARY:Один\, два
DTSTART;VALUE=DATE:20200101
RRULE:FREQ=YEARLY
END:VEVENT
BEGIN:VEVENT
SUMMARY:End of year
DTSTART;VALUE=DATE:20201231
RRULE:FREQ=YEARLY
END:VEVENT
BEGIN:VEVENT
SUMMARY:'Кавычка
DTSTART;VALUE=DATE:20200202
RRULE:FREQ=YEARLY
END:VEVENT
BEGIN:VEVENT
SUMMARY:[personal]
DTSTART;VALUE=DATE:20200303
RRULE:FREQ=YEARLY
END:VEVENT
BEGIN:VEVENT
SUMMARY:Торт 🎂
DTSTART;VALUE=DATE:20200404
RRULE:FREQ=YEARLY
END:VEVENT
BEGIN:VEVENT
DTSTART;VALUE=DATE:20200505
RRULE:FREQ=YEARLY
END:VEVENT
BEGIN:VEVENT
SUMMARY:Прадед
DTSTART;VALUE=DATE:18500606
END:VEVENT
BEGIN:VEVENT
SUMMARY:Раз в год с концом
DTSTART;VALUE=DATE:20200707
RRULE:FREQ=YEARLY;COUNT=3
END:VEVENT
BEGIN:VEVENT
SUMMARY:Ровно год
DTSTART;VALUE=DATE:20210808
RRULE:FREQ=YEARLY
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:-P400D
END:VALARM
END:VEVENT
BEGIN:VEVENT
SUMMARY:Високосный
DTSTART;VALUE=DATE:20000229
RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1
CATEGORIES:national
END:VEVENT
END:VCALENDAR
)";

// Gives the whole file as UTF-8 with LF line ends, whatever its own encoding, so that a failed
// check can print it legibly.
std::string Decoded(const std::filesystem::path &path) {
    const EventFile content = ReadEventFile(path);
    std::string text;
    for (const std::string_view line : content.Lines()) text.append(line) += '\n';
    return text;
}

// A view need not end in a NUL, so the length is passed along with the pointer.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The record lines of one section (0 [national], 1 [personal], then
// kOnceSection and kMovingSection), in order.
QStringList SectionLines(const std::filesystem::path &path, int section) {
    // The file is read afresh on each call, so the result is what the import left on disk and not
    // what it reported. A section that is not there gives an empty list.
    const EventFile content = ReadEventFile(path);
    QStringList lines;
    // The dated sections go through the program's own tracker instead of a plain search for the
    // header, because a header look-alike in the wrong place does not open a section.
    if (section == kOnceSection || section == kMovingSection) {
        DatedSectionTracker tracker;
        const DatedLine wanted = section == kOnceSection ? DatedLine::OnceRecord : DatedLine::MovingRecord;
        for (const std::string_view line : content.Lines())
            if (tracker.Next(line) == wanted) lines << Text(line);
        return lines;
    }
    bool inside = false;
    for (const std::string_view line : content.Lines()) {
        // Any number other than 1 and the two dated ones falls to [national]. Callers use this to
        // pass true for [personal] and false for [national].
        if (line == (section == 1 ? "[personal]" : "[national]")) {
            inside = true;
        } else if (inside && line.starts_with("End")) {
            // Any line starting with End closes the section, not just the exact marker. No
            // imported record can be cut off here, since names that start with End are refused.
            break;
        } else if (inside) {
            lines << Text(line);
        }
    }
    return lines;
}

// The default body of a test event: 1 January 2020, every year. With no category and no alarm it
// becomes a [personal] line ending in ",1,1,2020,", which is the tail most expected lines below
// have.
const QByteArray kYearly = "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=YEARLY\r\n";

// The body is put in as it stands, so it must end with its own CR LF or END:VCALENDAR would join
// its last line.
QByteArray Calendar(const QByteArray &body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n";
}

// The name goes in raw: a test can put escapes, folds or control characters in it and they reach
// the parser unchanged. The body must end with CR LF.
QByteArray Event(const QByteArray &name, const QByteArray &body = kYearly) {
    return "BEGIN:VEVENT\r\nSUMMARY:" + name + "\r\n" + body + "END:VEVENT\r\n";
}

// An event that never ends.
QByteArray Open(const QByteArray &name, const QByteArray &body = kYearly) {
    // Whatever the caller appends next is read as part of this event. That is how the tables nest
    // one event or a calendar in another, or cut a file short.
    return "BEGIN:VEVENT\r\nSUMMARY:" + name + "\r\n" + body;
}

// The records of every section, "national: line", "personal: line", "once: line", "moving: line".
QStringList RecordLines(const std::filesystem::path &path) {
    QStringList lines;
    // The index is also the section number, so kOnceSection and kMovingSection have to be 2 and 3
    // in step with this array. Because all four sections are listed, comparing the result also
    // proves that nothing landed in another section.
    const char *const names[] = {"national: ", "personal: ", "once: ", "moving: "};
    for (int section = 0; section < 4; ++section)
        for (const QString &line : SectionLines(path, section)) lines << names[section] + line;
    return lines;
}

// The note of the entry of that name, among those added.
QString NoteOf(const IcsImport &result, const std::string &name) {
    for (const IcsEntry &entry : result.added)
        if (entry.record.Name == name) return QString::fromStdString(entry.note);
    // A text that is no real note, so an entry that was not added cannot pass for one added with
    // an empty note.
    return "(не добавлено)";
}

// What is written to standard error meanwhile: libical's own messages would be.
class ErrorOutput {
public:
    // What is already buffered is flushed first, so that it goes to the real standard error and
    // not into the capture. The redirection is made on descriptor 2 itself and therefore catches
    // output of C libraries as well as of this program.
    ErrorOutput() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    // Puts standard error back when the test left before calling Text, as a failed check does by
    // returning early. After Text, saved_ is -1 and only the temporary file is left to close.
    ~ErrorOutput() {
        if (saved_ >= 0) Text();
        std::fclose(file_);
    }
    ErrorOutput(const ErrorOutput &) = delete;
    ErrorOutput &operator=(const ErrorOutput &) = delete;

    // Ends the capture and returns what was caught. To be called once: it closes the saved
    // descriptor, so there is nothing to restore a second time.
    std::string Text() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        // Tells the destructor that standard error is already restored.
        saved_ = -1;
        std::string text;
        // Descriptor 2 shared its file position with file_, so the position stands after the last
        // captured byte and reading has to start over from the beginning.
        std::rewind(file_);
        // The character is kept as an int so that a 0xFF byte stays distinct from EOF.
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE *file_;
    int saved_ = -1;
};

// One "name — reason" line for each refused event, sorted, because the tables list refusals in any
// order. The caller has to sort its expected list the same way before comparing.
QStringList Refusals(const IcsImport &result) {
    QStringList refusals;
    for (const IcsRefusal &r : result.refused)
        refusals << QString::fromStdString(r.name) + " — " + QString::fromStdString(r.reason);
    refusals.sort();
    return refusals;
}

} // namespace

// The slots run in the order of their declaration. Those on the hand-written file share memo_ and
// handWritten_ and must leave both as they are; the others work in a temporary directory of their
// own or on text alone.
class TestIcsImport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The file that initTestCase imports kHandWritten into. The hand-written slots read it, and
    // presentEventsNotAddedTwice imports into it again, expecting no byte to change.
    std::filesystem::path memo_;
    IcsImport handWritten_;

private slots:
    void initTestCase() {
        // A timed event's date and an alarm's time in UTC are read on the
        // local clock: Moscow's, three hours east of UTC all year.
        setenv("TZ", "MSK-3", 1);
        // In a POSIX TZ value the offset is what local time needs to reach UTC, so MSK-3 lies east
        // of it. The C library has to take the new value in before the first import converts a
        // time.
        tzset();
        memo_ = dir_.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo_, kEmptySections));
        handWritten_ = ImportIcs(memo_, kHandWritten, false);
        // A failure here stops the whole class, which is wanted: the hand-written slots would
        // otherwise compare against a result that was never filled.
        QCOMPARE(handWritten_.status, IcsImport::Status::Done);
    }

    // Every event of the hand-written file: the line it became, or why it was refused.
    void handWrittenEvent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line"); // in its section, or empty when refused
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("reason");

        // The folded summary joins to one word, "Анны". The alarm is 36 hours before midnight of
        // 15 March, noon on 13 March, and counts as 2 calendar days. A personal record keeps the
        // year of birth, a national one has no year field.
        QTest::newRow("yearly, no category, 36 h alarm") << "День рождения Анны"
                                                         << "День рождения Анны,15,3,1980,2" << 1 << "";
        // 10 days before the end is 9 before the date, more than the audio alarm's 3.
        QTest::newRow("yearly national, end and audio alarms") << "День города"
                                                               << "День города,12,9,9" << 0 << "";
        // 1 July 09:00 UTC is 3 days 12 hours before 5 July in Moscow; 9:00 on the day adds nothing.
        QTest::newRow("one-off, alarm at a time and one on the day") << "Поход"
                                                                     << "Поход,5,7,2025,4" << kOnceSection << "";
        // The alarm asks for 400 days and the record gets 365. The event is still added, and its
        // note tells of the cut.
        QTest::newRow("alarm beyond the editor's limit") << "Ровно год"
                                                         << "Ровно год,8,8,2021,365" << 1 << "";
        // BYMONTHDAY=-1 in February means its last day, which is the 29th in the start year 2000.
        // Without an alarm the lead stays empty, so the line ends with a comma.
        QTest::newRow("29 February as the export writes it") << "Високосный"
                                                             << "Високосный,29,2," << 0 << "";
        // 10:00 UTC is 13:00 in Moscow, still 5 July. The record has no place for a time, so only
        // the date is written.
        QTest::newRow("timed one-off") << "Встреча"
                                       << "Встреча,5,7,2025," << kOnceSection << "";
        QTest::newRow("weekly") << "Планёрка"
                                << "" << 1 << "еженедельное событие";
        QTest::newRow("monthly") << "Зарплата"
                                 << "" << 1 << "повторяется не каждый год";
        // FREQ=YEARLY alone is not enough: with INTERVAL=4 the date would be wrong in three years
        // out of four, so the reason is the same as for a monthly rule.
        QTest::newRow("every fourth year") << "Выборы"
                                           << "" << 1 << "повторяется не каждый год";
        // 12 May 2024 is the second Sunday of that month, so start and rule agree. The record
        // holds the rule in words and no date, which is why it belongs in [moving].
        QTest::newRow("second Sunday of May") << "День матери"
                                              << "День матери,второе воскресенье мая," << kMovingSection << "";
        // DTEND is exclusive for whole days: 1 to 15 August covers the 14 days up to 14 August,
        // and a record holds a single date.
        QTest::newRow("several days") << "Отпуск"
                                      << "" << 1 << "длится больше одного дня";
        QTest::newRow("ends after a count") << "Раз в год с концом"
                                            << "" << 1 << "повторение ограничено сроком";
        // The bounds hold for dated records. The event has no rule and would have to go to [once];
        // a yearly record of 1850 is accepted, as the round trip below shows.
        QTest::newRow("year outside the calendar") << "Прадед"
                                                   << "" << 1 << "год 1850 вне 1900–2099";
        // The file escapes the comma, and the name is judged after unescaping. A comma separates
        // the fields of a record, so within a name it would shift all the fields after it.
        QTest::newRow("comma in the name") << "Один, два"
                                           << "" << 1 << "в названии запятая";
        // This row and the next two have names that would make the written line read as an end
        // marker, a remark or a section header instead of a record.
        QTest::newRow("end marker") << "End of year"
                                    << "" << 1 << "название начинается с «End», «'» или «[»";
        QTest::newRow("remark") << "'Кавычка"
                                << "" << 1 << "название начинается с «End», «'» или «[»";
        QTest::newRow("section header") << "[personal]"
                                        << "" << 1 << "название начинается с «End», «'» или «[»";
        // The reason lies in the file being written to and not in the event: memo_ is read as
        // Windows-1251. utf8FileTakesAnyName imports the same name into a UTF-8 file.
        QTest::newRow("outside Windows-1251") << "Торт 🎂"
                                              << "" << 1
                                              << "в названии знаки, которых нет в кодировке файла, или оно слишком "
                                                 "длинное";
        // The event has no SUMMARY line, so its refusal carries an empty name, and the lookup by
        // name finds it through the empty string.
        QTest::newRow("no name") << ""
                                 << "" << 1 << "нет названия";
    }
    void handWrittenEvent() {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QFETCH(int, section);
        QFETCH(QString, reason);

        // Refusals are looked up by name, which works because no two events of the hand-written
        // file have the same name.
        const auto refusal = std::find_if(handWritten_.refused.begin(), handWritten_.refused.end(),
                                          [&](const IcsRefusal &r) { return QString::fromStdString(r.name) == name; });
        // An empty line in the table stands for a refused event. Both directions are checked: a
        // refused event must not have left a record, and an added one must not be among the
        // refusals as well.
        if (line.isEmpty()) {
            QVERIFY2(refusal != handWritten_.refused.end(), qPrintable(name));
            QCOMPARE(QString::fromStdString(refusal->reason), reason);
            // Each listed line begins with a label such as "personal: ". Dropping the part before
            // the first ": " leaves the record, which must not start with the refused name and a
            // comma.
            for (const QString &written : RecordLines(memo_))
                QVERIFY2(!written.section(": ", 1).startsWith(name + ","), qPrintable(written));
        } else {
            QVERIFY2(refusal == handWritten_.refused.end(), qPrintable(name));
            QVERIFY2(SectionLines(memo_, section).contains(line), qPrintable(Decoded(memo_).c_str()));
        }
    }

    // handWrittenEvent only checks that each line is somewhere in its section. Here whole sections
    // are compared, so an extra line, a duplicate or a changed order shows up too.
    void handWrittenInFileOrder() {
        QCOMPARE(SectionLines(memo_, true), QStringList({"День рождения Анны,15,3,1980,2", "Ровно год,8,8,2021,365"}));
        QCOMPARE(SectionLines(memo_, false), QStringList({"День города,12,9,9", "Високосный,29,2,"}));
        QCOMPARE(SectionLines(memo_, kOnceSection), QStringList({"Поход,5,7,2025,4", "Встреча,5,7,2025,"}));
        QCOMPARE(SectionLines(memo_, kMovingSection), QStringList({"День матери,второе воскресенье мая,"}));
        // 2 personal, 2 national, 2 one-off and 1 moving record. The other 12 of the 19 events in
        // the file are refused.
        QCOMPARE(handWritten_.added.size(), std::size_t{7});
        QVERIFY(handWritten_.present.empty());
        // The time of a timed event goes, and the report says so: 10:00 UTC is 13:00 in Moscow.
        QCOMPARE(NoteOf(handWritten_, "Встреча"), QStringLiteral("время 13:00 не перенесено"));
        const auto cut = std::find_if(handWritten_.added.begin(), handWritten_.added.end(),
                                      [](const IcsEntry &e) { return e.record.Name == "Ровно год"; });
        QVERIFY(cut != handWritten_.added.end() && !cut->note.empty());
    }

    // A second import of the same events adds none of them and leaves the file as it was.
    void presentEventsNotAddedTwice() {
        // Works on the file initTestCase filled. "Ровно год" matters most here: its alarm was cut
        // from 400 days to 365, and it must still be recognised as the record already there.
        const std::string before = ReadBytes(memo_);
        const IcsImport again = ImportIcs(memo_, kHandWritten, false);
        QCOMPARE(again.status, IcsImport::Status::Done);
        QVERIFY(again.added.empty());
        // The 7 events added the first time. Refused events are refused again and do not count as
        // present.
        QCOMPARE(again.present.size(), std::size_t{7});
        QCOMPARE(ReadBytes(memo_), before);
    }

    // Two events alike in everything and without a UID: the first is added and the second then
    // counts as present. Duplicates that the program's own export wrote are treated differently,
    // and all of them come back, as the round trips below check.
    void sameEventTwiceInOneFile() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        const std::string twice = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Мама\nDTSTART:19600101\nRRULE:FREQ=YEARLY\n"
                                  "END:VEVENT\nBEGIN:VEVENT\nSUMMARY:Мама\nDTSTART:19600101\nRRULE:FREQ=YEARLY\n"
                                  "END:VEVENT\nEND:VCALENDAR\n";
        const IcsImport result = ImportIcs(memo, twice, false);
        QCOMPARE(result.added.size(), std::size_t{1});
        QCOMPARE(result.present.size(), std::size_t{1});
        QCOMPARE(SectionLines(memo, true), QStringList{"Мама,1,1,1960,"});
    }

    // How category, the national flag and the rule together choose the section. The rule weighs
    // most: a one-off goes to [once] and a weekday rule to [moving], whatever the other two say.
    void sectionChoice_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("national");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("line"); // with its section

        QTest::newRow("no category") << "" << false << "RRULE:FREQ=YEARLY\n"
                                     << "personal: Событие,1,6,2015,";
        // The flag moves an event without a category to [national], where the record loses its
        // year: "1,6," and not "1,6,2015,".
        QTest::newRow("no category, --national") << "" << true << "RRULE:FREQ=YEARLY\n"
                                                 << "national: Событие,1,6,";
        // The flag is only a default for events that do not name a section themselves.
        QTest::newRow("category personal beats --national") << "CATEGORIES:personal\n"
                                                            << true << "RRULE:FREQ=YEARLY\n"
                                                            << "personal: Событие,1,6,2015,";
        QTest::newRow("category national") << "CATEGORIES:national\n"
                                           << false << "RRULE:FREQ=YEARLY\n"
                                           << "national: Событие,1,6,";
        // A one-off date is no anniversary: it comes back in no other year.
        QTest::newRow("one-off") << "" << false << ""
                                 << "once: Событие,1,6,2015,";
        QTest::newRow("one-off, category and --national") << "CATEGORIES:national\n"
                                                          << true << ""
                                                          << "once: Событие,1,6,2015,";
        // 1 June 2015 is a Monday and so the first one of its month; with another start the event
        // would be refused for not matching its rule.
        QTest::newRow("first Monday of June, category personal") << "CATEGORIES:personal\n"
                                                                 << false << "RRULE:FREQ=YEARLY;BYMONTH=6;BYDAY=1MO\n"
                                                                 << "moving: Событие,первый понедельник июня,";
    }
    void sectionChoice() {
        QFETCH(QString, category);
        QFETCH(bool, national);
        QFETCH(QString, rule);
        QFETCH(QString, line);

        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        const QString text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Событие\nDTSTART;VALUE=DATE:20150601\n" + rule +
                             category + "END:VEVENT\nEND:VCALENDAR\n";
        QCOMPARE(ImportIcs(memo, text.toStdString(), national).status, IcsImport::Status::Done);
        // The starting file has no records, so this compares everything the import wrote: one
        // line, in one section.
        QCOMPARE(RecordLines(memo), QStringList{line});
    }

    // Layouts other programs write: each text holds the one event 1 June 2015, yearly.
    void toleratedLayout_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray event = "BEGIN:VEVENT\nSUMMARY:Событие\nDTSTART:20150601\nRRULE:FREQ=YEARLY\nEND:VEVENT\n";
        const QByteArray lf = "BEGIN:VCALENDAR\n" + event + "END:VCALENDAR\n";
        QTest::newRow("LF") << lf;
        QTest::newRow("CR LF") << QByteArray(lf).replace("\n", "\r\n");
        // A file with CR alone as its line end. In a file with CR LF line ends a lone CR is no
        // line end but part of the text, as a later table shows.
        QTest::newRow("CR") << QByteArray(lf).replace("\n", "\r");
        // chopped drops the final LF, so the closing END:VCALENDAR has to be recognised at the end
        // of the text.
        QTest::newRow("no last line end") << lf.chopped(1);
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + lf;
        QTest::newRow("lower case") << QByteArray("begin:vcalendar\nbegin:vevent\nsummary:Событие\ndtstart:20150601\n"
                                                  "rrule:FREQ=YEARLY\nend:vevent\nend:vcalendar\n");
        QTest::newRow("blanks after END")
            << QByteArray("BEGIN:VCALENDAR \nBEGIN:VEVENT\nSUMMARY:Событие\nDTSTART:20150601\n"
                          "RRULE:FREQ=YEARLY\nEND:VEVENT  \nEND:VCALENDAR\t\n");
        // Unfolding removes the line end and exactly one blank or tab after it, even within a
        // value: "2015" and "0601" have to join to 20150601.
        QTest::newRow("folded with a tab")
            << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Собы\n\tтие\nDTSTART:2015\n 0601\n"
                          "RRULE:FREQ=YEARLY\nEND:VEVENT\nEND:VCALENDAR\n");
        // The time zone has a DTSTART and the to-do and the journal entry have a SUMMARY of their
        // own. None of these may leak into the event or be reported as refused.
        QTest::newRow("other components around")
            << "BEGIN:VCALENDAR\nBEGIN:VTIMEZONE\nTZID:Europe/Moscow\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
               "TZOFFSETFROM:+0300\nTZOFFSETTO:+0300\nEND:STANDARD\nEND:VTIMEZONE\nBEGIN:VTODO\nSUMMARY:Дело\n"
               "END:VTODO\n" +
                   event + "BEGIN:VJOURNAL\nSUMMARY:Запись\nEND:VJOURNAL\nEND:VCALENDAR\n";
        QTest::newRow("text around the calendar") << "Вот календарь:\n" + lf + "\nВсего хорошего\n";
        // The reader has to go on after an empty calendar and collect the events of those that
        // follow.
        QTest::newRow("a calendar without events first") << "BEGIN:VCALENDAR\nEND:VCALENDAR\n" + lf;
    }
    void toleratedLayout() {
        QFETCH(QByteArray, text);
        const IcsReading reading = ReadIcsEvents(text.toStdString(), false);
        QVERIFY(reading.isCalendar);
        QVERIFY(reading.refused.empty());
        QCOMPARE(reading.entries.size(), std::size_t{1});
        // The fields are name, day, month, year and lead, all kept as text. Without an alarm the
        // lead is an empty string and not "0", which would be a value of its own.
        QCOMPARE(reading.entries[0].record, (EventRecord{"Событие", "1", "6", "2015", ""}));
    }

    // A file that is no calendar changes nothing.
    void notACalendar_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("memo.ini") << QByteArray(kEmptySections);
        QTest::newRow("plain text") << QByteArray("BEGIN is a word\nand so is END\n");
        // A vCard is built of the same BEGIN and END lines, so it is the name VCALENDAR that
        // decides and not the shape of the text.
        QTest::newRow("vCard") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Иван\nEND:VCARD\n");
    }
    void notACalendar() {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        QCOMPARE(ImportIcs(memo, text.toStdString(), false).status, IcsImport::Status::NotCalendar);
        // Compared byte for byte, so that even a rewrite with equal records but other line ends
        // would fail.
        QCOMPARE(ReadBytes(memo), std::string(kEmptySections));
    }

    // All or none: a file without the personal header takes none of the
    // events, the national ones neither.
    void missingSectionAddsNothing() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        const std::string nationalOnly = "[national]\r\nEnd [national]\r\n";
        // The first event would find its [national] section here. It is the second one, without a
        // category, that needs [personal] and so holds both back.
        QVERIFY(WriteBytes(memo, nationalOnly));
        const std::string text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Праздник\nDTSTART:20000101\n"
                                 "RRULE:FREQ=YEARLY\nCATEGORIES:national\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:Свой\n"
                                 "DTSTART:20000102\nRRULE:FREQ=YEARLY\nEND:VEVENT\nEND:VCALENDAR\n";
        const IcsImport result = ImportIcs(memo, text, false);
        QCOMPARE(result.status, IcsImport::Status::NoSection);
        QCOMPARE(result.missingSection, std::string("[personal]"));
        QVERIFY(result.added.empty());
        QCOMPARE(ReadBytes(memo), nationalOnly);
    }

    void failedRewriteAddsNothing() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        pc::test::FaultyFileOps faults;
        // Rename and Pwrite both fail on every call, so the records can reach memo.ini neither by
        // a new file renamed over it nor by writing through pwrite.
        faults.FailEvery(pc::test::Op::Rename, EIO);
        faults.FailEvery(pc::test::Op::Pwrite, EIO);
        // Declared after faults so that it is destroyed first, while the object it refers to still
        // exists.
        const ScopedFileOps scoped(faults);
        const IcsImport result = ImportIcs(memo, kHandWritten, false);
        QCOMPARE(result.status, IcsImport::Status::WriteFailed);
        QVERIFY(result.error);
        // added must stay empty although the events themselves were acceptable: it tells what is
        // in the file, not what could have been.
        QVERIFY(result.added.empty());
        QCOMPARE(ReadBytes(memo), std::string(kEmptySections));
    }

    // A UTF-8 memo.ini stores what Windows-1251 cannot.
    void utf8FileTakesAnyName() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        // The byte-order mark is what makes the file UTF-8 for the reader; its content is
        // otherwise ASCII and would be taken for Windows-1251.
        QVERIFY(WriteBytes(memo, "\xEF\xBB\xBF[national]\nEnd [national]\n[personal]\nEnd [personal]\n"));
        const std::string text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Торт 🎂\nDTSTART:20200404\n"
                                 "RRULE:FREQ=YEARLY\nEND:VEVENT\nEND:VCALENDAR\n";
        const IcsImport result = ImportIcs(memo, text, false);
        QCOMPARE(result.added.size(), std::size_t{1});
        QCOMPARE(SectionLines(memo, true), QStringList{"Торт 🎂,4,4,2020,"});
        // The rewrite has to keep the mark and the bare LF. Without the mark the next reading
        // would take the new name for Windows-1251 text.
        QVERIFY(ReadBytes(memo).starts_with("\xEF\xBB\xBF[national]\n"));
    }

    // Files that break the format, and files as other programs write them:
    // each event added or refused with its reason; memo.ini byte for byte
    // as it was when nothing is added.
    void hostileAndRealWorldFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("refused"); // "name — reason", in any order

        // The size is given because a conversion from a plain literal would stop at the NUL. 13
        // bytes up to the "a", the NUL, the "b" and CR LF make 17.
        const QByteArray nul("DESCRIPTION:a\0b\r\n", 17);
        QTest::newRow("NUL in an event") << Calendar(Event("Ноль", kYearly + nul)) << QStringList()
                                         << QStringList{"Ноль — в событии нулевой байт"};
        // Neither event survives: the inner one is in the wrong place, and which lines belong to
        // the outer one is no longer certain. Each gets a reason of its own.
        QTest::newRow("event in an event")
            << Calendar(Open("Снаружи") + Event("Внутри") + "END:VEVENT\r\n") << QStringList()
            << QStringList{"Внутри — событие вложено в другое событие", "Снаружи — в событии вложено другое событие"};
        // The unclosed event costs only itself. END:VCALENDAR closes its calendar, and the next
        // one is read as usual.
        QTest::newRow("event never ended, next calendar")
            << Calendar(Open("Без конца")) + Calendar(Event("Следующее"))
            << QStringList{"personal: Следующее,1,1,2020,"}
            << QStringList{"Без конца — событие не закрыто строкой END:VEVENT"};
        QTest::newRow("calendar in an event")
            << Calendar(Open("С календарём") + Calendar(Event("Вложенное")) + "END:VEVENT\r\n") << QStringList()
            << QStringList{"Вложенное — событие вложено в другое событие", "С календарём — в событии вложен календарь"};
        QTest::newRow("alarm never ended")
            << Calendar(Event("Будильник", kYearly + "BEGIN:VALARM\r\nTRIGGER:-P1D\r\n")) << QStringList()
            << QStringList{"Будильник — напоминание не закрыто строкой END:VALARM"};
        QTest::newRow("unknown component never ended")
            << Calendar(Event("Чужое", kYearly + "BEGIN:X-FOO\r\nX-A:b\r\n")) << QStringList()
            << QStringList{"Чужое — вложенный компонент «X-FOO» не закрыт"};
        // 98 levels within VCALENDAR and VEVENT make 100, the deepest nesting accepted. One more
        // refuses the whole file, as fileRefusedWhole_data checks. The END lines run backwards,
        // since the innermost component closes first.
        QByteArray deep;
        for (int level = 0; level < 98; ++level) deep += "BEGIN:X-L" + QByteArray::number(level) + "\r\n";
        for (int level = 97; level >= 0; --level) deep += "END:X-L" + QByteArray::number(level) + "\r\n";
        QTest::newRow("unknown components 100 levels deep")
            << Calendar(Event("Глубоко", kYearly + deep)) << QStringList{"personal: Глубоко,1,1,2020,"}
            << QStringList();
        // libical printed "Encountered END before BEGIN" for each.
        QTest::newRow("END before any BEGIN")
            << "END:VEVENT\r\nEND:VCALENDAR\r\n" + Calendar("END:VALARM\r\n" + Event("После"))
            << QStringList{"personal: После,1,1,2020,"} << QStringList();
        // A stray END within an event refuses that event. The row before has stray END lines
        // outside any event, and there they are passed over.
        QTest::newRow("END of nothing open") << Calendar(Event("Лишнее", kYearly + "END:VTODO\r\n")) << QStringList()
                                             << QStringList{"Лишнее — лишняя строка END:VTODO"};
        QTest::newRow("line that is no content line")
            << Calendar(Event("Текст", kYearly + "просто текст\r\n")) << QStringList()
            << QStringList{"Текст — в событии строка не по правилам iCalendar (не «ИМЯ:значение»)"};
        // The file's line ends are CR LF, so the lone CR remains in the name, and as a control
        // character it makes the name unfit for a record.
        QTest::newRow("bare CR in a name")
            << Calendar(Event("Хвост\rX")) << QStringList() << QStringList{"Хвост\rX — в названии управляющий знак"};
        // With every CR LF turned into CR, the CR in the name is a line end like the others. The
        // name stops at "Хвост", and "продолжение" becomes a line of its own without the form of a
        // property.
        QTest::newRow("CR line ends, a CR in a name")
            << QByteArray(Calendar(Event("Хвост\rпродолжение"))).replace("\r\n", "\r") << QStringList()
            << QStringList{"Хвост — в событии строка не по правилам iCalendar (не «ИМЯ:значение»)"};
        QTest::newRow("event outside the calendar")
            << Event("Снаружи") + Calendar(Event("Внутри")) << QStringList{"personal: Внутри,1,1,2020,"}
            << QStringList{"Снаружи — событие вне календаря (вне BEGIN:VCALENDAR … END:VCALENDAR)"};
        QTest::newRow("event in a to-do")
            << Calendar("BEGIN:VTODO\r\n" + Event("В задаче") + "END:VTODO\r\n") << QStringList()
            << QStringList{"В задаче — событие внутри компонента «VTODO»"};
        // "Целое" is complete, yet it is refused too, because its calendar never ends. Each of the
        // two events gets the reason that fits it.
        QTest::newRow("calendar cut short")
            << "BEGIN:VCALENDAR\r\n" + Event("Целое") + Open("Оборванное") << QStringList()
            << QStringList{"Оборванное — событие не закрыто строкой END:VEVENT",
                           "Целое — календарь не закрыт строкой END:VCALENDAR"};

        // One date every year, or refused.
        QTest::newRow("cancelled") << Calendar(Event("Отменено", kYearly + "STATUS:CANCELLED\r\n")) << QStringList()
                                   << QStringList{"Отменено — событие отменено (STATUS:CANCELLED)"};
        // RSCALE=HEBREW counts the years by another calendar, so the event falls on a different
        // Gregorian date each year, although FREQ=YEARLY looks plain.
        QTest::newRow("another calendar's year")
            << Calendar(Event("Песах", "DTSTART;VALUE=DATE:20200409\r\nRRULE:RSCALE=HEBREW;FREQ=YEARLY\r\n"))
            << QStringList() << QStringList{"Песах — повторяется по календарю «HEBREW», не по григорианскому"};
        QTest::newRow("excluded dates")
            << Calendar(Event("Кроме", kYearly + "EXDATE;VALUE=DATE:20210101\r\n")) << QStringList()
            << QStringList{"Кроме — у повторения есть исключённые даты (EXDATE), календарь их не хранит"};
        QTest::newRow("excluding rule")
            << Calendar(Event("Правило", kYearly + "EXRULE:FREQ=YEARLY;INTERVAL=2\r\n")) << QStringList()
            << QStringList{"Правило — у повторения есть правило исключений (EXRULE), календарь его не хранит"};
        QTest::newRow("more dates") << Calendar(Event("Ещё", kYearly + "RDATE;VALUE=DATE:20200601\r\n"))
                                    << QStringList()
                                    << QStringList{
                                           "Ещё — у события есть дополнительные даты (RDATE), а в календаре одна дата"};
        QTest::newRow("more dates of a one-off")
            << Calendar(Event("Дважды", "DTSTART;VALUE=DATE:20200101\r\nRDATE;VALUE=DATE:20200601\r\n"))
            << QStringList()
            << QStringList{"Дважды — у события есть дополнительные даты (RDATE), а в календаре одна дата"};
        // This program's own rule beside RDATEs only while they are its dates.
        QTest::newRow("own rule, dates not the rule's")
            << Calendar(Event("Пасха", "DTSTART;VALUE=DATE:19000422\r\nRDATE;VALUE=DATE:19010414\r\n"
                                       "X-PERPETUAL-CALENDAR-RULE:Пасха\r\n"))
            << QStringList()
            << QStringList{"Пасха — у события есть дополнительные даты (RDATE), а в календаре одна дата"};
        // 29 November 2025 is a Saturday and the last Sunday of that month is the 30th. Start and
        // rule name different days, so the event is refused rather than one of them being chosen.
        QTest::newRow("yearly on a weekday, start off the rule")
            << Calendar(Event("День матери", "DTSTART;VALUE=DATE:20251129\r\n"
                                             "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU\r\n"))
            << QStringList() << QStringList{"День матери — дата начала не по правилу повторения"};
        // The start agrees with the rule here, as the 29th is the last Saturday. The rule also
        // gives Sunday the 30th, and a [moving] record holds one date a year.
        QTest::newRow("yearly on two weekdays")
            << Calendar(Event("Выходные", "DTSTART;VALUE=DATE:20251129\r\n"
                                          "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SA,-1SU\r\n"))
            << QStringList() << QStringList{"Выходные — повторяется не в одну дату"};
        QTest::newRow("weekday of every month")
            << Calendar(Event("Собрание", "DTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=MONTHLY;BYDAY=1MO\r\n"))
            << QStringList() << QStringList{"Собрание — повторяется не каждый год"};
        QTest::newRow("weekday rule that ends")
            << Calendar(Event("Пока", "DTSTART;VALUE=DATE:20251130\r\n"
                                      "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU;COUNT=3\r\n"))
            << QStringList() << QStringList{"Пока — повторение ограничено сроком"};
        // A yearly event with a time is refused, while a one-off with a time is added without it
        // and the loss is noted.
        QTest::newRow("timed yearly") << Calendar(
                                             Event("Будильник", "DTSTART:20200101T070000\r\nRRULE:FREQ=YEARLY\r\n"))
                                      << QStringList() << QStringList{"Будильник — событие со временем"};
        // Only two hours long, but it touches two dates, 5 and 6 July, and it is the dates that
        // count.
        QTest::newRow("timed across midnight")
            << Calendar(Event("Ночь", "DTSTART:20250705T230000\r\nDTEND:20250706T010000\r\n")) << QStringList()
            << QStringList{"Ночь — длится больше одного дня"};
        // 20:00 and four hours end at midnight exactly. The end is exclusive, so the event stays
        // within 5 July and is accepted.
        QTest::newRow("timed, a duration to midnight")
            << Calendar(Event("Вечер", "DTSTART:20250705T200000\r\nDURATION:PT4H\r\n"))
            << QStringList{"once: Вечер,5,7,2025,"} << QStringList();
        QTest::newRow("one-off before 1900") << Calendar(Event("Прадед", "DTSTART;VALUE=DATE:18990101\r\n"))
                                             << QStringList() << QStringList{"Прадед — год 1899 вне 1900–2099"};
        // The date would exist in a leap year, so the reason names the year. 30 February, two rows
        // on, exists in no year and gets the general reason.
        QTest::newRow("29 February of a common year")
            << Calendar(Event("Нет дня", "DTSTART;VALUE=DATE:19990229\r\n")) << QStringList()
            << QStringList{"Нет дня — в дате начала 1999-02-29 нет такого дня: год не високосный"};
        QTest::newRow("month 13") << Calendar(Event("Месяц", "DTSTART;VALUE=DATE:20001301\r\n")) << QStringList()
                                  << QStringList{"Месяц — в дате начала 2000-13-01 нет такого месяца"};
        QTest::newRow("day 32") << Calendar(Event("День", "DTSTART;VALUE=DATE:20000132\r\n")) << QStringList()
                                << QStringList{"День — в дате начала 2000-01-32 нет такого дня"};
        QTest::newRow("30 February") << Calendar(Event("Февраль", "DTSTART;VALUE=DATE:20000230\r\n")) << QStringList()
                                     << QStringList{"Февраль — в дате начала 2000-02-30 нет такого дня"};
        QTest::newRow("day 00") << Calendar(Event("Ноль", "DTSTART;VALUE=DATE:20000100\r\n")) << QStringList()
                                << QStringList{"Ноль — в дате начала 2000-01-00 нет такого дня"};
        QTest::newRow("week date") << Calendar(Event("Неделя", "DTSTART;VALUE=DATE:2020-W01-1\r\n")) << QStringList()
                                   << QStringList{"Неделя — дата начала «2020-W01-1» не в виде ГГГГММДД"};
        QTest::newRow("no start") << Calendar(Event("Когда", "RRULE:FREQ=YEARLY\r\n")) << QStringList()
                                  << QStringList{"Когда — нет даты начала"};
        // kYearly already has a DTSTART, so the added line is a second one. The event is refused
        // instead of the first or the last start being taken.
        QTest::newRow("two starts") << Calendar(Event("Два начала", kYearly + "DTSTART;VALUE=DATE:20200202\r\n"))
                                    << QStringList() << QStringList{"Два начала — в событии несколько строк DTSTART"};
        QTest::newRow("two rules") << Calendar(Event("Два правила", kYearly + "RRULE:FREQ=YEARLY\r\n")) << QStringList()
                                   << QStringList{"Два правила — несколько правил повторения"};
        // The value itself is a good date. It is the parameter of 1100 characters that takes the
        // line over its bound of 1024 bytes.
        QTest::newRow("start line over the bound")
            << Calendar(Event("Длинно", "DTSTART;X-A=" + QByteArray(1100, 'a') + ":20200101\r\n")) << QStringList()
            << QStringList{"Длинно — строка DTSTART длиннее 1024 байт"};
        // Nine parameters, A to I, are one more than a DTSTART line may have.
        QTest::newRow("nine parameters") << Calendar(Event("Параметры",
                                                           "DTSTART;A=1;B=2;C=3;D=4;E=5;F=6;G=7;H=8;I=9:20200101\r\n"))
                                         << QStringList()
                                         << QStringList{"Параметры — в строке DTSTART больше 8 параметров"};
        QTest::newRow("two values in a start")
            << Calendar(Event("Значения", "DTSTART:20200101,20200102\r\n")) << QStringList()
            << QStringList{"Значения — в строке DTSTART несколько значений"};
        QTest::newRow("unreadable rule")
            << Calendar(Event("Правило", "DTSTART:20200101\r\nRRULE:FREQ=YEARLY;UNTIL=never\r\n")) << QStringList()
            << QStringList{"Правило — правило повторения «FREQ=YEARLY;UNTIL=never» не разобрано"};

        // As other programs write them.
        QTest::newRow("Outlook all-day")
            << Calendar(Event("Outlook",
                              "DTSTART;TZID=\"W. Europe Standard Time\":20200101T000000\r\n"
                              "DTEND;TZID=\"W. Europe Standard Time\":20200102T000000\r\nRRULE:FREQ=YEARLY\r\n"
                              "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"))
            << QStringList{"personal: Outlook,1,1,2020,"} << QStringList();
        // On Moscow's clock this runs from 3:00 to 3:00 of the next day and would touch two dates.
        // The all-day flag makes the two midnights stand for whole days, leaving 1 January alone.
        QTest::newRow("Outlook all-day from midnight UTC")
            << Calendar(Event("Полночь", "DTSTART:20200101T000000Z\r\nDTEND:20200102T000000Z\r\n"
                                         "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"))
            << QStringList{"once: Полночь,1,1,2020,"} << QStringList();
        // The flag changes how the times are read but not the length: from the 1st to the
        // exclusive 3rd is two days.
        QTest::newRow("Outlook all-day of two days")
            << Calendar(Event("Два дня", "DTSTART:20200101T000000\r\nDTEND:20200103T000000\r\n"
                                         "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"))
            << QStringList() << QStringList{"Два дня — длится больше одного дня"};
        // The start is at 9:00, not midnight. The event is still accepted, as a one-off on its
        // date.
        QTest::newRow("Outlook flag on a timed event")
            << Calendar(Event("Утро", "DTSTART:20200101T090000\r\nX-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"))
            << QStringList{"once: Утро,1,1,2020,"} << QStringList();
        // BYMONTH and BYMONTHDAY only repeat what the start says, and the exclusive DTEND on the
        // 2nd leaves one day. Properties the import has no use for do not stand in its way.
        QTest::newRow("all-day with its end")
            << Calendar(Event("С концом", "DTSTART;VALUE=DATE:20200101\r\nDTEND;VALUE=DATE:20200102\r\n"
                                          "RRULE:FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1\r\nTRANSP:TRANSPARENT\r\n"
                                          "X-APPLE-TRAVEL-ADVISORY-BEHAVIOR:AUTOMATIC\r\n"))
            << QStringList{"personal: С концом,1,1,2020,"} << QStringList();
        // Blanks belong to the name and are kept. The expected line has three before it: one from
        // the label and two from the name.
        QTest::newRow("blanks around the name")
            << Calendar(Event("  Пробелы ")) << QStringList{"personal:   Пробелы ,1,1,2020,"} << QStringList();
        QTest::newRow("escaped text") << Calendar(Event("Точка\\; слэш \\\\ и \\x"))
                                      << QStringList{"personal: Точка; слэш \\ и \\x,1,1,2020,"} << QStringList();
        // Read no further than a name can go: the report gets its start.
        QTest::newRow("name past any record") << Calendar(Event(QByteArray(4 * 32767 + 1, 'a'))) << QStringList()
                                              << QStringList{QString(1024, 'a') + " — название длиннее 32 767 знаков"};
        // 4000 folds of 70 bytes unfold to 280,000 bytes, more than the 262,144 of 256 KiB, while
        // every single line stays short. The bound therefore has to be kept on the joined line.
        QByteArray folded;
        for (int i = 0; i < 4000; ++i) folded += "\r\n " + QByteArray(70, 'c');
        QTest::newRow("categories folded past the bound")
            << Calendar(Event("Категории", kYearly + "CATEGORIES:a" + folded + "\r\n")) << QStringList()
            << QStringList{"Категории — строка CATEGORIES длиннее 256 КиБ"};
        // As long as the categories above, yet the event is added: no field of a record comes from
        // the description, so its length costs nothing.
        QTest::newRow("description folded past the bound")
            << Calendar(Event("Описание", kYearly + "DESCRIPTION:a" + folded + "\r\n"))
            << QStringList{"personal: Описание,1,1,2020,"} << QStringList();
        QTest::newRow("long name folded")
            << Calendar(Event(QByteArray(70, 'a') + "\r\n " + QByteArray(70, 'b')))
            << QStringList{"personal: " + QByteArray(70, 'a') + QByteArray(70, 'b') + ",1,1,2020,"} << QStringList();
    }
    void hostileAndRealWorldFile() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, added);
        QFETCH(QStringList, refused);
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        // Standard error is caught only around the import and released by Text in the next check,
        // so the messages of failed checks still reach the real one.
        ErrorOutput errors;
        const IcsImport result = ImportIcs(memo, text.toStdString(), false);
        QCOMPARE(errors.Text(), std::string());
        QCOMPARE(result.status, IcsImport::Status::Done);
        QCOMPARE(RecordLines(memo), added);
        // Refusals returns its lines sorted, so the table's list has to be put in the same order.
        refused.sort();
        QCOMPARE(Refusals(result), refused);
        // With nothing to add there must be no rewrite that changes a byte, not even to create the
        // empty dated sections.
        if (added.isEmpty()) QCOMPARE(ReadBytes(memo), std::string(kEmptySections));
    }

    // What each alarm of a yearly event becomes: the lead, and the note the
    // report shows with the event.
    void alarm_data() {
        QTest::addColumn<QByteArray>("alarms");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("note");
        const auto alarm = [](const QByteArray &trigger) {
            return "BEGIN:VALARM\r\nACTION:DISPLAY\r\n" + trigger + "\r\nEND:VALARM\r\n";
        };
        // In a yearly record a lead of 0 does not mean the day itself, so the import takes 1, the
        // nearest that still reminds then, and says so in the note. Dated records do store 0, as
        // datedAlarm checks.
        const QString onTheDay = "напоминание в день события поставлено за 1 дн., ближайшее, что напомнит в этот день";
        QTest::newRow("at the start") << alarm("TRIGGER:PT0S") << "1" << onTheDay;
        QTest::newRow("0 days before") << alarm("TRIGGER:-P0D") << "1" << onTheDay;
        QTest::newRow("9 in the morning") << alarm("TRIGGER:PT9H") << "1" << onTheDay;
        // One hour before midnight is 23:00 on 31 December. The lead counts calendar days and not
        // full 24 hours, so it is 1, and no note is needed.
        QTest::newRow("the evening before") << alarm("TRIGGER:-PT1H") << "1"
                                            << "";
        // Without DTEND an all-day event ends at the midnight after it, 2 January. One day before
        // that is the start of 1 January, so the alarm falls on the day itself.
        QTest::newRow("a day before the end") << alarm("TRIGGER;RELATED=END:-P1D") << "1" << onTheDay;
        // Counted from the end at 2 January, three days back is 30 December, two days before the
        // date.
        QTest::newRow("3 days before the end") << alarm("TRIGGER;RELATED=END:-P3D") << "2"
                                               << "";
        QTest::newRow("related start") << alarm("TRIGGER;RELATED=START:-P3D") << "3"
                                       << "";
        // 9:00 UTC is noon on 30 December 2019 in Moscow, two calendar days before 1 January 2020.
        QTest::newRow("at a time before the start") << alarm("TRIGGER;VALUE=DATE-TIME:20191230T090000Z") << "2"
                                                    << "";
        // Before the next year's date, late in the first year.
        QTest::newRow("at a time in a later year") << alarm("TRIGGER;VALUE=DATE-TIME:20241229T000000Z") << "3"
                                                   << "";
        // A record has room for one lead, and the longest wins: of 1 day and 1 week it is 7.
        QTest::newRow("two alarms") << alarm("TRIGGER:-P1D") + alarm("TRIGGER:-P1W") << "7"
                                    << "";
        QTest::newRow("beyond the editor's limit") << alarm("TRIGGER:-P400D") << "365"
                                                   << "напоминание за 400 дн. сокращено до 365";
        // 25 hours after midnight is 1:00 on 2 January, and a lead only counts backwards. The
        // event is kept without an alarm, and the note tells of the one dropped.
        QTest::newRow("after the day") << alarm("TRIGGER:PT25H") << ""
                                       << "напоминание после дня события не перенесено";
        // The late alarm is noted but does not spoil the good one: the lead of 2 still comes from
        // the other.
        QTest::newRow("after the day and before it") << alarm("TRIGGER:P2D") + alarm("TRIGGER:-P2D") << "2"
                                                     << "напоминание после дня события не перенесено";
        QTest::newRow("unreadable") << alarm("TRIGGER:soon") << ""
                                    << "напоминание «soon» не разобрано и не перенесено";
        // RELATED knows only START and END. The duration is readable, but not what it counts from,
        // so the alarm is dropped and not guessed at.
        QTest::newRow("unknown relation") << alarm("TRIGGER;RELATED=MIDDLE:-P1D") << ""
                                          << "напоминание «-P1D» не разобрано и не перенесено";
        QTest::newRow("no time") << alarm("DESCRIPTION:x") << ""
                                 << "напоминание без срока (TRIGGER) не перенесено";
        // Both triggers are in one alarm, unlike the row with two alarms, where each has its own.
        // Neither is taken.
        QTest::newRow("two times") << alarm("TRIGGER:-P1D\r\nTRIGGER:-P2D") << ""
                                   << "напоминание с несколькими сроками (TRIGGER) не перенесено";
    }
    void alarm() {
        QFETCH(QByteArray, alarms);
        QFETCH(QString, lead);
        QFETCH(QString, note);
        // Only the reading is tested, with no file involved. An alarm that cannot be taken over
        // must never refuse its event, hence the check that refused is empty.
        const IcsReading reading = ReadIcsEvents(Calendar(Event("Событие", kYearly + alarms)).toStdString(), false);
        QVERIFY(reading.refused.empty());
        QCOMPARE(reading.entries.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(reading.entries[0].record.Lead), lead);
        QCOMPARE(QString::fromStdString(reading.entries[0].note), note);
    }

    // A file beyond a bound is refused whole, before anything is read into memo.ini.
    void fileRefusedWhole_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QByteArray deep = "BEGIN:VCALENDAR\r\n";
        // 100 levels on top of VCALENDAR make 101. Nothing is closed, and the depth is still the
        // reason given.
        for (int level = 0; level < 100; ++level) deep += "BEGIN:X-L\r\n";
        QTest::newRow("101 levels") << deep << "компоненты вложены глубже 100 уровней";
        QByteArray events = "BEGIN:VCALENDAR\r\n";
        // The loop runs up to and including the limit, so it writes one event more than allowed.
        // They have neither name nor date, and no refusal of theirs may be listed.
        for (std::size_t i = 0; i <= kMaxIcsEvents; ++i) events += "BEGIN:VEVENT\r\nEND:VEVENT\r\n";
        QTest::newRow("one event too many") << events + "END:VCALENDAR\r\n"
                                            << "в файле больше 200 000 событий";
        QTest::newRow("one byte too many") << QByteArray(kMaxIcsBytes + 1, ' ') << "файл больше 64 МиБ";
    }
    void fileRefusedWhole() {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        // The view hands the bytes over as they are; toStdString would first copy the whole text,
        // which is over 64 MiB in the last row.
        const IcsImport result = ImportIcs(memo, std::string_view(text.constData(), std::size_t(text.size())), false);
        QCOMPARE(result.status, IcsImport::Status::Refused);
        QCOMPARE(QString::fromStdString(result.refusal), reason);
        // The refusal is for the file, so neither list may hold events, not even those read before
        // the bound was reached.
        QVERIFY(result.refused.empty() && result.added.empty());
        QCOMPARE(ReadBytes(memo), std::string(kEmptySections));
    }

    // As the window does at its start: a missing memo.ini is made first.
    void importIntoMissingFile() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        const IcsImport result = ImportIcs(memo, Calendar(Event("Новое")).toStdString(), false);
        QCOMPARE(result.status, IcsImport::Status::Done);
        QCOMPARE(result.added.size(), std::size_t{1});
        const EventFile content = ReadEventFile(memo);
        QCOMPARE(content.Status(), ReadStatus::Ok);
        QCOMPARE(SectionLines(memo, true).first(), QStringLiteral("Новое,1,1,2020,"));
        // The default file around it, every line of it kept.
        std::vector<std::string> expected = DefaultEventLines();
        const auto header = std::find(expected.begin(), expected.end(), "[personal]");
        // The new line is expected directly below the [personal] header, with all the default
        // lines before and after it unchanged.
        expected.insert(header + 1, "Новое,1,1,2020,");
        // The lines are copied into strings because the file hands out views, which do not compare
        // with a vector of strings as a whole.
        QCOMPARE(std::vector<std::string>(content.Lines().begin(), content.Lines().end()), expected);
    }

    // Files as calendar programs and holiday feeds write them: one-off
    // dates all-day and timed, in UTC and in a zone of their own, and
    // holidays on a weekday of a month.
    void realWorldDatedFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("notes"); // "name: note" of each added entry with one

        // The dentist's alarm is 39 hours before midnight of 14 March, 9:00 on the 12th, hence 2.
        // The meeting's is at 18:00 on its own day, hence 0. The two-week holiday is refused and
        // so appears neither in the lines nor in the notes.
        QTest::newRow("a program's export")
            << QByteArray(R"(BEGIN:VCALENDAR
PRODID:-//Google Inc//Google Calendar 70.9054//EN
VERSION:2.0
CALSCALE:GREGORIAN
METHOD:PUBLISH
X-WR-CALNAME:Мой календарь
X-WR-TIMEZONE:Europe/Moscow
BEGIN:VTIMEZONE
TZID:Europe/Moscow
X-LIC-LOCATION:Europe/Moscow
BEGIN:STANDARD
TZOFFSETFROM:+0300
TZOFFSETTO:+0300
TZNAME:MSK
DTSTART:19700101T000000
END:STANDARD
END:VTIMEZONE
BEGIN:VEVENT
DTSTART;VALUE=DATE:20250314
DTEND;VALUE=DATE:20250315
DTSTAMP:20250301T090000Z
UID:3f1c2a@google.com
CREATED:20250301T085900Z
DESCRIPTION:
LAST-MODIFIED:20250301T085900Z
SEQUENCE:0
STATUS:CONFIRMED
SUMMARY:Приём у стоматолога
TRANSP:TRANSPARENT
BEGIN:VALARM
ACTION:DISPLAY
DESCRIPTION:This is an event reminder
TRIGGER:-P1DT15H
END:VALARM
END:VEVENT
BEGIN:VEVENT
DTSTART;TZID=Europe/Moscow:20250520T183000
DTEND;TZID=Europe/Moscow:20250520T193000
DTSTAMP:20250301T090000Z
UID:8a7b6c@google.com
SUMMARY:Родительское собрание
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:-PT30M
END:VALARM
END:VEVENT
BEGIN:VEVENT
DTSTART:20251231T220000Z
DTEND:20251231T230000Z
DTSTAMP:20250301T090000Z
UID:9d8e7f@google.com
SUMMARY:Созвон с Владивостоком
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:-PT3H
END:VALARM
END:VEVENT
BEGIN:VEVENT
DTSTART;VALUE=DATE:20250801
DTEND;VALUE=DATE:20250815
UID:1a2b3c@google.com
SUMMARY:Отпуск
END:VEVENT
END:VCALENDAR
)")
            << QStringList{"once: Приём у стоматолога,14,3,2025,2", "once: Родительское собрание,20,5,2025,0",
                           "once: Созвон с Владивостоком,1,1,2026,1"}
            // 22:00 UTC on 31 December is 1:00 on 1 January in Moscow, its
            // alarm three hours before on the day before.
            << QStringList{"Родительское собрание: время 18:30 не перенесено",
                           "Созвон с Владивостоком: время 01:00 не перенесено"};
        // Each Easter has its own date and no rule, so each becomes a one-off of its own. In "4TH"
        // the letters are the weekday: the fourth Thursday, and 23 November 2000 is one. The
        // expected lines stand in order of section, so the feed's last event comes first.
        QTest::newRow("a holiday feed") << QByteArray(R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Holidays//RU
BEGIN:VEVENT
UID:easter-2025@holidays
DTSTART;VALUE=DATE:20250420
SUMMARY:Пасха
CATEGORIES:Праздники
END:VEVENT
BEGIN:VEVENT
UID:easter-2026@holidays
DTSTART;VALUE=DATE:20260412
SUMMARY:Пасха
CATEGORIES:Праздники
END:VEVENT
BEGIN:VEVENT
UID:mother@holidays
DTSTART;VALUE=DATE:19981129
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU
SUMMARY:День матери
END:VEVENT
BEGIN:VEVENT
UID:thanksgiving@holidays
DTSTART;VALUE=DATE:20001123
RRULE:FREQ=YEARLY;BYDAY=4TH;BYMONTH=11;WKST=MO
SUMMARY:День благодарения
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:PT9H
END:VALARM
END:VEVENT
BEGIN:VEVENT
UID:victory@holidays
DTSTART;VALUE=DATE:20000509
RRULE:FREQ=YEARLY
CATEGORIES:national
SUMMARY:День Победы
END:VEVENT
END:VCALENDAR
)")
                                        << QStringList{"national: День Победы,9,5,", "once: Пасха,20,4,2025,",
                                                       "once: Пасха,12,4,2026,",
                                                       "moving: День матери,последнее воскресенье ноября,",
                                                       "moving: День благодарения,четвёртый четверг ноября,0"}
                                        << QStringList();
    }
    void realWorldDatedFile() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, notes);
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        const IcsImport result = ImportIcs(memo, text.toStdString(), false);
        QCOMPARE(result.status, IcsImport::Status::Done);
        QCOMPARE(RecordLines(memo), lines);
        QStringList noted;
        // Entries without a note are left out, so an unexpected note fails the comparison just as
        // an absent one does.
        for (const IcsEntry &entry : result.added)
            if (!entry.note.empty()) noted << QString::fromStdString(entry.record.Name + ": " + entry.note);
        QCOMPARE(noted, notes);
        // Taken again, nothing is new.
        const std::string imported = ReadBytes(memo);
        const IcsImport again = ImportIcs(memo, text.toStdString(), false);
        QVERIFY(again.added.empty());
        // Every line written the first time is found again, the one-off and the moving records as
        // well as the yearly ones.
        QCOMPARE(again.present.size(), std::size_t(lines.size()));
        QCOMPARE(ReadBytes(memo), imported);
    }

    // Alarms of the dated records, whose lead of 0 is the day itself: counted
    // from the date's midnight, a timed event's too.
    void datedAlarm_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("alarm");
        QTest::addColumn<QString>("lead");
        QTest::newRow("all-day, on the day") << QByteArray("DTSTART;VALUE=DATE:20250705") << QByteArray("PT9H") << "0";
        QTest::newRow("all-day, a day before")
            << QByteArray("DTSTART;VALUE=DATE:20250705") << QByteArray("-P1D") << "1";
        QTest::newRow("10:00, a quarter before")
            << QByteArray("DTSTART:20250705T100000") << QByteArray("-PT15M") << "0";
        // 11 hours before 10:00 is 23:00 on 4 July. Less than a day has passed, but the date is
        // another one, so the lead is 1.
        QTest::newRow("10:00, 11 hours before") << QByteArray("DTSTART:20250705T100000") << QByteArray("-PT11H") << "1";
        QTest::newRow("10:00, at 5:00 UTC, 8:00 in Moscow")
            << QByteArray("DTSTART:20250705T100000") << QByteArray("VALUE=DATE-TIME:20250705T050000Z") << "0";
        // By its UTC date this alarm would be on the day before. On the local clock it is already
        // 5 July, and that clock decides.
        QTest::newRow("10:00, at 22:00 UTC the day before, 1:00 in Moscow")
            << QByteArray("DTSTART:20250705T100000") << QByteArray("VALUE=DATE-TIME:20250704T220000Z") << "0";
        QTest::newRow("10:00, at 20:00 UTC the day before, 23:00 in Moscow")
            << QByteArray("DTSTART:20250705T100000") << QByteArray("VALUE=DATE-TIME:20250704T200000Z") << "1";
        // Both ends move to the local clock: 10:00 UTC is 13:00 in Moscow, and 12 hours earlier is
        // 1:00 on the same day.
        QTest::newRow("10:00 UTC, 12 hours before")
            << QByteArray("DTSTART:20250705T100000Z") << QByteArray("-PT12H") << "0";
        QTest::newRow("weekday rule, 2 days before")
            << QByteArray("DTSTART;VALUE=DATE:20251130\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU")
            << QByteArray("-P2D") << "2";
    }
    void datedAlarm() {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, alarm);
        QFETCH(QString, lead);
        // An absolute time brings its VALUE parameter along, which follows the property name after
        // a semicolon; a plain duration follows after a colon.
        const QByteArray trigger = alarm.startsWith("VALUE") ? "TRIGGER;" + alarm : "TRIGGER:" + alarm;
        const QByteArray body = start + "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n" + trigger + "\r\nEND:VALARM\r\n";
        const IcsReading reading = ReadIcsEvents(Calendar(Event("Событие", body)).toStdString(), false);
        QVERIFY(reading.refused.empty());
        QCOMPARE(reading.entries.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(reading.entries[0].record.Lead), lead);
        // The note may tell that the time was dropped, but these alarms are all taken over
        // exactly, so it must not speak of a reminder.
        QVERIFY(!QString::fromStdString(reading.entries[0].note).contains("напоминание"));
    }

    // [once] and [moving] records go to the ends of their sections, made
    // where missing, in the one rewrite that also fills [personal]: one
    // new file renamed over memo.ini.
    void datedRecordsPlacement_data() {
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<QByteArray>("expected"); // empty: refused, nothing changed

        const QByteArray sections = "[national]\nEnd [national]\n[personal]\nEnd [personal]\n";
        // Both sections are made at the end of the file, [once] first, each with a line of a
        // single blank before it.
        QTest::newRow("no dated section yet")
            << sections + "[week]\nFirst\nEnd [week]\n"
            << QByteArray("[national]\nEnd [national]\n[personal]\nРодился,1,1,2000,\nEnd [personal]\n[week]\nFirst\n"
                          "End [week]\n \n[once]\nПриём,14,3,2025,\nEnd [once]\n \n[moving]\n"
                          "День матери,последнее воскресенье ноября,\nEnd [moving]\n");
        // The new records go below those already there, and the existing lines stay as they are.
        QTest::newRow("both there, with records")
            << sections + "[week]\nFirst\nEnd [week]\n[once]\nБыло,1,1,2024,\nEnd [once]\n[moving]\n"
                          "Троица,Пасха+49,\nEnd [moving]\n"
            << QByteArray(
                   "[national]\nEnd [national]\n[personal]\nРодился,1,1,2000,\nEnd [personal]\n[week]\nFirst\n"
                   "End [week]\n[once]\nБыло,1,1,2024,\nПриём,14,3,2025,\nEnd [once]\n[moving]\nТроица,Пасха+49,\n"
                   "День матери,последнее воскресенье ноября,\nEnd [moving]\n");
        // The new [once] is parted from [moving] by a line with a single blank, and none is put
        // between End [week] and it.
        QTest::newRow("[moving] alone: [once] goes before it")
            << sections + "[week]\nFirst\nEnd [week]\n[moving]\nEnd [moving]\n"
            << QByteArray("[national]\nEnd [national]\n[personal]\nРодился,1,1,2000,\nEnd [personal]\n[week]\nFirst\n"
                          "End [week]\n[once]\nПриём,14,3,2025,\nEnd [once]\n \n[moving]\n"
                          "День матери,последнее воскресенье ноября,\nEnd [moving]\n");
        // The readers take a [once] before End [week] for no section of its
        // own: a record named like a header there is not one either.
        QTest::newRow("a header's look-alike in [once]")
            << QByteArray("[national]\nEnd [national]\n[week]\nFirst\nEnd [week]\n[once]\n[personal]\nEnd [once]\n")
            << QByteArray();
        // The header is there but End [personal] is not, so there is no certain place for a new
        // record. This is reported like a header that is not there at all.
        QTest::newRow("[personal] never ended")
            << QByteArray("[national]\nEnd [national]\n[personal]\n") << QByteArray();
    }
    void datedRecordsPlacement() {
        QFETCH(QByteArray, memo);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath("memo.ini").toStdString();
        // The mark makes the file UTF-8. Without it the Russian names in the existing sections
        // would be read as Windows-1251.
        QVERIFY(WriteBytes(path, "\xEF\xBB\xBF" + memo.toStdString()));
        const QByteArray text = Calendar(Event("Родился", "DTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=YEARLY\r\n") +
                                         Event("Приём", "DTSTART;VALUE=DATE:20250314\r\n") +
                                         Event("День матери", "DTSTART;VALUE=DATE:20251130\r\n"
                                                              "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=-1SU\r\n"));
        // No fault is set here; the object only serves to record the file calls of the import.
        pc::test::FaultyFileOps calls;
        // Run in a lambda so that the recording ends with the import, before the checks below read
        // the file themselves.
        const IcsImport result = [&] {
            const ScopedFileOps scoped(calls);
            return ImportIcs(path, text.toStdString(), false);
        }();
        if (expected.isEmpty()) {
            QCOMPARE(result.status, IcsImport::Status::NoSection);
            QVERIFY(!result.missingSection.empty());
            QCOMPARE(ReadBytes(path), "\xEF\xBB\xBF" + memo.toStdString());
            return;
        }
        QCOMPARE(result.status, IcsImport::Status::Done);
        QCOMPARE(result.added.size(), std::size_t{3});
        QCOMPARE(ReadBytes(path), "\xEF\xBB\xBF" + expected.toStdString());
        // Counts only renames that succeeded and had memo.ini as their target. One means that the
        // yearly, one-off and moving records all arrived together and no state between was ever
        // visible.
        const auto renames = std::count_if(calls.calls.begin(), calls.calls.end(), [&](const pc::test::OpRecord &r) {
            return r.op == pc::test::Op::Rename && r.result == 0 && r.target == path.string();
        });
        QCOMPARE(renames, 1);
    }

    // Export, import into empty sections, export again: [once] and [moving]
    // come back as the same records (a rule in the export's spelling), the
    // second export is the first byte for byte, a second import adds nothing.
    void datedRoundTrip() {
        // Covers the first and the last year allowed, 29 February, leads of 0, 365 and none, a
        // name that needs escaping, and one record that occurs twice.
        const std::vector<std::string> once = {"Приём у стоматолога,14,3,2025,3",
                                               "Выходной,2,1,2026,0",
                                               "Високосный день,29,2,2028,",
                                               "Выходной,2,1,2026,0",
                                               "Точка; с \\ и \"кавычками\",1,1,1900,365",
                                               "Последний,31,12,2099,"};
        // Easter with days added and taken away, the Western Easter, and weekday rules.
        // "четвертый" is spelled with "е" on purpose, and not every December has a fifth Friday.
        const std::vector<std::string> moving = {"Пасха,Пасха,",
                                                 "Троица,Пасха+49,1",
                                                 "Прощёное воскресенье,Пасха-49,",
                                                 "Страстная пятница,Западная Пасха-2,0",
                                                 "День матери,последнее воскресенье ноября,7",
                                                 "День благодарения,четвертый четверг ноября,",
                                                 "Пятница,пятая пятница декабря,",
                                                 "День строителя,второе воскресенье августа,365"};
        std::string bytes = "[national]\nЁлка,1,1,\nEnd [national]\n[personal]\nЮбилей,3,3,1990,\nEnd [personal]\n"
                            "[week]\nFirst\nEnd [week]\n[once]\n";
        for (const std::string &line : once) bytes += line + "\n";
        // The remark looks like a record but for its leading apostrophe. The export has to leave
        // it out, so it is the one line missing from the comparison.
        bytes += "'ремарка,1,1,2020,\nEnd [once]\n[moving]\n";
        for (const std::string &line : moving) bytes += line + "\n";
        bytes += "End [moving]\n";
        QTemporaryDir dir;
        const std::filesystem::path source = dir.filePath("source.ini").toStdString();
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(source, "\xEF\xBB\xBF" + bytes));
        const auto exportOf = [](const std::filesystem::path &path) {
            const EventFile content = ReadEventFile(path);
            // The stamp is fixed: if it were the current time, the two exports could differ in it
            // alone and never compare equal byte for byte.
            return ExportIcs(content.Lines(), IcsStamp{2026, 3, 1, 9, 30, 0}, content.Format());
        };
        const auto recordsOf = [](const std::filesystem::path &path) {
            const EventFile content = ReadEventFile(path);
            QStringList records;
            // Each record is parsed and its line built anew, which puts rules into one spelling.
            // Comparing raw lines would fail on "четвертый", which comes back as "четвёртый".
            for (const DatedRecord &r : ReadDatedRecords(content.Lines()).records) {
                const std::string line = r.section == kOnceSection ? BuildOnceLine(r.name, r.date, r.lead)
                                                                   : BuildMovingLine(r.name, r.rule, r.lead);
                records << QString::number(r.section) + ": " + QString::fromStdString(line);
            }
            return records;
        };
        const IcsExport first = exportOf(source);
        QCOMPARE(first.leftOut.size(), std::size_t{1}); // the remark
        // One national, one personal, 6 one-off and 8 moving records: 16 events.
        QCOMPARE(first.events, int(2 + once.size() + moving.size()));

        QVERIFY(WriteBytes(memo, "\xEF\xBB\xBF[national]\nEnd [national]\n[personal]\nEnd [personal]\n"));
        const IcsImport result = ImportIcs(memo, first.text, false);
        QCOMPARE(result.status, IcsImport::Status::Done);
        QVERIFY2(result.refused.empty(), qPrintable(Refusals(result).join("\n")));
        QCOMPARE(recordsOf(memo), recordsOf(source));
        // The record written with "е" in the source now has the spelling with "ё" in the file
        // itself.
        QCOMPARE(SectionLines(memo, kMovingSection)[5], QStringLiteral("День благодарения,четвёртый четверг ноября,"));
        QCOMPARE(exportOf(memo).text, first.text);

        const std::string imported = ReadBytes(memo);
        const IcsImport again = ImportIcs(memo, first.text, false);
        QVERIFY(again.added.empty());
        // Duplicates count one by one: both "Выходной" events have to find a record of their own,
        // or the number would fall short.
        QCOMPARE(again.present.size(), std::size_t(first.events));
        QCOMPARE(ReadBytes(memo), imported);
    }

    // Export, import into empty sections, export again: every record the
    // export writes comes back as it stood, spelling and duplicates kept, and
    // the second export is the first byte for byte; a second import adds nothing.
    void exportImportExportIsTheIdentity_data() {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("Windows-1251, CR LF") << false;
        QTest::newRow("UTF-8, LF") << true;
    }
    void exportImportExportIsTheIdentity() {
        QFETCH(bool, utf8);
        // Many fields are spelled in ways a date cannot carry: "02", " 3", "2.0", a lead of "007"
        // or a word. They can only come back if the export writes the fields beside the date and
        // the import reads them.
        QStringList national = {"Новый Год,1,1,7",
                                "Похмелье после Нового Года,2,1,",
                                "Касьянов день,29,2,",
                                "День Конституции,12,12,365",
                                "Пробел в конце ,3,1,",
                                "  Пробелы в начале,4,1,",
                                "Месяц с нулём,5,02,",
                                "Месяц с пробелом,6, 3,",
                                "Месяц 2.0,15,2.0,",
                                "Напоминание 0,7,1,0",
                                "Напоминание 1000,8,1,1000",
                                "Напоминание с пробелом,9,1, 7",
                                "Напоминание 007,10,1,007",
                                "Напоминание словом,11,1,скоро",
                                "Отрицательное,12,1,-5",
                                "Дважды,13,1,",
                                "Дважды,13,1,",
                                "Точка; с \\ и \"кавычками\",14,1,"};
        // "Trailing " and "Trailing" differ by one blank and must stay two records. The years 1850
        // and 3000 lie outside the range for dated records and are still kept here.
        QStringList personal = {"Trailing ,1,1,1990,",    "Trailing,1,1,1990,",    "День рождения бабушки,23,8,1941,15",
                                "Високосная,29,2,2004,1", "Прадед,6,6,1850,",      "Год с нулём,7,7,01990,",
                                "Ноль,8,8,1990,0",        "Большой год,9,9,3000,3"};
        // Added for the UTF-8 run only, since Windows-1251 has no such character and the encoding
        // below would have no result to give.
        if (utf8) personal << "Торт 🎂,4,4,2020,";
        std::string bytes = utf8 ? "[national]\n" : "[national]\r\n";
        const char *const end = utf8 ? "\n" : "\r\n";
        for (const QString &line : national) bytes += line.toStdString() + end;
        bytes += std::string("End [national]") + end + "[personal]" + end;
        for (const QString &line : personal) bytes += line.toStdString() + end;
        bytes += std::string("End [personal]") + end;
        QTemporaryDir dir;
        const std::filesystem::path source = dir.filePath("source.ini").toStdString();
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        // The text is put together in UTF-8 and encoded as a whole. The result is used unchecked,
        // so every name above must stay within Windows-1251.
        if (!utf8) bytes = *EncodeCp1251(bytes);
        QVERIFY(WriteBytes(source, bytes));
        const auto exportOf = [](const std::filesystem::path &path) {
            const EventFile content = ReadEventFile(path);
            return ExportIcs(content.Lines(), IcsStamp{2026, 3, 1, 9, 30, 0}, content.Format());
        };
        const IcsExport first = exportOf(source);
        QVERIFY(first.leftOut.empty());
        // 18 national and 8 personal records, with one more in the UTF-8 run: 26 or 27 events.
        QCOMPARE(first.events, int(national.size() + personal.size()));

        // Marked, as an ASCII file would be read as Windows-1251.
        const std::string empty = utf8 ? "\xEF\xBB\xBF[national]\nEnd [national]\n[personal]\nEnd [personal]\n"
                                       : "[national]\r\nEnd [national]\r\n[personal]\r\nEnd [personal]\r\n";
        QVERIFY(WriteBytes(memo, utf8 ? empty : *EncodeCp1251(empty)));
        const IcsImport result = ImportIcs(memo, first.text, false);
        QCOMPARE(result.status, IcsImport::Status::Done);
        QVERIFY2(result.refused.empty(), qPrintable(Refusals(result).join("\n")));
        // The lines are compared raw and in order, unlike in datedRoundTrip, because here even the
        // spelling of each field has to come back.
        QCOMPARE(SectionLines(memo, false), national);
        QCOMPARE(SectionLines(memo, true), personal);
        QCOMPARE(exportOf(memo).text, first.text);

        const std::string imported = ReadBytes(memo);
        const IcsImport again = ImportIcs(memo, first.text, false);
        QVERIFY(again.added.empty());
        QCOMPARE(again.present.size(), std::size_t(national.size() + personal.size()));
        QCOMPARE(ReadBytes(memo), imported);
    }

    // Fields the import reads back only while the event still says what
    // they say: changed in another program, the event's own date and alarm count.
    void recordFieldsOfAChangedEvent_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("line");
        QTest::newRow("as exported") << QByteArray() << QByteArray() << "Месяц с нулём,5,02,0";
        // The stored fields still say 5 February while the event now says the 6th, so all of them
        // are dropped. Day, month and the alarm's 365 days are taken from the event, and the "02"
        // and the lead of 0 are gone.
        QTest::newRow("date moved") << QByteArray("DTSTART;VALUE=DATE:20000205")
                                    << QByteArray("DTSTART;VALUE=DATE:20000206") << "Месяц с нулём,6,2,365";
        QTest::newRow("alarm changed") << QByteArray("TRIGGER:-P365D") << QByteArray("TRIGGER:-P2D")
                                       << "Месяц с нулём,5,2,2";
        // The fields were written for a national record, which has no year. As a personal one it
        // needs a year, so the line is built from the event: 2000 from its start and 365 from its
        // alarm.
        QTest::newRow("fields of another section")
            << QByteArray("CATEGORIES:national") << QByteArray("CATEGORIES:personal") << "Месяц с нулём,5,2,2000,365";
    }
    void recordFieldsOfAChangedEvent() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, line);
        const std::vector<std::string_view> lines = {"[national]", "Месяц с нулём,5,02,0", "End [national]"};
        QByteArray text = QByteArray::fromStdString(ExportIcs(lines, IcsStamp{}).text);
        // Makes sure that the export did write the fields. Without them the changed rows would
        // pass even if the import never compared anything.
        QVERIFY(text.contains("X-PERPETUAL-CALENDAR-FIELDS:5\\,02\\,0\r\n"));
        if (!from.isEmpty()) {
            // If the export came to spell this line differently, the replacement would do nothing
            // and the row would test an unchanged event. This check makes that visible.
            QVERIFY(text.contains(from));
            text.replace(from, to);
        }
        const IcsReading reading = ReadIcsEvents(text.toStdString(), false);
        QCOMPARE(reading.entries.size(), std::size_t{1});
        const IcsEntry &entry = reading.entries[0];
        // Compares the line an entry would be written as, so the choice between stored fields and
        // the event's own is seen without writing a file.
        QCOMPARE(QString::fromStdString(IcsEntryLine(entry)), line);
    }
};

// Needs no display, as it starts only a core application. The moc output is included after the
// class because the class is declared in a source file, and its meta-object code needs the full
// definition.
QTEST_GUILESS_MAIN(TestIcsImport)
#include "test_ics_import.moc"
