/*
 * Checks the iCalendar export of event records by reading its output back with a separate parser.
 * The helpers wrap a record in the lines of a memo, Export turns them into a calendar with a fixed
 * stamp, and ReadBack hands the text to a Python script and returns the events as JSON. The table
 * tests compare start, rule, category and alarm for records that are exported, and the reason for
 * those left out. The remaining tests look at the raw text, the stability of the UIDs and the
 * bounds of the sections.
 */
#include "ics/ics_export.h"

#include "support/file_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace pc;

namespace {

// A fixed time instead of the clock, so that a run does not depend on when it happens.
const IcsStamp kStamp{2026, 3, 1, 9, 30, 0};

// memo.ini as decoded lines, with the one record in its section.
std::vector<std::string> MemoWith(bool isPersonal, const std::string &line) {
    // Both sections and their end markers are there whichever one gets the record, so the export
    // finds them closed and can report itself complete.
    std::vector<std::string> lines = {"Заголовок", " ", "[national]"};
    if (!isPersonal) lines.push_back(line);
    lines.insert(lines.end(), {"End [national]", " ", "[personal]"});
    if (isPersonal) lines.push_back(line);
    lines.insert(lines.end(), {"End [personal]", " ", "[week]", "First", "End [week]"});
    return lines;
}

// The same with [once] and [moving] after [week], each with its one line or empty.
std::vector<std::string> MemoWithDated(const std::string &once, const std::string &moving) {
    // The New Year record is there in any case. It comes first, so a dated record that is exported
    // is the second event, and one that is left out still leaves a count of 1.
    std::vector<std::string> lines = MemoWith(false, "Новый Год,1,1,");
    // An empty string leaves out the whole section, header included, not just its line.
    if (!once.empty()) lines.insert(lines.end(), {" ", "[once]", once, "End [once]"});
    if (!moving.empty()) lines.insert(lines.end(), {" ", "[moving]", moving, "End [moving]"});
    return lines;
}

// The views live only during this call, and callers often pass a temporary list. What the tests
// read later, the text and the lines left out, must therefore be held by the result itself.
IcsExport Export(const std::vector<std::string> &lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return ExportIcs(views, kStamp);
}

// The events as python3-icalendar reads them.
QJsonArray ReadBack(const std::string &text) {
    // Gives an empty array when the file cannot be written, Python does not start or finish, or it
    // exits with an error. A test that expects events then fails on their count, with the script's
    // own message in the log. The folder is removed on return, so the script must be done by then.
    QTemporaryDir dir;
    const QString path = dir.filePath("out.ics");
    if (!pc::test::WriteBytes(path.toStdString(), text)) return {};
    QProcess python;
    // PC_READ_ICS comes first and is the script Python runs; the path is the script's argument.
    python.start("/usr/bin/python3", {PC_READ_ICS, path});
    // Waits 30 seconds at most, so a hanging script cannot block the whole run. The wait also
    // returns false if Python could not be started.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning().noquote() << "python3-icalendar failed:" << python.readAllStandardError();
        return {};
    }
    // Output that is not a JSON array ends up as an empty array too.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

class TestIcsExport : public QObject {
    Q_OBJECT

private slots:
    void recordReadBackByAnotherReader_data() {
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("line");
        // A national record has no year and starts in 2000, a leap year, so 29 February has a date
        // as well. A personal record starts in the year it names.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("alarmDays"); // -1: no alarm

        // The fields are name, day, month and lead, so "7,1,7" is 7 January with an alarm seven
        // days before.
        QTest::newRow("national with a lead") << false << "Рождество,7,1,7"
                                              << "2000-01-07"
                                              << "FREQ=YEARLY"
                                              << "national" << 7;
        // An empty lead means no alarm, which is not the same as a lead of 0 further down.
        QTest::newRow("national, empty lead") << false << "Похмелье после Нового Года,2,1,"
                                              << "2000-01-02"
                                              << "FREQ=YEARLY"
                                              << "national" << -1;
        // A record that stops after the month is treated like one with an empty lead. The day
        // comes first: "2,5" is 2 May.
        QTest::newRow("national without lead field") << false << "Отходняк,2,5"
                                                     << "2000-05-02"
                                                     << "FREQ=YEARLY"
                                                     << "national" << -1;
        QTest::newRow("lead of two weeks") << false << "Масленица,14,2,14"
                                           << "2000-02-14"
                                           << "FREQ=YEARLY"
                                           << "national" << 14;
        // A lead of 0 reminds at every start until the date, a year ahead at most.
        QTest::newRow("lead of 0: a year ahead") << false << "Сегодня,3,3,0"
                                                 << "2000-03-03"
                                                 << "FREQ=YEARLY"
                                                 << "national" << 365;
        // 30000 days are 2,592,000,000 seconds, more than the 2,147,483,647 a 32-bit int can hold,
        // so the seconds must be computed in a wider type.
        QTest::newRow("lead past what seconds in an int hold") << false << "Долго,3,3,30000"
                                                               << "2000-03-03"
                                                               << "FREQ=YEARLY"
                                                               << "national" << 30000;
        // A personal record has the year between month and lead: "5,10,1985,3" is 5 October 1985
        // with three days of lead.
        QTest::newRow("personal starts in its year") << true << "Свадьба,5,10,1985,3"
                                                     << "1985-10-05"
                                                     << "FREQ=YEARLY"
                                                     << "personal" << 3;
        QTest::newRow("personal without lead") << true << "Выпуск,30,6,2001"
                                               << "2001-06-30"
                                               << "FREQ=YEARLY"
                                               << "personal" << -1;
        // The rule asks for the last day of February, so a common year gets the event on the 28th.
        // A plain yearly rule would give it in leap years only.
        QTest::newRow("national 29 February") << false << "Касьянов день,29,2,"
                                              << "2000-02-29"
                                              << "FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2"
                                              << "national" << -1;
        // The start is the real date in 2004, and the rule for the last day of the month takes
        // over for the years after it.
        QTest::newRow("personal 29 February") << true << "Родился,29,2,2004,1"
                                              << "2004-02-29"
                                              << "FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2"
                                              << "personal" << 1;
        // The semicolon and the backslash have a meaning in iCalendar text and must be escaped.
        // The reader takes the escapes off, so the summary has to equal the name as written in the
        // record.
        QTest::newRow("text that iCalendar escapes") << false << "Точка; с \\ и \"кавычками\",1,4,"
                                                     << "2000-04-01"
                                                     << "FREQ=YEARLY"
                                                     << "national" << -1;
        // "05" is accepted as a month, while a day such as "07" is refused, as the table of lines
        // left out shows.
        QTest::newRow("month as the highlighting reads it") << false << "С нулём,9,05,2"
                                                            << "2000-05-09"
                                                            << "FREQ=YEARLY"
                                                            << "national" << 2;
    }
    void recordReadBackByAnotherReader() {
        QFETCH(bool, personal);
        QFETCH(QString, line);
        QFETCH(QString, start);
        QFETCH(QString, rule);
        QFETCH(QString, category);
        QFETCH(int, alarmDays);

        const IcsExport exported = Export(MemoWith(personal, line.toStdString()));
        // One event from the whole memo: the title line, the empty section and the [week] block
        // must add none.
        QCOMPARE(exported.events, 1);
        QVERIFY(exported.leftOut.empty());
        QVERIFY(exported.complete);
        const QJsonArray events = ReadBack(exported.text);
        QCOMPARE(events.size(), 1);
        const QJsonObject event = events[0].toObject();
        // The name is what stands before the first comma, so a name in these rows cannot contain
        // one.
        QCOMPARE(event["summary"].toString(), line.left(line.indexOf(',')));
        QCOMPARE(event["start"].toString(), start);
        QVERIFY(event["allDay"].toBool());
        QCOMPARE(event["rule"].toString(), rule);
        QCOMPARE(event["categories"].toArray(), QJsonArray{category});
        const QJsonArray alarms = event["alarms"].toArray();
        if (alarmDays < 0) {
            QVERIFY(alarms.isEmpty());
        } else {
            QCOMPARE(alarms.size(), 1);
            // The trigger is given in seconds relative to the start, negative for before: a lead
            // of 7 gives -604800. The qint64 keeps the product from overflowing in the row with
            // 30000 days.
            QCOMPARE(alarms[0].toInteger(), -qint64(alarmDays) * 24 * 60 * 60);
        }
    }

    // [once] as one all-day event of its year; [moving] yearly by its
    // weekday rule, or Easter's dates of 1900–2099 beside the rule.
    void datedRecordReadBackByAnotherReader_data() {
        QTest::addColumn<bool>("moving");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("alarmDays"); // -1: no alarm
        // Dates listed beside the start, which is itself not counted here.
        QTest::addColumn<int>("extraDates");
        // The rule as the record wrote it. It is expected for the Easter rows, whose dates no
        // yearly rule expresses, and is empty for the others.
        QTest::addColumn<QString>("ownRule");

        // An empty rule means the event does not repeat. Records of [once] come out in the
        // category "personal", those of [moving] as "national".
        QTest::newRow("once with a lead") << false << "Приём у стоматолога,14,3,2025,3"
                                          << "2025-03-14"
                                          << ""
                                          << "personal" << 3 << 0 << "";
        // A lead of 0 reminds on the day alone here, not a year ahead.
        QTest::newRow("once, lead 0: the day itself") << false << "Выходной,2,1,2026,0"
                                                      << "2026-01-02"
                                                      << ""
                                                      << "personal" << 0 << 0 << "";
        // 2028 is a leap year and the event happens once, so the rule for the last day of February
        // is not used.
        QTest::newRow("once 29 February") << false << "Високосный день,29,2,2028,"
                                          << "2028-02-29"
                                          << ""
                                          << "personal" << -1 << 0 << "";
        // The start is the first date the rule gives from 1900 on: the Sundays of November 1900
        // were the 4th, 11th, 18th and 25th.
        QTest::newRow("last Sunday of November") << true << "День матери,последнее воскресенье ноября,7"
                                                 << "1900-11-25"
                                                 << "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=11"
                                                 << "national" << 7 << 0 << "";
        // August 1900 had its first Sunday on the 5th, so the second is the 12th.
        QTest::newRow("second Sunday of August") << true << "День строителя,второе воскресенье августа,"
                                                 << "1900-08-12"
                                                 << "FREQ=YEARLY;BYDAY=2SU;BYMONTH=8"
                                                 << "national" << -1 << 0 << "";
        // December 1904 has the first fifth Friday of the calendar.
        QTest::newRow("fifth Friday, not every year") << true << "Пятница,пятая пятница декабря,"
                                                      << "1904-12-30"
                                                      << "FREQ=YEARLY;BYDAY=5FR;BYMONTH=12"
                                                      << "national" << -1 << 0 << "";
        // Orthodox Easter of 1900 is 22 April, and 49 days on is 10 June. The years 1900 to 2099
        // make 200 dates: the start and 199 more.
        QTest::newRow("Orthodox Easter and 49 days") << true << "Троица,Пасха+49,1"
                                                     << "1900-06-10"
                                                     << ""
                                                     << "national" << 1 << 199 << "Пасха+49";
        // The offset may be negative: Western Easter of 1900 is 15 April, so two days before is
        // the 13th.
        QTest::newRow("Western Easter less 2") << true << "Страстная пятница,Западная Пасха-2,"
                                               << "1900-04-13"
                                               << ""
                                               << "national" << -1 << 199 << "Западная Пасха-2";
    }
    void datedRecordReadBackByAnotherReader() {
        QFETCH(bool, moving);
        QFETCH(QString, line);
        QFETCH(QString, start);
        QFETCH(QString, rule);
        QFETCH(QString, category);
        QFETCH(int, alarmDays);
        QFETCH(int, extraDates);
        QFETCH(QString, ownRule);

        const IcsExport exported =
            Export(MemoWithDated(moving ? "" : line.toStdString(), moving ? line.toStdString() : ""));
        // The New Year record that MemoWithDated puts in, and the one under test.
        QCOMPARE(exported.events, 2);
        QVERIFY(exported.leftOut.empty());
        QVERIFY(exported.complete);
        const QJsonArray events = ReadBack(exported.text);
        QCOMPARE(events.size(), 2);
        // Events come out in the order of the file, and [once] and [moving] stand after
        // [national].
        const QJsonObject event = events[1].toObject();
        QCOMPARE(event["summary"].toString(), line.left(line.indexOf(',')));
        QCOMPARE(event["start"].toString(), start);
        QVERIFY(event["allDay"].toBool());
        QCOMPARE(event["rule"].toString(), rule);
        QCOMPARE(event["categories"].toArray(), QJsonArray{category});
        const QJsonArray alarms = event["alarms"].toArray();
        if (alarmDays < 0) {
            QVERIFY(alarms.isEmpty());
        } else {
            QCOMPARE(alarms.size(), 1);
            // With a lead of 0 this is 0, an alarm at the very start of the day. That is why -1,
            // not 0, marks a row without an alarm.
            QCOMPARE(alarms[0].toInteger(), -qint64(alarmDays) * 24 * 60 * 60);
        }
        const QJsonArray dates = event["extraDates"].toArray();
        QCOMPARE(dates.size(), extraDates);
        QCOMPARE(event["ownRule"].toString(), ownRule);
    }

    // Easter's dates, each year's once, as the rule gives them: checked on
    // years known from the church calendars.
    void easterDatesWrittenOut() {
        const IcsExport exported = Export(MemoWithDated("", "Пасха,Пасха,"));
        const QJsonArray events = ReadBack(exported.text);
        QCOMPARE(events.size(), 2);
        const QJsonObject easter = events[1].toObject();
        // The first date is the start of the event itself; the other 199 come from the list beside
        // it.
        QStringList dates{easter["start"].toString()};
        for (const QJsonValue date : easter["extraDates"].toArray()) dates << date.toString();
        QCOMPARE(dates.size(), 200);
        QCOMPARE(dates.first(), QStringLiteral("1900-04-22"));
        QCOMPARE(dates.last(), QStringLiteral("2099-04-12"));
        for (const QString known : {"1941-04-20", "2000-04-30", "2024-05-05", "2025-04-20", "2026-04-12"})
            QVERIFY2(dates.contains(known), qPrintable(known));
        // Ties the position to the year, so 2025 must be at index 125. A missing, doubled or
        // misplaced year shifts the rest and fails here.
        for (int i = 0; i < dates.size(); ++i) QCOMPARE(dates[i].left(4).toInt(), 1900 + i);
    }

    // What the calendar would not show is left out, with its reason.
    void lineLeftOut_data() {
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("line");
        // Compared word for word with the text from the export, so a change of wording there must
        // be made here too.
        QTest::addColumn<QString>("reason");

        // A line starting with an apostrophe is a remark, even if a full record follows the sign.
        QTest::newRow("remark") << false << "'Старый Новый Год,14,1,"
                                << "ремарка";
        QTest::newRow("month 13") << false << "Кривая,1,13,5"
                                  << "месяц не число от 1 до 12";
        // There is neither a day nor a month here. The month's reason is expected, so the month
        // has to be judged before the day.
        QTest::newRow("month missing") << false << "Без месяца"
                                       << "месяц не число от 1 до 12";
        // The number must be whole: "2.5" is neither rounded nor cut to 2.
        QTest::newRow("fractional month") << true << "Дробь,1,2.5,1990,"
                                          << "месяц не число от 1 до 12";
        // The day is stricter than the month, where a leading zero is accepted.
        QTest::newRow("day with a leading zero") << false << "Ноль,07,1,"
                                                 << "день не число от 1 до 31 без нуля впереди";
        QTest::newRow("30 February") << false << "Нет такого,30,2,"
                                     << "в этом месяце нет такого дня";
        QTest::newRow("31 April") << true << "Тоже нет,31,4,1999,"
                                  << "в этом месяце нет такого дня";
        // Has its own reason, since the date does exist in other years. A national record, having
        // no year, is exported for 29 February.
        QTest::newRow("29 February of a common year") << true << "Никогда,29,2,2001,"
                                                      << "29 февраля в невисокосном году";
        QTest::newRow("personal year not a number") << true << "Когда-то,1,1,давно,"
                                                    << "год не целое число от 1 до 3000";
        // 3000 is the last year accepted, so 3001 is the first one refused.
        QTest::newRow("year past libical's dates") << true << "Потомки,1,1,3001,"
                                                   << "год не целое число от 1 до 3000";
        // What the import would not take back, or RFC 5545 forbids.
        QTest::newRow("no name") << false << ",1,1,"
                                 << "нет названия";
        QTest::newRow("tab in the name") << false << "Таб\tуляция,1,1,"
                                         << "в названии управляющий знак";
        QTest::newRow("escape in the name") << true << "Esc\x1b[2J,1,1,1990,"
                                            << "в названии управляющий знак";
        // The lead is checked for control characters as well, with a reason that points away from
        // the name.
        QTest::newRow("control character in the lead") << false << "Лид,1,1,\x01"
                                                       << "в дате или напоминании управляющий знак";
        QTest::newRow("name like a header") << false << "[Скобка,1,1,"
                                            << "название начинается с «End», «'» или «[»";
        // Length and encoding share one reason, so this row and the next expect the same words.
        QTest::newRow("line over the editor's bound")
            << false << QString(32800, 'a') + ",1,1,"
            << "в названии знаки, которых нет в кодировке файла, или оно слишком длинное";
        // The calendar text is UTF-8 and could hold the sign. The limit is the encoding of the
        // memo file, which the name would have to go back into.
        QTest::newRow("name Windows-1251 lacks")
            << false << "Торт 🎂,1,1,"
            << "в названии знаки, которых нет в кодировке файла, или оно слишком длинное";
    }
    // QTest pairs tables with tests by name, not by position: this one belongs to
    // datedLineLeftOut, and the table above to lineLeftOut further down.
    void datedLineLeftOut_data() {
        QTest::addColumn<QString>("once");
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QString>("reason");
        QTest::newRow("remark in [once]") << "'Старое,1,1,2020,"
                                          << ""
                                          << "ремарка";
        // A wrong field in [once] gets one common reason that shows the expected form, unlike
        // [national] and [personal], where day, month and year have their own.
        QTest::newRow("no such date") << "Нет дня,30,2,2025,"
                                      << ""
                                      << "не запись даты: Название,День,Месяц,Год,Напоминание";
        // 1850 is refused here, although a personal record may have a year from 1 to 3000.
        QTest::newRow("year outside") << "Прадед,6,6,1850,"
                                      << ""
                                      << "не запись даты: Название,День,Месяц,Год,Напоминание";
        // A rule that cannot be understood drops the line with a reason that shows the form of a
        // [moving] record.
        QTest::newRow("unknown rule") << ""
                                      << "Праздник,когда-нибудь,"
                                      << "не запись праздника: Название,Правило,Напоминание";
        QTest::newRow("name like a header") << "[Скобка,1,1,2025,"
                                            << ""
                                            << "название начинается с «End», «'» или «[»";
        QTest::newRow("name Windows-1251 lacks")
            << ""
            << "Торт 🎂,Пасха,"
            << "в названии знаки, которых нет в кодировке файла, или оно слишком длинное";
    }
    void datedLineLeftOut() {
        QFETCH(QString, once);
        QFETCH(QString, moving);
        QFETCH(QString, reason);
        const IcsExport exported = Export(MemoWithDated(once.toStdString(), moving.toStdString()));
        // The event that remains is the New Year record: one bad line does not stop the others
        // from being exported.
        QCOMPARE(exported.events, 1);
        QCOMPARE(exported.leftOut.size(), std::size_t{1});
        // One of the two strings is empty in these rows, so joining them gives the line under
        // test.
        QCOMPARE(QString::fromStdString(exported.leftOut[0].line), once + moving);
        QCOMPARE(QString::fromStdString(exported.leftOut[0].reason), reason);
    }

    void lineLeftOut() {
        QFETCH(bool, personal);
        QFETCH(QString, line);
        QFETCH(QString, reason);

        const IcsExport exported = Export(MemoWith(personal, line.toStdString()));
        QCOMPARE(exported.events, 0);
        QCOMPARE(exported.leftOut.size(), std::size_t{1});
        // The line is reported whole, as it stands in the memo, not just its name.
        QCOMPARE(QString::fromStdString(exported.leftOut[0].line), line);
        QCOMPARE(QString::fromStdString(exported.leftOut[0].reason), reason);
        // The calendar is empty, as the memo holds no other record.
        QCOMPARE(ReadBack(exported.text).size(), 0);
    }

    // RFC 5545: lines of at most 75 bytes, valid UTF-8, no control
    // character but the CR LF that ends each line; on a file with every
    // kind of record, those left out among them.
    void writesNoForbiddenCharacter() {
        // Three lines are left out: the tab, the \x01 in the lead and the DEL. The other six stay,
        // among them a month written " 02" and a lead that is no number. The long names force the
        // export to fold its lines, one with the two-byte Ж in the middle.
        const std::vector<std::string> lines = {"[national]",
                                                "Новый Год,1,1,7",
                                                "Пробелы ,2,1,0",
                                                "Таб\tуляция,3,1,",
                                                "Лид,4,1,\x01",
                                                "Месяц,5, 02,скоро",
                                                std::string(200, 'a') + "Ж" + std::string(200, 'b') + ",6,1,3",
                                                "Del\x7f,7,1,",
                                                "End [national]",
                                                "[personal]",
                                                "Точка; запятая\\,1,2,1990,0",
                                                std::string(300, 'x') + ",2,2,01990,1000",
                                                "End [personal]"};
        const IcsExport exported = Export(lines);
        QCOMPARE(exported.events, 6);
        QCOMPARE(exported.leftOut.size(), std::size_t{3});
        const std::string &text = exported.text;
        QVERIFY(text.ends_with("\r\n"));
        std::size_t at = 0;
        // Walks the lines as they stand in the text, before any unfolding, because the limit of 75
        // bytes applies to those.
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            // The text is known to end with CR LF, so the last line is found like the others and
            // the loop stops exactly at the end.
            QVERIFY(end != std::string::npos);
            const std::string_view line = std::string_view(text).substr(at, end - at);
            QVERIFY2(line.size() <= 75, std::string(line).c_str());
            // A fold in the middle of a two-byte letter would leave half of it on each of two
            // lines, and both would fail here.
            QVERIFY2(pc::IsValidUtf8(line), std::string(line).c_str());
            // The line was cut at CR LF, so a CR or LF standing alone is still inside it and fails
            // as a value below 0x20.
            for (const char c : line)
                QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, std::string(line).c_str());
            at = end + 2;
        }
        // Folding must be undone by the reader without losing a record.
        QCOMPARE(ReadBack(text).size(), 6);
    }

    // A calendar application keeps its copy of an event by UID: the same
    // record must come out under the same UID at every export, distinct
    // records, also two alike, under distinct ones.
    void uidsStableAndDistinct() {
        // Two records are the same in all fields, and a third shares name, day and month with them
        // but is personal. These are the cases where UIDs could collide.
        const std::vector<std::string> lines = {"[national]",          "Новый Год,1,1,7", "Новый Год,1,1,7",
                                                "Рождество,7,1,",      "End [national]",  "[personal]",
                                                "Новый Год,1,1,2000,", "End [personal]"};
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        const QJsonArray first = ReadBack(ExportIcs(views, kStamp).text);
        // A different stamp, so that a UID made from the time of the export would show up as
        // changed.
        const QJsonArray again = ReadBack(ExportIcs(views, IcsStamp{2027, 12, 31, 23, 59, 59}).text);
        QCOMPARE(first.size(), 4);
        QSet<QString> uids;
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(again[i].toObject()["uid"], first[i].toObject()["uid"]);
            uids.insert(first[i].toObject()["uid"].toString());
        }
        // A set drops repeats, so four entries for four events mean that no two UIDs are equal.
        QCOMPARE(uids.size(), 4);
        // A change of the lead is the same event; a change of the date is another.
        QCOMPARE(IcsUid(false, "Рождество", 7, 1, 0), IcsUid(false, "Рождество", 7, 1, 1999));
        // The day is part of the identity, unlike the last argument, the year, in the national
        // pair just compared.
        QVERIFY(IcsUid(false, "Рождество", 7, 1, 0) != IcsUid(false, "Рождество", 8, 1, 0));
        // So is the section: the same name and date in [personal] is another event.
        QVERIFY(IcsUid(false, "Рождество", 7, 1, 0) != IcsUid(true, "Рождество", 7, 1, 0));
    }

    // The readers' walk: lines outside the two sections and [week] are no events.
    void onlyTheEventSections() {
        // The line between the sections and "First,1,1" in [week] have the form of a record, so
        // only their place keeps them out.
        const std::vector<std::string> lines = {"Название события,дата,месяц,год,напоминание",
                                                " ",
                                                "[national]",
                                                "Новый Год,1,1,7",
                                                "End [national]",
                                                "Между разделами,2,2,",
                                                "[personal]",
                                                "Юбилей,3,3,1990,",
                                                "End [personal]",
                                                "[week]",
                                                "First,1,1",
                                                "End [week]"};
        const IcsExport exported = Export(lines);
        QCOMPARE(exported.events, 2);
        // Both sections are closed, so the stray lines do not make the export count as incomplete.
        QVERIFY(exported.complete);
        const QJsonArray events = ReadBack(exported.text);
        QCOMPARE(events[0].toObject()["summary"].toString(), QStringLiteral("Новый Год"));
        QCOMPARE(events[1].toObject()["summary"].toString(), QStringLiteral("Юбилей"));
    }

    // The section runs to the end of the lines. Its records are exported all the same, and
    // complete is false to tell the caller that the end marker was not found.
    void sectionWithoutEndExportsWhatItHolds() {
        const IcsExport exported = Export({"[national]", "Новый Год,1,1,7", "Рождество,7,1,7"});
        QCOMPARE(exported.events, 2);
        QVERIFY(!exported.complete);
    }
};

// The tests need no display. ReadBack does need /usr/bin/python3 with the icalendar package on the
// machine that runs them.
QTEST_GUILESS_MAIN(TestIcsExport)
#include "test_ics_export.moc"
