/*
 * Drives the event editor's text rules with tables of typed entries and small in-memory event
 * files, comparing whole results. An entry goes through the leading-zero rule, then the check that
 * yields a line or refuses it, then the parser that reads it back. Saves, deletes and adds are
 * built as change objects and applied to a list of lines, so a test sees both what changed and
 * what stayed. A search result taken earlier can be handed to a save or delete, which then checks
 * that the event is still the same; one test carries this through to a file on disk.
 */
#include "editor/event_edit.h"

#include "events/store/event_file.h"
#include "support/apply_change.h"
#include "support/file_helpers.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using pc::test::Inserted;
using pc::test::QtLines;
using pc::test::Removed;
using pc::test::Replaced;
using pc::test::StdLines;
using pc::test::Strings;
using pc::test::Views;

namespace {

// Stands for an empty optional in the QString column, so one table can hold both written lines and
// refusals. No row expects this text as a real line.
const QString kRefused = QStringLiteral("<refused>");

// A name of free text, one of each section, a remark right after the first
// "Рождество", and the name again in the [week] block.
const QStringList kFile{
    "Шапка",
    "Рождество,1,1,1",
    " ",
    "[national]",
    "Рождество,7,1,7",
    "'ремарка",
    "Новый Год,1,1,7",
    "Рождество,25,12,",
    "End [national]",
    " ",
    "[personal]",
    "Рождество,7,1,1990,5",
    "Мама,8,3,1950,10",
    "End [personal]",
    " ",
    "[week]",
    "Рождество",
    "First",
    "End [week]",
};

// A personal and a national "Иван", and [once] and [moving] records of that
// name after [week], the first of them behind a "[personal]" line.
const QStringList kDatedFile{
    "[national]",       // 0
    "Иван,1,1,15",      // 1
    "End [national]",   // 2
    " ",                // 3
    "[personal]",       // 4
    "Иван,1,1,1980,15", // 5
    "End [personal]",   // 6
    "[week]",           // 7
    "First",            // 8
    "End [week]",       // 9
    "[once]",           // 10
    "[personal]",       // 11
    "Иван,1,1,1980,15", // 12
    "[national]",       // 13
    "Иван,1,1,15",      // 14
    "End [once]",       // 15
    "[moving]",         // 16
    "Иван,Пасха,15",    // 17
    "End [moving]",     // 18
};

} // namespace

// Qt Test runs a slot named x_data first and then x once for each row it made. The slots share
// only the constants above, which nothing modifies, so their order does not matter. QFETCH finds a
// column by name and type, so renaming or retyping a column means changing both slots of the pair.
class TestEventEdit : public QObject {
    Q_OBJECT

private slots:
    // The leading-zero rule and every check of an entry, from the typed
    // fields to the line written or its refusal.
    // One row of cases a line, as the table reads.
    // clang-format off
    void entry_data() {
        // Each row must supply its values in the order the columns are added here, with exactly
        // these types: a bool, then strings. A value streamed out of order would land in the wrong
        // column, or stop the test if its type differs.
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("lead");
        // The two shown columns hold day and month as they stand after the leading-zero rule and
        // before the check. A refused entry still has them, so a row tells a wrong strip apart
        // from a wrong refusal.
        QTest::addColumn<QString>("shownDay");
        QTest::addColumn<QString>("shownMonth");
        QTest::addColumn<QString>("line");

        // For rows where the leading-zero rule has nothing to strip: day and month are streamed
        // twice, as typed and as shown, and the year is empty. A case whose day or month does
        // change has to be written out with newRow, as those below are.
        auto national = [](const char *row, const QString &name, const QString &day, const QString &month,
                           const QString &lead, const QString &line) {
            QTest::newRow(row) << false << name << day << month << "" << lead << day << month << line;
        };
        // The same shorthand with a year, for the section whose lines carry five fields instead of
        // four.
        auto personal = [](const char *row, const QString &name, const QString &day, const QString &month,
                           const QString &year, const QString &lead, const QString &line) {
            QTest::newRow(row) << true << name << day << month << year << lead << day << month << line;
        };

        // 29 February passes in both sections, and the personal row uses 2001 to show that the
        // year is not consulted for the length of the month.
        national("29 February, national", "Д", "29", "2", "7", "Д,29,2,7");
        personal("29 February, personal, not a leap year", "Д", "29", "2", "2001", "7", "Д,29,2,2001,7");
        national("30 February", "Д", "30", "2", "7", kRefused);
        personal("31 April", "Д", "31", "4", "2000", "7", kRefused);
        personal("30 April", "Д", "30", "4", "2000", "7", "Д,30,4,2000,7");
        national("31 December", "Д", "31", "12", "", "Д,31,12,");
        // Only one zero is stripped, so "00" leaves "0", which is then refused as a month below 1.
        QTest::newRow("month 00 becomes 0, refused") << false << "Д" << "1" << "00" << "" << "" << "1" << "0" << kRefused;
        national("month 13", "Д", "1", "13", "", kRefused);
        national("day missing", "Д", "", "1", "", kRefused);
        national("month missing", "Д", "1", "", "", kRefused);

        QTest::newRow("07 becomes 7") << false << "Д" << "07" << "01" << "" << "7" << "7" << "1" << "Д,7,1,7";
        // Again one zero goes and one stays. The remaining "07" passes as the number 7 but is
        // written as text, so the line holds 07 and not 7.
        QTest::newRow("007 becomes 07 and is written so")
            << false << "Д" << "007" << "1" << "" << "7" << "07" << "1" << "Д,07,1,7";
        QTest::newRow("00 becomes 0, refused") << false << "Д" << "00" << "1" << "" << "7" << "0" << "1" << kRefused;
        // A lone zero is stripped as well, leaving an empty month, and a date needs both day and
        // month.
        QTest::newRow("0 becomes empty, refused") << false << "Д" << "1" << "0" << "" << "7" << "1" << "" << kRefused;
        QTest::newRow("010 month becomes 10") << false << "Д" << "1" << "010" << "" << "" << "1" << "10" << "Д,1,10,";
        // The rule touches day and month only. The lead "07" is checked as 7 and reaches the line
        // unchanged.
        QTest::newRow("the lead keeps its zero") << false << "Д" << "1" << "1" << "" << "07" << "1" << "1" << "Д,1,1,07";

        // These four rows pin both ends of the year range: 1900 and 2099 are accepted, 1899 and
        // 2100 are refused.
        personal("year 1899", "Д", "1", "1", "1899", "", kRefused);
        personal("year 1900", "Д", "1", "1", "1900", "", "Д,1,1,1900,");
        personal("year 2099", "Д", "1", "1", "2099", "", "Д,1,1,2099,");
        personal("year 2100", "Д", "1", "1", "2100", "", kRefused);
        personal("year empty, personal", "Д", "1", "1", "", "", kRefused);
        // A national line has no year field, so even text that is no number neither causes a
        // refusal nor appears in the result.
        QTest::newRow("year box ignored and not written, national")
            << false << "Д" << "1" << "1" << "abc" << "7" << "1" << "1" << "Д,1,1,7";

        // The lead is optional, but its comma is not: with an empty lead the line is "Д,1,1,", so
        // the field is still there and empty. When given, the lead must lie in 1 to 365.
        national("lead empty ends the line in a comma", "Д", "1", "1", "", "Д,1,1,");
        national("lead 0", "Д", "1", "1", "0", kRefused);
        national("lead 1", "Д", "1", "1", "1", "Д,1,1,1");
        national("lead 365", "Д", "1", "1", "365", "Д,1,1,365");
        national("lead 366", "Д", "1", "1", "366", kRefused);
        national("lead a word", "Д", "1", "1", "семь", kRefused);
        // Twenty nines exceed even an unsigned 64-bit integer. The conversion has to report this
        // as a refusal, not wrap round into the range or throw.
        national("lead too large for any number", "Д", "1", "1", "99999999999999999999", kRefused);

        // An empty name passes the check and gives a line that starts with a comma, although a
        // search or delete for an empty name finds nothing in the tests further down.
        national("empty name", "", "1", "1", "7", ",1,1,7");
        national("name kept untrimmed", " Д ", "1", "1", "7", " Д ,1,1,7");
        // "End" matters only at the start of a line, where it closes a section. Inside a name it
        // is ordinary text.
        national("End inside a name", "Не End", "1", "1", "7", "Не End,1,1,7");
        national("code page symbols", "№ 1 €", "1", "1", "7", "№ 1 €,1,1,7");
        // A comma in the name would shift every later field when the line is read back:
        // "Д,Д,1,1,7" would give the day "Д".
        national("name with a comma", "Д,Д", "1", "1", "7", kRefused);
        // The name opens the line, so its first characters decide how the line is read: an
        // apostrophe makes it a remark and a bracket makes it look like a section header.
        national("name beginning with an apostrophe", "'Д", "1", "1", "7", kRefused);
        // The test is on the prefix, not on a whole word. Endspiel would close the section for a
        // reader that stops at any line beginning with "End", hiding the events after it.
        national("name beginning with End", "Endspiel", "1", "1", "7", kRefused);
        national("name beginning with a bracket", "[week]", "1", "1", "7", kRefused);
        national("name with a tab", "Д\tД", "1", "1", "7", kRefused);
        national("name with a line feed", "Д\nД", "1", "1", "7", kRefused);
        national("name with DEL", "Д\x7f", "1", "1", "7", kRefused);
        // Called without a format, the check uses the Windows-1251 code page, which has no Greek
        // omega. Refusing the name keeps it from being written as some other character.
        national("name outside the code page", "Ωмега", "1", "1", "7", kRefused);
        national("name with an emoji", "Д \U0001F600", "1", "1", "7", kRefused);

        // Day, month, year and lead are taken as plain digits. Signs, fractions and blanks are
        // refused even where a lenient number parser would accept them, as with "+1" or " 1".
        national("day with a plus sign", "Д", "+1", "1", "7", kRefused);
        national("day with a minus sign", "Д", "-1", "1", "7", kRefused);
        national("day with a fraction", "Д", "1.5", "1", "7", kRefused);
        national("month with a decimal point", "Д", "1", "1.", "7", kRefused);
        national("month with a decimal comma", "Д", "1", "1,0", "7", kRefused);
        national("day with a blank", "Д", " 1", "1", "7", kRefused);
        national("month with a trailing blank", "Д", "1", "1 ", "7", kRefused);
        personal("year with a sign", "Д", "1", "1", "+1990", "7", kRefused);
        personal("year with a fraction", "Д", "1", "1", "1990.0", "7", kRefused);
        national("lead with a sign", "Д", "1", "1", "+7", kRefused);
        national("lead with a fraction", "Д", "1", "1", "7.5", kRefused);
        // A blank lead is not an empty one: the empty string means no lead and passes, while a
        // space is a non-digit and is refused.
        national("lead of blanks", "Д", "1", "1", " ", kRefused);
        national("lead with a control character", "Д", "1", "1", "7\r", kRefused);

        // 32,767 characters, not bytes: the Cyrillic name takes two bytes a character in UTF-8.
        const QString longest(32767 - 6, u'Я');
        // The name has 32,761 characters and ",1,1,7" adds six, which makes exactly 32,767. One
        // more letter in the next row goes over the bound.
        national("line of 32,767 characters", longest, "1", "1", "7", longest + ",1,1,7");
        national("line of 32,768 characters", longest + u'Я', "1", "1", "7", kRefused);
    }
    // clang-format on
    void entry() {
        QFETCH(bool, personal);
        QFETCH(QString, name);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, lead);
        QFETCH(QString, shownDay);
        QFETCH(QString, shownMonth);
        QFETCH(QString, line);

        // The braces fill the record by position: name, day, month, year, lead. All five are
        // strings, so a swapped pair would still compile.
        EventRecord entry{name.toStdString(), day.toStdString(), month.toStdString(), year.toStdString(),
                          lead.toStdString()};
        // The rule rewrites the record in place and has to come before the check. Without it "00"
        // would reach the check as typed, and "07" would be written with its zero.
        ApplyLeadingZeroRule(entry);
        QCOMPARE(QString::fromStdString(entry.Day), shownDay);
        QCOMPARE(QString::fromStdString(entry.Month), shownMonth);
        const auto written = CheckedEventLine(entry, personal);
        // Turning an empty optional into the marker lets one comparison cover both outcomes and
        // print the unexpected line when it fails.
        QCOMPARE(written ? QString::fromStdString(*written) : kRefused, line);
        // Refused entries have nothing to read back. The year is not compared, because a national
        // entry may carry year text that its line drops: the "abc" row comes back with an empty
        // year.
        if (written) {
            // What is written reads back as the entry.
            const EventRecord back = ParseEventLine(*written, personal);
            QCOMPARE(back.Name, entry.Name);
            QCOMPARE(back.Day, entry.Day);
            QCOMPARE(back.Lead, entry.Lead);
        }
    }

    // A UTF-8 file takes every character but the format's own separators;
    // the length bound counts the bytes of the file's encoding.
    void entryByEncoding_data() {
        QTest::addColumn<QString>("name");
        // The verdict is kept per encoding, as the same name can fit one and fail the other. Both
        // UTF-8 variants, with and without a byte order mark, share the second column.
        QTest::addColumn<bool>("inCp1251");
        QTest::addColumn<bool>("inUtf8");
        QTest::newRow("Cyrillic") << "Ёлка" << true << true;
        QTest::newRow("Greek") << "Ωмега α" << false << true;
        QTest::newRow("CJK") << "漢字" << false << true;
        QTest::newRow("emoji") << "Д \U0001F600" << false << true;
        QTest::newRow("a comma") << "α,β" << false << false;
        QTest::newRow("a tab") << "α\tβ" << false << false;
        QTest::newRow("a line feed") << "α\nβ" << false << false;
        QTest::newRow("ESC") << "α\x1b[2Jβ" << false << false;
        QTest::newRow("DEL") << "α\x7fβ" << false << false;
        // C1 controls, one byte in the code page (0x98 is U+0098) and two in UTF-8.
        QTest::newRow("C1 U+0080") << QString("α") + QChar(0x80) << false << false;
        // Built from QChar because the control has no visible form. It is refused in the code page
        // too, although a byte exists for it there, so having a byte is not enough to be accepted.
        QTest::newRow("C1 U+0098, a byte of the code page") << QString("Д") + QChar(0x98) << false << false;
        QTest::newRow("C1 U+009B, CSI") << QString("α") + QChar(0x9B) + "2J" << false << false;
        QTest::newRow("C1 U+009F") << QString("α") + QChar(0x9F) << false << false;
        // The first code point past the C1 range, 0x80 to 0x9F. It guards against a control check
        // that reaches one too far.
        QTest::newRow("U+00A0 after C1 is a character") << QString("Д") + QChar(0xA0) << true << true;
        QTest::newRow("an apostrophe first") << "'α" << false << false;
        QTest::newRow("End first") << "End α" << false << false;
        QTest::newRow("a bracket first") << "[α]" << false << false;
        // The line "<name>,1,1,7": six bytes besides the name.
        QTest::newRow("32,767 ASCII bytes") << QString(32761, u'a') << true << true;
        // 32,762 letters and six bytes for ",1,1,7" make 32,768, one over the bound, and ASCII
        // counts the same in each encoding.
        QTest::newRow("32,768 ASCII bytes") << QString(32762, u'a') << false << false;
        // 16,380 Cyrillic letters take 32,760 bytes in UTF-8; the "a" and the six bytes of the
        // tail bring the line to 32,767. The odd letter is needed because two-byte characters
        // alone give an even total.
        QTest::newRow("32,767 bytes of UTF-8") << QString(16380, u'Я') + "a" << true << true;
        // 16,381 letters are 32,762 bytes in UTF-8, or 32,768 with the tail, so the line is
        // refused there. In the code page the same line is only 16,387 bytes.
        QTest::newRow("32,768 bytes of UTF-8") << QString(16381, u'Я') << true << false;
        // The longest line the code page takes: 32,761 and 6 bytes. In UTF-8 it would be 65,528
        // bytes, about twice the bound.
        QTest::newRow("32,767 characters") << QString(32761, u'Я') << true << false;
    }

    void entryByEncoding() {
        QFETCH(QString, name);
        QFETCH(bool, inCp1251);
        QFETCH(bool, inUtf8);
        const EventRecord entry{name.toStdString(), "1", "1", "", "7"};
        const std::string line = name.toStdString() + ",1,1,7";
        // Fixes the entry, the national section and the line end, so that the comparisons below
        // differ in the encoding alone.
        auto checked = [&entry](TextEncoding encoding) {
            return CheckedEventLine(entry, false, {encoding, LineEnd::Lf});
        };
        QCOMPARE(checked(TextEncoding::Cp1251), inCp1251 ? std::optional(line) : std::nullopt);
        QCOMPARE(checked(TextEncoding::Utf8), inUtf8 ? std::optional(line) : std::nullopt);
        QCOMPARE(checked(TextEncoding::Utf8Bom), inUtf8 ? std::optional(line) : std::nullopt);
        QCOMPARE(CheckedEventLine(entry, false), checked(TextEncoding::Cp1251)); // the program's own format
    }

    // Every month's last day passes and the day after it fails, against the
    // calendar of a leap year; February has 29 days in both sections.
    void monthLengths() {
        for (int month = 1; month <= 12; ++month) {
            // Taken from the year 2000, which makes February 29 days long, while the checks below
            // pass 2001. The two agree only if the year never shortens February.
            const int length = QDate(2000, month, 1).daysInMonth();
            const std::string m = std::to_string(month);
            for (bool personal : {false, true}) {
                QVERIFY2(DateCheck(std::to_string(length), m, "2001", "", personal),
                         qPrintable(QString::number(month)));
                // One day past the end, such as 30 for February or 32 for January, must fail in
                // both sections.
                QVERIFY2(!DateCheck(std::to_string(length + 1), m, "2001", "", personal),
                         qPrintable(QString::number(month)));
            }
            QVERIFY(!DateCheck("0", m, "2001", "", false));
        }
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void changes_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("newLine");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("save replaces every line of the name in its section, remark kept")
            << "save" << false << "Рождество" << "Рождество,8,1,3"
            << Replaced(kFile, {{4, "Рождество,8,1,3"}, {7, "Рождество,8,1,3"}});
        QTest::newRow("save in personal leaves free text, national and [week] alone")
            << "save" << true << "Рождество" << "Рождество,7,1,1991,"
            << Replaced(kFile, {{11, "Рождество,7,1,1991,"}});
        QTest::newRow("save renames") << "save" << true << "Мама" << "Мамочка,8,3,1950,10"
                                      << Replaced(kFile, {{12, "Мамочка,8,3,1950,10"}});
        // "Новый Год" exists only in the national section. A save for the personal one finds no
        // line to replace and does not add one instead.
        QTest::newRow("save of a name not in the section changes nothing")
            << "save" << true << "Новый Год" << "Новый Год,1,1,2000," << kFile;
        QTest::newRow("delete drops every line of the name in its section, remark kept")
            << "delete" << false << "Рождество" << "" << Removed(kFile, {4, 7});
        QTest::newRow("delete in personal leaves the other lines of the name")
            << "delete" << true << "Рождество" << "" << Removed(kFile, {11});
        QTest::newRow("delete of a name only outside the sections changes nothing")
            << "delete" << true << "First" << "" << kFile;
        QTest::newRow("add national goes first in its section")
            << "add" << false << "" << "Новое,2,2," << Inserted(kFile, 4, "Новое,2,2,");
        QTest::newRow("add personal goes first in its section")
            << "add" << true << "" << "Новое,2,2,2000,5" << Inserted(kFile, 11, "Новое,2,2,2000,5");
    }
    // clang-format on
    void changes() {
        QFETCH(QString, operation);
        QFETCH(bool, personal);
        QFETCH(QString, chosen);
        QFETCH(QString, newLine);
        QFETCH(QStringList, expected);

        // Only the add branch receives this flag, by reference. It starts as false so that a save
        // or delete leaves it so, and it is read after the change has been applied.
        bool added = false;
        const LineChange change = operation == "save"
                                      ? ReplaceEventChange(chosen.toStdString(), personal, newLine.toStdString())
                                  : operation == "delete" ? DeleteEventChange(chosen.toStdString(), personal)
                                                          : AddEventChange(personal, newLine.toStdString(), added);
        QCOMPARE(ApplyChange(kFile, change), expected);
        QCOMPARE(added, operation == "add");
    }

    // Matching ends at the first line beginning with "End", and a remark never
    // matches, even a remark whose text is the chosen name after the apostrophe.
    void matchingStaysInsideTheSection() {
        const QStringList file{"[national]",     "'Рождество,1,1,", "Рождество,7,1,7", "Endspiel,1,1,",
                               "Рождество,8,1,", "End [national]",  "[personal]",      "End [personal]"};
        QCOMPARE(ApplyChange(file, DeleteEventChange("Рождество", false)), Removed(file, {2}));
        QCOMPARE(ApplyChange(file, DeleteEventChange("", false)), file);
    }

    // The [once] and [moving] sections are no part of the two the editor
    // edits, whatever their lines say: a "[personal]" there is no header, and
    // their records, named and written like the personal ones, stay.
    // clang-format off
    void datedSectionsStayOut_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("expected");
        const QStringList file = kDatedFile;
        QTest::newRow("save personal") << "save" << true << "Иван" << Replaced(file, {{5, "Иван,2,2,2000,"}});
        QTest::newRow("save national") << "save" << false << "Иван" << Replaced(file, {{1, "Иван,2,2,"}});
        QTest::newRow("delete personal") << "delete" << true << "Иван" << Removed(file, {5});
        QTest::newRow("add personal") << "add" << true << "" << Inserted(file, 5, "Иван,2,2,2000,");
        QTest::newRow("add national") << "add" << false << "" << Inserted(file, 1, "Иван,2,2,");
    }
    // clang-format on
    void datedSectionsStayOut() {
        QFETCH(QString, operation);
        QFETCH(bool, personal);
        QFETCH(QString, chosen);
        QFETCH(QStringList, expected);
        const std::string name = chosen.toStdString(), line = personal ? "Иван,2,2,2000," : "Иван,2,2,";
        // Save and delete take this search result as the state the editor loaded. The add rows
        // have an empty name and do not use it.
        const ChosenEventSearch loaded = FindChosenEvent(Views(kDatedFile), personal, name);
        bool added = false;
        const LineChange change = operation == "save"     ? ReplaceEventChange(name, personal, line, loaded)
                                  : operation == "delete" ? DeleteEventChange(name, personal, loaded)
                                                          : AddEventChange(personal, line, added);
        QCOMPARE(ApplyChange(kDatedFile, change), expected);
        // A save or delete asked about the very file it was loaded from must still apply, so the
        // copies in the dated sections may not confuse the check either. A change that carries no
        // such check is passed over.
        if (change.applies) QVERIFY(change.applies(Views(kDatedFile)));
    }

    // Without a personal section of its own, the file offers the editor
    // none: the "[personal]" line and the records in [once] are not it.
    void datedSectionsAreNoSectionOfTheEditor() {
        const QStringList file{"[national]", "End [national]", "[week]",           "First",     "End [week]",
                               "[once]",     "[personal]",     "Иван,1,1,1980,15", "End [once]"};
        // Starts as true, so the later check proves that a failed add clears the flag and does not
        // merely leave it alone.
        bool added = true;
        QCOMPARE(ApplyChange(file, AddEventChange(true, "Д,1,1,2000,", added)), file);
        QVERIFY(!added);
        QVERIFY(!FindChosenEvent(Views(file), true, "Иван").headerFound);
        QCOMPARE(ListSectionNames(Views(file), true, false).names, std::vector<std::string>{});

        // A personal section left open reads on past [week], but not into [once].
        const QStringList open{"[national]", "End [national]", "[personal]",       "Пётр,3,3,1970,", "[week]",
                               "End [week]", "[once]",         "Иван,1,1,1980,15", "End [once]"};
        const SectionListing listing = ListSectionNames(Views(open), true, false);
        // With no end line of its own, the section runs on and "[week]" is listed as if it were a
        // name. "End [week]" begins with "End" and is not listed, but it was read, so it is the
        // last line.
        QCOMPARE(QtLines(listing.names), (QStringList{"Пётр", "[week]"}));
        QCOMPARE(*listing.lastLine, std::string("End [week]"));
        const ChosenEventSearch search = FindChosenEvent(Views(open), true, "Иван");
        QVERIFY(search.headerFound);
        QVERIFY(!search.record);
        // Reading stopped just before [once]. Had it gone on, the record of that name there would
        // have been found.
        QCOMPARE(*search.lastLine, std::string("End [week]"));
        QCOMPARE(ApplyChange(open, DeleteEventChange("Иван", true)), open);
    }

    // Save and Delete of an event loaded from kFile, asked about the file as
    // another program has left it meanwhile.
    // One row of cases a line, as the table reads.
    // clang-format off
    void loadedEventStillThere_data() {
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<bool>("applies");

        QTest::newRow("unchanged") << true << "Мама" << kFile << true;
        QTest::newRow("its lead changed") << true << "Мама" << Replaced(kFile, {{12, "Мама,8,3,1950,11"}}) << false;
        QTest::newRow("its date changed") << false << "Рождество" << Replaced(kFile, {{4, "Рождество,8,1,7"}})
                                          << false;
        QTest::newRow("removed") << true << "Мама" << Removed(kFile, {12}) << false;
        QTest::newRow("renamed") << true << "Мама" << Replaced(kFile, {{12, "Мамочка,8,3,1950,10"}}) << false;
        // A search now meets the 1960 record first. It differs from the loaded one, so the change
        // is refused even though the original line still exists.
        QTest::newRow("a same-named event put before it")
            << true << "Мама" << Inserted(kFile, 11, "Мама,1,1,1960,") << false;
        QTest::newRow("its section gone") << true << "Мама" << kFile.mid(0, 10) << false;
        QTest::newRow("another event changed")
            << true << "Мама" << Replaced(kFile, {{11, "Рождество,7,1,1991,5"}}) << true;
        QTest::newRow("events added and removed around it")
            << true << "Мама" << Inserted(Removed(kFile, {11}), 11, "Дед,10,3,1940,") << true;
        QTest::newRow("the other section changed") << true << "Мама" << Removed(kFile, {4, 5, 6, 7}) << true;
    }
    // clang-format on
    void loadedEventStillThere() {
        QFETCH(bool, personal);
        QFETCH(QString, chosen);
        QFETCH(QStringList, now);
        QFETCH(bool, applies);
        const ChosenEventSearch loaded = FindChosenEvent(Views(kFile), personal, chosen.toStdString());
        // Every row must start from an event that was really found; otherwise a false answer could
        // come from an empty search instead of the edited file.
        QVERIFY(loaded.record);
        const std::string name = chosen.toStdString();
        // The new line given to the save is of no account here, since only the question is asked
        // and nothing is applied. Save and delete must give the same answer for each row.
        for (const LineChange &change : {ReplaceEventChange(name, personal, name + ",1,1,2000,", loaded),
                                         DeleteEventChange(name, personal, loaded)}) {
            QVERIFY(change.applies);
            QCOMPARE(change.applies(Views(now)), applies);
        }
        // Without what was loaded nothing is asked.
        QVERIFY(!ReplaceEventChange(name, personal, "x", std::nullopt).applies);
        QVERIFY(!DeleteEventChange(name, personal).applies);
    }

    // A rewrite whose event was changed meanwhile writes nothing and says so.
    void rewriteOfAnEventChangedMeanwhile() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(pc::test::WriteMemo(memo, kFile));
        // Searched in the list and not on disk, as the state an editor holds from an earlier load.
        // The next write moves the event from 8 to 9 March behind its back.
        const ChosenEventSearch loaded = FindChosenEvent(Views(kFile), true, "Мама");
        QVERIFY(pc::test::WriteMemo(memo, Replaced(kFile, {{12, "Мама,9,3,1950,10"}})));
        // Taken after the other program's write and before the rewrite, so the comparison of bytes
        // shows that the refused save left that newer content in place.
        const std::string before = pc::test::ReadBytes(memo);

        const auto error = RewriteEventFile(memo, ReplaceEventChange("Мама", true, "Мама,8,3,1950,20", loaded));
        QVERIFY(error);
        // The code tells this refusal apart from other failures. An empty result means success, as
        // the second save below relies on.
        QCOMPARE(error->code, kChangedMeanwhile);
        QCOMPARE(pc::test::ReadBytes(memo), before);
        // The folder holds the event file and nothing else, so a refused rewrite leaves no further
        // file behind.
        QCOMPARE(pc::test::Entries(memo.parent_path()), QStringList{kEventFileName});

        // Loaded afresh, the same save goes in.
        const ChosenEventSearch again = FindChosenEvent(ReadEventFile(memo).Lines(), true, "Мама");
        QVERIFY(!RewriteEventFile(memo, ReplaceEventChange("Мама", true, "Мама,8,3,1950,20", again)));
        QCOMPARE(QtLines(Strings(ReadEventFile(memo).Lines())), Replaced(kFile, {{12, "Мама,8,3,1950,20"}}));
    }

    void addWithoutHeaderAddsNothing() {
        const QStringList file{"Шапка", "[national]", "End [national]"};
        bool added = true;
        // The file has a national section but no personal one. The add returns the lines as they
        // were and does not create a header.
        QCOMPARE(ApplyChange(file, AddEventChange(true, "Д,1,1,2000,", added)), file);
        QVERIFY(!added);
        // A second header of the same kind gets no second copy.
        const QStringList twice{"[personal]", "End [personal]", "[personal]", "End [personal]"};
        QCOMPARE(ApplyChange(twice, AddEventChange(true, "Д,1,1,2000,", added)), Inserted(twice, 1, "Д,1,1,2000,"));
    }

    // One row of cases a line, as the table reads.
    // clang-format off
    void listing_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<bool>("personal");
        // Chooses what closes the section: with true, any line beginning with "End"; with false,
        // such a line is left out of the names and reading goes on to the section's own end line.
        QTest::addColumn<bool>("stopAtAnyEnd");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("lastLine");

        const QStringList file{"Шапка", "[national]", "Новый Год,1,1,7", "'ремарка", "", "Без запятых",
                               "Новый Год,2,1,", "End [national]", " ", "[personal]", "Мама,8,3,1950,10",
                               "Endspiel,1,1,2000,", "Папа,9,4,1948,", "End [personal]", "[week]", "First"};
        // An empty line gives an empty name, and a line without a comma is a name as a whole.
        // Duplicates stay, so the result follows the file line by line apart from the remark.
        QTest::newRow("national: remark skipped, empty and comma-less lines and duplicates kept")
            << file << false << false << QStringList{"Новый Год", "", "Без запятых", "Новый Год"}
            << "End [national]";
        QTest::newRow("a record beginning with End is passed over")
            << file << true << false << QStringList{"Мама", "Папа"} << "End [personal]";
        // The same file and section as the row above, so the flag alone makes the difference:
        // reading ends at Endspiel, which becomes the last line, and "Папа" is never reached.
        QTest::newRow("the opening fill stops at it")
            << file << true << true << QStringList{"Мама"} << "Endspiel,1,1,2000,";
        QTest::newRow("no end line: up to the last line")
            << QStringList{"[personal]", "Мама,8,3,1950,10", "Папа"} << true << false << QStringList{"Мама", "Папа"}
            << "Папа";
        // Without the wanted header the whole file is read in looking for it, so the last line is
        // the last one of the file and not empty.
        QTest::newRow("no header: nothing") << QStringList{"Шапка", "[national]"} << true << true << QStringList{}
                                            << "[national]";
        // The marker stands for an empty optional: with no lines at all there is no last line to
        // report.
        QTest::newRow("empty file") << QStringList{} << true << false << QStringList{} << "<none>";
    }
    // clang-format on
    void listing() {
        QFETCH(QStringList, file);
        QFETCH(bool, personal);
        QFETCH(bool, stopAtAnyEnd);
        QFETCH(QStringList, names);
        QFETCH(QString, lastLine);
        const SectionListing listing = ListSectionNames(Views(file), personal, stopAtAnyEnd);
        QCOMPARE(QtLines(listing.names), names);
        QCOMPARE(listing.lastLine ? QString::fromStdString(*listing.lastLine) : QStringLiteral("<none>"), lastLine);
    }

    void findingTheChosenEvent() {
        const auto lines = StdLines({"Мама,1,1", "[national]", "Женский день,8,3,7,1999", "'Мама", "Рождество,7,1,7",
                                     "Рождество,25,12,", "End [national]", "[personal]", "Мама,14,6,1980,15"});

        // The first line of the name; a national line reads its fourth field as the lead.
        ChosenEventSearch found = FindChosenEvent(LineViews(lines), false, "Рождество");
        QVERIFY(found.headerFound);
        // The name has two national lines, 7 January and 25 December, and the search takes the
        // first. It stops there, which is why the last line read is the match itself.
        QCOMPARE(found.record->Day, std::string("7"));
        QCOMPARE(*found.lastLine, std::string("Рождество,7,1,7"));
        found = FindChosenEvent(LineViews(lines), false, "Женский день");
        // The line has five fields, "8,3,7,1999" after the name. Read as national, its fourth
        // field is the lead and the fifth is dropped, so the year stays empty.
        QCOMPARE(found.record->Lead, std::string("7"));
        QVERIFY(found.record->Year.empty());

        // The search goes on past the end line, never before the header.
        found = FindChosenEvent(LineViews(lines), false, "Мама");
        // The national search passes "End [national]" and reaches the record in the personal
        // section, but still parses it in the national layout, so 1980 becomes the lead. The line
        // before the header and the remark are not taken.
        QCOMPARE(found.record->Year, std::string(""));
        QCOMPARE(found.record->Lead, std::string("1980"));
        found = FindChosenEvent(LineViews(lines), true, "Мама");
        // The same line read in the personal layout puts 1980 in the year, so the section asked
        // for decides the meaning of the fourth field.
        QCOMPARE(found.record->Year, std::string("1980"));

        found = FindChosenEvent(LineViews(lines), true, "Нет такого");
        QVERIFY(found.headerFound);
        QVERIFY(!found.record);
        // A miss reads to the end of the file, and the last line shows how far the search came.
        QCOMPARE(*found.lastLine, std::string("Мама,14,6,1980,15"));

        found = FindChosenEvent(LineViews(lines), false, "");
        QVERIFY(found.headerFound);
        QVERIFY(!found.record);
        // For an empty name the header is found but no line after it is read, unlike the miss
        // above, so there is no last line either.
        QVERIFY(!found.lastLine);

        QVERIFY(!FindChosenEvent(Views(QStringList{"Шапка", "[national]"}), true, "Мама").headerFound);
    }
};

// Runs the tests without creating an application object, which suffices as nothing here needs an
// event loop. The class with Q_OBJECT is declared in a source file, so the moc output has to be
// included after it for the program to link.
QTEST_APPLESS_MAIN(TestEventEdit)
#include "test_event_edit.moc"
