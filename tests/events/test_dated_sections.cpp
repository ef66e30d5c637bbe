/*
 * Covers the reading, adding, rewriting and building of [once] and [moving] records. The reading
 * tests hand lines straight to the parser, while the writer tests put a file in a temporary
 * directory, run a LineChange through RewriteEventFile and compare the bytes on disk. kHead
 * supplies the ordinary sections for many cases, and kWithDated adds dated records that look like
 * a personal one, so that a change landing in the wrong section shows. The reminder cases save
 * more than once, because a save is refused when the line it was based on has changed since.
 */
#include "events/dated_sections.h"

#include "events/cp1251.h"
#include "events/event_text.h"
#include "events/text_format.h"
#include "support/apply_change.h"
#include "support/file_helpers.h"
#include "support/line_lists.h"
#include "support/writer_changes.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pc;
using pc::test::AddChange;
using pc::test::Inserted;
using pc::test::ReadBytes;
using pc::test::Removed;
using pc::test::Replaced;
using pc::test::Views;
using pc::test::WriteMemo;

namespace {

// Twelve lines, indices 0 to 11, with the personal "Иван" at 6 and "First" at 10. The writer tests
// address lines by these numbers, so a line inserted here shifts all their expectations.
const QStringList kHead{"Заголовок",     "[national]", "Новый Год,1,1,7", "End [national]", " ", "[personal]",
                        "Иван,1,1,1980,15", "End [personal]", " ", "[week]", "First", "End [week]"};

// kHead with both sections after it, holding records equal to or named like
// its personal "Иван" (lines 12 to 21); the [once] one stands behind a
// "[personal]" line.
const QStringList kWithDated =
    kHead + QStringList{" ",          "[once]", "'Иван",    "[personal]",    "Иван,1,1,1980,15",
                        "End [once]", " ",      "[moving]", "Иван,Пасха,15", "End [moving]"};

QByteArray Bytes(const std::string &bytes) { return QByteArray::fromStdString(bytes); }

// "section:line" for each record read, "?section:line" for each skipped.
QStringList Found(const DatedRecords &found) {
    // Records come first and unread lines after them, so the list does not show how the two were
    // mixed in the file.
    QStringList out;
    for (const DatedRecord &record : found.records)
        out << QString::number(record.section) + ":" + QString::fromUtf8(record.line.data(), qsizetype(record.line.size()));
    for (const UnreadDatedLine &line : found.unread)
        out << "?" + QString::number(line.section) + ":" + QString::fromUtf8(line.line.data(), qsizetype(line.line.size()));
    return out;
}

} // namespace

class TestDatedSections : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("read");
        QTest::newRow("once") << "Приём,3,2,2027,5" << kOnceSection << true;
        // The lead may be an empty field, as here, or be left out together with its comma, as in
        // the next row.
        QTest::newRow("once without lead") << "Приём,3,2,2027," << kOnceSection << true;
        QTest::newRow("once ending after the year") << "Приём,3,2,2027" << kOnceSection << true;
        // 365 is the longest lead accepted, as the next row with 366 is refused. The date also
        // shows that 29 February passes in a leap year; the same day in 2027 is refused below.
        QTest::newRow("once lead 0 and 365") << "Приём,29,2,2028,365" << kOnceSection << true;
        QTest::newRow("once lead 366") << "Приём,3,2,2027,366" << kOnceSection << false;
        QTest::newRow("once leading zero") << "Приём,03,2,2027," << kOnceSection << false;
        QTest::newRow("once no such day") << "Приём,29,2,2027," << kOnceSection << false;
        QTest::newRow("once 1899") << "Приём,1,1,1899," << kOnceSection << false;
        QTest::newRow("once 2100") << "Приём,1,1,2100," << kOnceSection << false;
        QTest::newRow("once two-digit year") << "Приём,1,1,27," << kOnceSection << false;
        // A comma in the name is not quoted in any way: it splits the line into six fields, one
        // more than a [once] record may have.
        QTest::newRow("once sixth field") << "Иванов, Иван,1,1,2027," << kOnceSection << false;
        QTest::newRow("once name End") << "End,1,1,2027," << kOnceSection << false;
        QTest::newRow("once negative lead") << "Приём,1,1,2027,-1" << kOnceSection << false;
        QTest::newRow("empty line") << "" << kOnceSection << false;
        QTest::newRow("moving") << "Пасха,Пасха,7" << kMovingSection << true;
        QTest::newRow("moving without lead") << "День матери,последнее воскресенье ноября" << kMovingSection << true;
        // The offset from Easter is limited: +49 is read elsewhere in these tests, +500 is not.
        QTest::newRow("moving bad rule") << "Троица,Пасха+500,7" << kMovingSection << false;
        // A [moving] record has three fields at most, name, rule and lead, since the rule takes
        // the place of day, month and year.
        QTest::newRow("moving fourth field") << "Троица,Пасха+49,7,1" << kMovingSection << false;
    }
    void readsRecords() {
        QFETCH(QString, line);
        QFETCH(int, section);
        QFETCH(bool, read);
        const std::string text = line.toStdString();
        QCOMPARE(ParseDatedRecord(text, section).has_value(), read);
    }

    // Where the sections stand decides what is read of them.
    void findsTheSections_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("found");
        // In the expected lists 2 stands for [once] and 3 for [moving]. The line with a leading
        // apostrophe is a remark and appears in neither group, while "бред" is reported as unread.
        QTest::newRow("both after [week]")
            << kHead + QStringList{" ", "[once]", "'remark", "Приём,3,2,2027,5", "бред", "End [once]", " ",
                                   "[moving]", "Троица,Пасха+49,", "End [moving]"}
            << QStringList{"2:Приём,3,2,2027,5", "3:Троица,Пасха+49,", "?2:бред"};
        // [week] lasts until its own end line, so a complete [once] inside it yields neither
        // records nor unread lines.
        QTest::newRow("headers inside [week] are no sections")
            << QStringList{"[national]", "End [national]", "[personal]", "End [personal]", "[week]", "[once]",
                           "Приём,3,2,2027,5", "End [once]", "End [week]"}
            << QStringList{};
        QTest::newRow("headers inside an event section are records")
            << QStringList{"[national]", "[once]", "Приём,3,2,2027,5", "End [once]", "[personal]", "End [personal]"}
            << QStringList{};
        QTest::newRow("without [week]: after the event sections")
            << QStringList{"[national]", "End [national]", "[personal]", "End [personal]", "[moving]", "Пасха,Пасха,",
                           "End [moving]"}
            << QStringList{"3:Пасха,Пасха,"};
        // "End of war" begins like an end line but does not close [once]: the record after it is
        // still read. The line itself is reported as unread although its date is valid.
        QTest::newRow("only the exact end line ends a section")
            << kHead + QStringList{"[once]", "End of war,9,5,2045,", "Приём,3,2,2027,", "End [once]"}
            << QStringList{"2:Приём,3,2,2027,", "?2:End of war,9,5,2045,"};
        QTest::newRow("a section never closed runs to the end")
            << kHead + QStringList{"[moving]", "Пасха,Пасха,"} << QStringList{"3:Пасха,Пасха,"};
    }
    void findsTheSections() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, found);
        const auto views = Views(lines);
        QCOMPARE(Found(ReadDatedRecords(views)), found);
    }

    // Rules are words: an undecoded Windows-1251 read is decoded for them.
    void readsUndecodedLines() {
        const QStringList lines = kHead + QStringList{"[moving]", "Троица,Пасха+49,3", "End [moving]"};
        // Encoding gives the bytes a file on disk would have; the dereference holds because these
        // lines can all be encoded.
        const std::string bytes = *EncodeEventLines(pc::test::StdLines(lines));
        const EventFile file = DecodeEventFile(bytes, LineText::Undecoded);
        // The lines are still Windows-1251 here. The format passed along tells the reader how to
        // decode them, without which the words of the rule could not be matched; the record comes
        // back as UTF-8.
        const DatedRecords found = ReadDatedRecords(file.Lines(), &file.Format());
        QCOMPARE(Found(found), QStringList{"3:Троица,Пасха+49,3"});
        QCOMPARE(found.records[0].lead, std::optional<int>(3));
        QCOMPARE(std::string(found.records[0].name), std::string("Троица"));
    }

    void addsRecords_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QStringList once{"[once]", "Приём,3,2,2027,", "End [once]"};
        const QStringList moving{"[moving]", "Пасха,Пасха,", "End [moving]"};
        // A section that does not exist yet is created with its header and end line, and a " "
        // line is put before it.
        QTest::newRow("both sections created")
            << kHead
            << kHead + QStringList{" ", "[once]", "Новое,1,1,2027,", "End [once]", " ", "[moving]", "Троица,Пасха+49,",
                                   "End [moving]"};
        // In an existing section the new record goes right before the end line, after the records
        // already there, and no separator is added.
        QTest::newRow("at the ends of the sections")
            << kHead + once + moving
            << kHead + QStringList{"[once]", "Приём,3,2,2027,", "Новое,1,1,2027,", "End [once]", "[moving]",
                                   "Пасха,Пасха,", "Троица,Пасха+49,", "End [moving]"};
        // The order [once], then [moving] is kept even when only the later section exists: the new
        // one is put between [week] and [moving].
        QTest::newRow("[once] created before [moving]")
            << kHead + QStringList{" "} + moving
            << kHead + QStringList{" ", "[once]", "Новое,1,1,2027,", "End [once]", " ", "[moving]", "Пасха,Пасха,",
                                   "Троица,Пасха+49,", "End [moving]"};
        // A [once] inside [week] does not count as the section, just as the reader ignores it, so
        // a new one is made after "End [week]".
        QTest::newRow("a [once] before the end of [week] is left alone")
            << QStringList{"[week]", "[once]", "End [once]", "End [week]"}
            << QStringList{"[week]", "[once]", "End [once]", "End [week]", " ", "[once]", "Новое,1,1,2027,",
                           "End [once]", " ", "[moving]", "Троица,Пасха+49,", "End [moving]"};
    }
    void addsRecords() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QCOMPARE(ApplyChange(before, AddDatedRecords({"Новое,1,1,2027,"}, {"Троица,Пасха+49,"})), after);
    }

    // Every writer of the first sections and of [week] keeps a [once] record
    // equal to a personal one byte for byte, though a "[personal]" line stands
    // before it; the reminder save changes a [once] or [moving] record's lead
    // in its own section only.
    void writersKeepTheDatedSections_data() {
        // The word in this column selects the change built in the test body. The numbers in the
        // expected lists are indices into kWithDated: 6 is the personal record, 10 the week
        // option, 16 the [once] record and 20 the [moving] one.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QStringList>("expected");
        const QStringList &file = kWithDated;
        QTest::newRow("closing") << "closing" << Replaced(file, {{10, "Full"}});
        // With 14 days left and the next day chosen, the lead must become 13 for the reminder to
        // come up again tomorrow.
        QTest::newRow("reminder save, personal") << "reminder personal" << Replaced(file, {{6, "Иван,1,1,1980,13"}});
        QTest::newRow("editor save") << "save" << Replaced(file, {{6, "Иван,2,1,1980,15"}});
        QTest::newRow("editor delete") << "delete" << Removed(file, {6});
        // The added record equals the one already at index 6, so this also shows that a duplicate
        // is accepted. The result is the same whichever of the two is the new one.
        QTest::newRow("editor add") << "add" << Inserted(file, 6, "Иван,1,1,1980,15");
        QTest::newRow("reminder save, [once]") << "reminder once" << Replaced(file, {{16, "Иван,1,1,1980,13"}});
        // Choosing no reminder empties the lead but keeps the comma before it.
        QTest::newRow("reminder save, [moving]") << "reminder moving" << Replaced(file, {{20, "Иван,Пасха,"}});
    }
    void writersKeepTheDatedSections() {
        QFETCH(QString, writer);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteMemo(memo, kWithDated));

        std::vector<ReminderLine> list;
        // This entry and the next differ only in the section number. The line text is the same, so
        // the section alone must lead the save to index 6 or to index 16.
        if (writer == "reminder personal") list = {{"14 дней до: Иван!", kNextDay, 1, "Иван,1,1,1980,15"}};
        if (writer == "reminder once") list = {{"14 дней до: Иван!", kNextDay, kOnceSection, "Иван,1,1,1980,15"}};
        if (writer == "reminder moving") list = {{"Сегодня: Иван.", kNoReminder, kMovingSection, "Иван,Пасха,15"}};
        const LineChange change = writer == "closing"  ? WeekOptionChange(WeekOption::Full)
                                  : writer == "save"   ? ReplaceEventChange("Иван", true, "Иван,2,1,1980,15")
                                  : writer == "delete" ? DeleteEventChange("Иван", true)
                                  : writer == "add"    ? AddChange(true, "Иван,1,1,1980,15")
                                                       : ReminderChoicesChange(list);
        // The rewrite fills this with what became of the lines; FollowOwnWrite needs it below to
        // find the new form of the record.
        RecordFates fates;
        QVERIFY(!RewriteEventFile(memo, change, &fates));
        // The file is compared as Windows-1251 bytes with CRLF after each line, the last one
        // included, so a changed line ending fails as well.
        QCOMPARE(Bytes(ReadBytes(memo)), Bytes(*EncodeCp1251((expected.join("\r\n") + "\r\n").toStdString())));

        // The reminder window follows its own write to the record's new line,
        // so that the same save again is not refused.
        if (list.empty()) return;
        // The copy keeps the hash of the line as it was before the save and plays the part of a
        // window that did not follow its own write.
        const std::vector<ReminderLine> before = list;
        FollowOwnWrite(list, fates);
        const int changed = writer == "reminder personal" ? 6 : writer == "reminder once" ? 16 : 20;
        QCOMPARE(list[0].section, before[0].section);
        QCOMPARE(list[0].eventLineHash, EventLineHash(expected[changed].toStdString()));
        // The record on disk now has another lead, so the old hash finds no match and the save is
        // refused. The list that followed the write is accepted.
        const auto refused = RewriteEventFile(memo, ReminderChoicesChange(before));
        QVERIFY(refused);
        QCOMPARE(refused->code, kChangedMeanwhile);
        QVERIFY(!RewriteEventFile(memo, ReminderChoicesChange(list)));
    }

    // A listed [once] record that another program changed meanwhile refuses
    // the save, and the file stays as that program left it.
    void staleDatedRecordRefusesTheSave() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        const QStringList file = kHead + QStringList{"[once]", "Иван,1,1,1980,15", "End [once]"};
        // The disk holds lead 10 at index 13, the first record after the [once] header, while the
        // list saved below was made from lead 15.
        QVERIFY(WriteMemo(memo, Replaced(file, {{13, "Иван,1,1,1980,10"}})));
        const std::string before = ReadBytes(memo);
        const auto error = RewriteEventFile(
            memo, ReminderChoicesChange({{"14 дней до: Иван!", kNextDay, kOnceSection, "Иван,1,1,1980,15"}}));
        QVERIFY(error);
        QCOMPARE(error->code, kChangedMeanwhile);
        QCOMPARE(ReadBytes(memo), before);
    }

    void buildsLines() {
        // The date is given as year, month, day but written as day, month, year: {2027, 2, 3}
        // becomes 3,2,2027.
        QCOMPARE(BuildOnceLine("Приём", {2027, 2, 3}, 5), std::string("Приём,3,2,2027,5"));
        // No lead leaves the last field empty after its comma, whereas a lead of 0, as in the next
        // check, is written out as 0.
        QCOMPARE(BuildOnceLine("Приём", {2027, 12, 13}, std::nullopt), std::string("Приём,13,12,2027,"));
        QCOMPARE(BuildMovingLine("День матери", *ParseMovingRule("последнее воскресенье ноября"), 0),
                 std::string("День матери,последнее воскресенье ноября,0"));
    }
};

QTEST_GUILESS_MAIN(TestDatedSections)
#include "test_dated_sections.moc"
