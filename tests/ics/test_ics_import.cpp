#include "ics/ics_export.h"
#include "ics/ics_import.h"

#include "events/store/event_file.h"
#include "support/faulty_file_ops.h"
#include "support/file_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace pc;
using pc::test::ReadBytes;
using pc::test::WriteBytes;
using pc::test::WriteMemo;

namespace {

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

std::string Decoded(const std::filesystem::path &path) {
    const EventFile content = ReadEventFile(path);
    std::string text;
    for (const std::string_view line : content.lines()) text.append(line) += '\n';
    return text;
}

// The record lines of one section, in order.
QStringList SectionLines(const std::filesystem::path &path, bool isPersonal) {
    const EventFile content = ReadEventFile(path);
    QStringList lines;
    bool inside = false;
    for (const std::string_view line : content.lines()) {
        if (line == (isPersonal ? "[personal]" : "[national]")) {
            inside = true;
        } else if (inside && line.starts_with("End")) {
            break;
        } else if (inside) {
            lines << QString::fromUtf8(line.data(), qsizetype(line.size()));
        }
    }
    return lines;
}

} // namespace

class TestIcsImport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::filesystem::path memo_;
    IcsImport handWritten_;

private slots:
    void initTestCase() {
        memo_ = dir_.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo_, kEmptySections));
        handWritten_ = ImportIcs(memo_, kHandWritten, false);
        QCOMPARE(handWritten_.status, IcsImport::Status::Done);
    }

    // Every event of the hand-written file: the line it became, or why it was refused.
    void handWrittenEvent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line"); // in its section, or empty when refused
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("reason");

        QTest::newRow("yearly, no category, 36 h alarm") << "День рождения Анны"
                                                         << "День рождения Анны,15,3,1980,2" << true << "";
        QTest::newRow("yearly national, end and audio alarms") << "День города"
                                                               << "День города,12,9,3" << false << "";
        QTest::newRow("one-off, alarms not before the start") << "Поход"
                                                              << "Поход,5,7,2025," << true << "";
        QTest::newRow("alarm beyond the editor's limit") << "Ровно год"
                                                         << "Ровно год,8,8,2021,365" << true << "";
        QTest::newRow("29 February as the export writes it") << "Високосный"
                                                             << "Високосный,29,2," << false << "";
        QTest::newRow("timed") << "Встреча"
                               << "" << true << "событие со временем";
        QTest::newRow("weekly") << "Планёрка"
                                << "" << true << "еженедельное событие";
        QTest::newRow("monthly") << "Зарплата"
                                 << "" << true << "повторяется не каждый год";
        QTest::newRow("every fourth year") << "Выборы"
                                           << "" << true << "повторяется не каждый год";
        QTest::newRow("by weekday") << "День матери"
                                    << "" << true << "повторяется не в одну дату";
        QTest::newRow("several days") << "Отпуск"
                                      << "" << true << "длится больше одного дня";
        QTest::newRow("ends after a count") << "Раз в год с концом"
                                            << "" << true << "повторение ограничено сроком";
        QTest::newRow("year outside the calendar") << "Прадед"
                                                   << "" << true << "год 1850 вне 1900–2099";
        QTest::newRow("comma in the name") << "Один, два"
                                           << "" << true << "в названии запятая";
        QTest::newRow("end marker") << "End of year"
                                    << "" << true << "название начинается с «End», «'» или «[»";
        QTest::newRow("remark") << "'Кавычка"
                                << "" << true << "название начинается с «End», «'» или «[»";
        QTest::newRow("section header") << "[personal]"
                                        << "" << true << "название начинается с «End», «'» или «[»";
        QTest::newRow("outside Windows-1251") << "Торт 🎂"
                                              << "" << true
                                              << "в названии знаки, которых нет в кодировке файла, или оно слишком "
                                                 "длинное";
        QTest::newRow("no name") << ""
                                 << "" << true << "нет названия";
    }
    void handWrittenEvent() {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QFETCH(bool, personal);
        QFETCH(QString, reason);

        const auto refusal = std::find_if(handWritten_.refused.begin(), handWritten_.refused.end(),
                                          [&](const IcsRefusal &r) { return QString::fromStdString(r.name) == name; });
        if (line.isEmpty()) {
            QVERIFY2(refusal != handWritten_.refused.end(), qPrintable(name));
            QCOMPARE(QString::fromStdString(refusal->reason), reason);
            for (const bool section : {false, true})
                for (const QString &written : SectionLines(memo_, section))
                    QVERIFY2(!written.startsWith(name + ","), qPrintable(written));
        } else {
            QVERIFY2(refusal == handWritten_.refused.end(), qPrintable(name));
            QVERIFY2(SectionLines(memo_, personal).contains(line), qPrintable(Decoded(memo_).c_str()));
        }
    }

    void handWrittenInFileOrder() {
        QCOMPARE(SectionLines(memo_, true),
                 QStringList({"День рождения Анны,15,3,1980,2", "Поход,5,7,2025,", "Ровно год,8,8,2021,365"}));
        QCOMPARE(SectionLines(memo_, false), QStringList({"День города,12,9,3", "Високосный,29,2,"}));
        QCOMPARE(handWritten_.added.size(), std::size_t{5});
        QVERIFY(handWritten_.present.empty());
        const auto cut = std::find_if(handWritten_.added.begin(), handWritten_.added.end(),
                                      [](const IcsEntry &e) { return e.record.Name == "Ровно год"; });
        QVERIFY(cut != handWritten_.added.end() && !cut->note.empty());
    }

    // A second import of the same events adds none of them and leaves the file as it was.
    void presentEventsNotAddedTwice() {
        const std::string before = ReadBytes(memo_);
        const IcsImport again = ImportIcs(memo_, kHandWritten, false);
        QCOMPARE(again.status, IcsImport::Status::Done);
        QVERIFY(again.added.empty());
        QCOMPARE(again.present.size(), std::size_t{5});
        QCOMPARE(ReadBytes(memo_), before);
    }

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

    void sectionChoice_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("national");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("line");

        QTest::newRow("no category") << "" << false << "RRULE:FREQ=YEARLY\n" << true << "Событие,1,6,2015,";
        QTest::newRow("no category, --national") << "" << true << "RRULE:FREQ=YEARLY\n" << false << "Событие,1,6,";
        QTest::newRow("category personal beats --national") << "CATEGORIES:personal\n"
                                                            << true << "RRULE:FREQ=YEARLY\n"
                                                            << true << "Событие,1,6,2015,";
        QTest::newRow("category national") << "CATEGORIES:national\n"
                                           << false << "RRULE:FREQ=YEARLY\n"
                                           << false << "Событие,1,6,";
        QTest::newRow("one-off with --national stays personal") << "" << true << "" << true << "Событие,1,6,2015,";
    }
    void sectionChoice() {
        QFETCH(QString, category);
        QFETCH(bool, national);
        QFETCH(QString, rule);
        QFETCH(bool, personal);
        QFETCH(QString, line);

        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        const QString text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Событие\nDTSTART;VALUE=DATE:20150601\n" + rule +
                             category + "END:VEVENT\nEND:VCALENDAR\n";
        QCOMPARE(ImportIcs(memo, text.toStdString(), national).status, IcsImport::Status::Done);
        QCOMPARE(SectionLines(memo, personal), QStringList{line});
        QVERIFY(SectionLines(memo, !personal).isEmpty());
    }

    // Layouts other programs write: each text holds the one event 1 June 2015, yearly.
    void toleratedLayout_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray event = "BEGIN:VEVENT\nSUMMARY:Событие\nDTSTART:20150601\nRRULE:FREQ=YEARLY\nEND:VEVENT\n";
        const QByteArray lf = "BEGIN:VCALENDAR\n" + event + "END:VCALENDAR\n";
        QTest::newRow("LF") << lf;
        QTest::newRow("CR LF") << QByteArray(lf).replace("\n", "\r\n");
        QTest::newRow("CR") << QByteArray(lf).replace("\n", "\r");
        QTest::newRow("no last line end") << lf.chopped(1);
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + lf;
        QTest::newRow("lower case") << QByteArray("begin:vcalendar\nbegin:vevent\nsummary:Событие\ndtstart:20150601\n"
                                                  "rrule:FREQ=YEARLY\nend:vevent\nend:vcalendar\n");
        QTest::newRow("blanks after END")
            << QByteArray("BEGIN:VCALENDAR \nBEGIN:VEVENT\nSUMMARY:Событие\nDTSTART:20150601\n"
                          "RRULE:FREQ=YEARLY\nEND:VEVENT  \nEND:VCALENDAR\t\n");
        QTest::newRow("folded with a tab")
            << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Собы\n\tтие\nDTSTART:2015\n 0601\n"
                          "RRULE:FREQ=YEARLY\nEND:VEVENT\nEND:VCALENDAR\n");
        QTest::newRow("other components around")
            << "BEGIN:VCALENDAR\nBEGIN:VTIMEZONE\nTZID:Europe/Moscow\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
               "TZOFFSETFROM:+0300\nTZOFFSETTO:+0300\nEND:STANDARD\nEND:VTIMEZONE\nBEGIN:VTODO\nSUMMARY:Дело\n"
               "END:VTODO\n" +
                   event + "BEGIN:VJOURNAL\nSUMMARY:Запись\nEND:VJOURNAL\nEND:VCALENDAR\n";
        QTest::newRow("text around the calendar") << "Вот календарь:\n" + lf + "\nВсего хорошего\n";
        QTest::newRow("a calendar without events first") << "BEGIN:VCALENDAR\nEND:VCALENDAR\n" + lf;
    }
    void toleratedLayout() {
        QFETCH(QByteArray, text);
        const IcsReading reading = ReadIcsEvents(text.toStdString(), false);
        QVERIFY(reading.isCalendar);
        QVERIFY(reading.refused.empty());
        QCOMPARE(reading.entries.size(), std::size_t{1});
        QCOMPARE(reading.entries[0].record, (EventRecord{"Событие", "1", "6", "2015", ""}));
    }

    // A file that is no calendar changes nothing.
    void notACalendar_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("memo.ini") << QByteArray(kEmptySections);
        QTest::newRow("plain text") << QByteArray("BEGIN is a word\nand so is END\n");
        QTest::newRow("calendar cut short") << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:x\n");
        QTest::newRow("vCard") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Иван\nEND:VCARD\n");
    }
    void notACalendar() {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        QCOMPARE(ImportIcs(memo, text.toStdString(), false).status, IcsImport::Status::NotCalendar);
        QCOMPARE(ReadBytes(memo), std::string(kEmptySections));
    }

    // All or none: a file without the personal header takes none of the
    // events, the national ones neither.
    void missingSectionAddsNothing() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        const std::string nationalOnly = "[national]\r\nEnd [national]\r\n";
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
        faults.FailEvery(pc::test::Op::Rename, EIO);
        faults.FailEvery(pc::test::Op::Pwrite, EIO);
        const ScopedFileOps scoped(faults);
        const IcsImport result = ImportIcs(memo, kHandWritten, false);
        QCOMPARE(result.status, IcsImport::Status::WriteFailed);
        QVERIFY(result.error);
        QVERIFY(result.added.empty());
        QCOMPARE(ReadBytes(memo), std::string(kEmptySections));
    }

    // A UTF-8 memo.ini stores what Windows-1251 cannot.
    void utf8FileTakesAnyName() {
        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, "\xEF\xBB\xBF[national]\nEnd [national]\n[personal]\nEnd [personal]\n"));
        const std::string text = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Торт 🎂\nDTSTART:20200404\n"
                                 "RRULE:FREQ=YEARLY\nEND:VEVENT\nEND:VCALENDAR\n";
        const IcsImport result = ImportIcs(memo, text, false);
        QCOMPARE(result.added.size(), std::size_t{1});
        QCOMPARE(SectionLines(memo, true), QStringList{"Торт 🎂,4,4,2020,"});
        QVERIFY(ReadBytes(memo).starts_with("\xEF\xBB\xBF[national]\n"));
    }

    // Exported and imported into empty sections, the events come back as they were.
    void exportThenImportGivesTheSameEvents() {
        const QStringList national = {"Новый Год,1,1,7", "Похмелье после Нового Года,2,1,", "Касьянов день,29,2,",
                                      "Масленица,14,2,14", "День Конституции,12,12,365"};
        const QStringList personal = {"День рождения бабушки,23,8,1941,15", "Високосная,29,2,2004,1",
                                      "Выпуск,30,6,2001,", "Свадьба,5,10,1985,3"};
        std::vector<std::string> lines = {"[national]"};
        for (const QString &line : national) lines.push_back(line.toStdString());
        lines.insert(lines.end(), {"End [national]", "[personal]"});
        for (const QString &line : personal) lines.push_back(line.toStdString());
        lines.push_back("End [personal]");
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        const IcsExport exported = ExportIcs(views, IcsStamp{});
        QCOMPARE(exported.events, int(national.size() + personal.size()));

        QTemporaryDir dir;
        const std::filesystem::path memo = dir.filePath("memo.ini").toStdString();
        QVERIFY(WriteBytes(memo, kEmptySections));
        const IcsImport result = ImportIcs(memo, exported.text, false);
        QCOMPARE(result.status, IcsImport::Status::Done);
        QVERIFY(result.refused.empty());
        QCOMPARE(SectionLines(memo, false), national);
        QCOMPARE(SectionLines(memo, true), personal);
        // What the rewrite keeps: the file's code page and line ends.
        QVERIFY(ReadBytes(memo).find("\r\n[week]\r\nFirst\r\nEnd [week]\r\n") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestIcsImport)
#include "test_ics_import.moc"
