/*
 * Checks which reminder lines a scan of the event file gives for a chosen day, and what the scan
 * leaves behind in the year grid. Shown prepares a grid, File and DatedFile wrap records in their
 * sections, and Scan joins the two and returns the lines, which most tests compare as texts in
 * order. Tables of cases fix the single rules, and two tests go through every day of 2023 and 2024
 * against dates worked out with std::chrono. The last tests compare grids: after a scan the
 * displayed year must be laid out afresh, and the scan of undecoded bytes must agree with that of
 * decoded lines.
 */
#include "reminders/reminder_scan.h"

#include "calendar/calendar.h"
#include "events/cp1251.h"
#include "events/dated_sections.h"
#include "events/store/event_file.h"
#include "events/highlight_events.h"
#include "events/text_format.h"

#include "support/line_lists.h"

#include <QDate>
#include <QtTest>

#include <chrono>
#include <cmath>

using namespace pc;
using pc::test::StdLines;
using pc::test::Views;

namespace {

Date ToDate(QDate d) { return {d.year(), d.month(), d.day()}; }

// The grid as the start-up leaves it before the scan: the year shown, with today's mark.
YearGrid Shown(int year, QDate today) {
    // The name tables are filled before the redraw, as for the other grids laid out here.
    // RedrawYear may return no text, so the assertion tests for one before comparing it with the
    // year asked for.
    YearGrid grid;
    FillNameTables(grid);
    const auto text = RedrawYear(grid, std::to_string(year), WeekOption::First, ToDate(today));
    Q_ASSERT(text && *text == std::to_string(year));
    return grid;
}

// National records come first, so they are section 0 and their lines ahead end in a full stop. The
// title before the first header and the [week] part after the last section are there to be passed
// over.
QStringList File(const QStringList &national, const QStringList &personal) {
    return QStringList{"Заголовок", " ", "[national]"} + national + QStringList{"End [national]", " ", "[personal]"} +
           personal + QStringList{"End [personal]", " ", "[week]", "First", "End [week]"};
}

// The standard file with [once] and [moving] after [week].
QStringList DatedFile(const QStringList &national, const QStringList &once, const QStringList &moving) {
    // The personal section is present but empty, so lines ending in an exclamation mark come from
    // [once] in tests that use this file.
    return File(national, {}) + QStringList{"[once]"} + once + QStringList{"End [once]", "[moving]"} + moving +
           QStringList{"End [moving]"};
}

// Scans with the year of today displayed, as the start-up does.
std::vector<ReminderLine> Scan(const QStringList &lines, QDate today) {
    // Each call gets a grid of its own, because a scan lays the grid out anew and does not hand it
    // back with the redraw's state.
    YearGrid grid = Shown(today.year(), today);
    return ScanReminders(grid, Views(lines), today.year(), ToDate(today));
}

QStringList Texts(const std::vector<ReminderLine> &lines) {
    QStringList texts;
    for (const ReminderLine &line : lines) texts << QString::fromStdString(line.text);
    return texts;
}

// What the grid shows of a layout; the week numbers follow the week counter and are left out.
void CompareLayout(const YearGrid &actual, const YearGrid &expected) {
    // Cells are compared by hand so that a failure names the cell's index and text. A failed check
    // returns from this helper alone: the test counts as failed, but the calling slot goes on.
    for (int k = 0; k < YearGrid::kDayCells; ++k) {
        const DayCell &a = actual.days[k];
        const DayCell &e = expected.days[k];
        if (a.text != e.text || a.visible != e.visible || a.bold != e.bold || a.color != e.color)
            QFAIL(qPrintable(QString("day cell %1 reads %2").arg(k).arg(QString::fromStdString(a.text))));
    }
    // Visibility is the one thing compared for the weeks, since their numbers may rightly differ
    // between two grids that show the same year.
    for (int w = 0; w < YearGrid::kWeekCells; ++w) QCOMPARE(actual.weeks[w].visible, expected.weeks[w].visible);
    for (int h = 0; h < YearGrid::kHeaderCells; ++h) {
        QCOMPARE(actual.headers[h].text, expected.headers[h].text);
        QCOMPARE(actual.headers[h].visible, expected.headers[h].visible);
    }
    QCOMPARE(actual.weekHeadingVisible, expected.weekHeadingVisible);
    for (int m = 0; m < YearGrid::kMonths; ++m) {
        QCOMPARE(actual.months[m].caption, expected.months[m].caption);
        QCOMPARE(actual.months[m].visible, expected.months[m].visible);
    }
}

} // namespace

class TestReminderScan : public QObject {
    Q_OBJECT

private slots:
    // One row of cases a line, as the table reads.
    // clang-format off
    void listsEventsOfTheStandardFile_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("national");
        QTest::addColumn<QStringList>("personal");
        QTest::addColumn<QStringList>("expected");

        const QDate jan1(2024, 1, 1);
        QTest::newRow("first section ends in a full stop")
            << jan1 << QStringList{"Рождество,7,1,7"} << QStringList{} << QStringList{"6 дней до: Рождество."};
        QTest::newRow("second section ends in an exclamation mark")
            << jan1 << QStringList{} << QStringList{"Рождество,7,1,1990,7"} << QStringList{"6 дней до: Рождество!"};
        // From 10 to 17 March is 7 days, equal to the lead. The limit is included, and the next
        // row, with 8 days, falls just outside it.
        QTest::newRow("exactly lead days ahead")
            << QDate(2024, 3, 10) << QStringList{"Событие,17,3,7"} << QStringList{} << QStringList{"7 дней до: Событие."};
        QTest::newRow("one day beyond the lead")
            << QDate(2024, 3, 10) << QStringList{"Событие,18,3,7"} << QStringList{} << QStringList{};
        QTest::newRow("one day ahead") << QDate(2024, 3, 10) << QStringList{"Событие,11,3,1"} << QStringList{}
                                       << QStringList{"1 дней до: Событие."};
        QTest::newRow("on the day itself")
            << QDate(2024, 1, 7) << QStringList{"Рождество,7,1,7"} << QStringList{} << QStringList{"Сегодня: Рождество."};
        // The exclamation mark belongs to the lines with a count of days. On the day itself both
        // of the first two sections write a full stop.
        QTest::newRow("personal date today ends in a full stop")
            << QDate(2024, 7, 31) << QStringList{} << QStringList{"День рождения,31,7,1960,15"}
            << QStringList{"Сегодня: День рождения."};
        QTest::newRow("across the end of the year")
            << QDate(2024, 12, 30) << QStringList{"Праздник,3,1,7"} << QStringList{} << QStringList{"4 дней до: Праздник."};
        // The count is 1 day to 31 December, 31 for January, 28 for February and 1 more, together
        // 61. The year 2100 has no 29 February, so the second record meets no date before the walk
        // ends with that year.
        QTest::newRow("2099 walks into 2100, whose February has 28 days")
            << QDate(2099, 12, 30) << QStringList{"Весна,1,3,100", "Високосный,29,2,400"} << QStringList{}
            << QStringList{"61 дней до: Весна."};

        // A lead longer than a year gives two lines for one record. The next 1 March comes first,
        // 365 days away as this year's 29 February is past, and the line for today follows it.
        QTest::newRow("today with a lead of 400, no 29 February ahead")
            << QDate(2024, 3, 1) << QStringList{"Весна,1,3,400"} << QStringList{}
            << QStringList{"365 дней до: Весна.", "Сегодня: Весна."};
        // Between 1 March 2023 and 1 March 2024 lies a 29 February, so the count is 366.
        QTest::newRow("today with a lead of 400, a 29 February ahead")
            << QDate(2023, 3, 1) << QStringList{"Весна,1,3,400"} << QStringList{}
            << QStringList{"366 дней до: Весна.", "Сегодня: Весна."};
        // The walk ends in the following year's layout; the today test still reads today's day.
        QTest::newRow("today with a lead of 400, walk in the following year")
            << QDate(2024, 1, 7) << QStringList{} << QStringList{"Рождество,7,1,2000,400"}
            << QStringList{"366 дней до: Рождество!", "Сегодня: Рождество."};

        // An empty fourth field and a missing fifth one both mean no lead. Neither record is
        // listed, though both dates are just 1 and 2 days away.
        QTest::newRow("empty lead") << jan1 << QStringList{"Похмелье после Нового Года,2,1,"}
                                    << QStringList{"Свадьба,3,1,1975"} << QStringList{};
        QTest::newRow("record ending after the month")
            << QDate(2024, 5, 1) << QStringList{"Отходняк после Дня солидарности трудящихся,2,5"} << QStringList{}
            << QStringList{};
        QTest::newRow("comment and blank lines")
            << jan1 << QStringList{"'Рождество,7,1,7", " ", ""} << QStringList{"'Рождество,7,1,1990,7", " "}
            << QStringList{};
        // The line counts as an end line whatever fields follow, so it gives no reminder for 7
        // January.
        QTest::newRow("end line with fields is not processed")
            << jan1 << QStringList{"End,7,1,7"} << QStringList{"End,7,1,1990,7"} << QStringList{};
        // "Endspiel" closes the national section, which puts the next record outside any section.
        // The personal section is still found after it and gives its line.
        QTest::newRow("a name beginning with End ends the section")
            << jan1 << QStringList{"Endspiel,7,1,7", "Рождество,7,1,7"} << QStringList{"Новый Год,3,1,1990,7"}
            << QStringList{"2 дней до: Новый Год!"};
        QTest::newRow("empty sections") << jan1 << QStringList{} << QStringList{} << QStringList{};

        // The day has to be written as the grid's cells show it, "7" and not "07". The same holds
        // for the day itself in the next row, and for a day with a blank before it.
        QTest::newRow("day with a leading zero, ahead")
            << jan1 << QStringList{"Рождество,07,1,7"} << QStringList{} << QStringList{};
        QTest::newRow("day with a leading zero, today")
            << QDate(2024, 1, 7) << QStringList{"Рождество,07,1,7"} << QStringList{} << QStringList{};
        // The walk from 30 May crosses the end of the month, where cells without a day follow the
        // 31st. Day "00" must not be taken to match such a cell.
        QTest::newRow("day 00 meets no empty cell")
            << QDate(2024, 5, 30) << QStringList{"X,00,5,3"} << QStringList{} << QStringList{};
        QTest::newRow("day with a blank") << jan1 << QStringList{"Рождество, 7,1,7"} << QStringList{} << QStringList{};
        // The month is read as a number, unlike the day: "07" here and " 7 " in the next row both
        // mean July.
        QTest::newRow("month with a leading zero")
            << QDate(2024, 7, 1) << QStringList{"Событие,5,07,7"} << QStringList{} << QStringList{"4 дней до: Событие."};
        QTest::newRow("month and lead with blanks")
            << QDate(2024, 7, 1) << QStringList{"Событие,5, 7 , 7 "} << QStringList{} << QStringList{"4 дней до: Событие."};
        // The lead of 400 leaves time to pass through the rest of the year and beyond, but month
        // 13 never comes. Nor does 31 April in the next row.
        QTest::newRow("month out of range") << jan1 << QStringList{"Событие,5,13,400"} << QStringList{} << QStringList{};
        QTest::newRow("day not in its month") << jan1 << QStringList{"Событие,31,4,400"} << QStringList{} << QStringList{};

        // A lead the count never equals leaves the date alone to stop the walk.
        QTest::newRow("fractional lead") << jan1 << QStringList{"Рождество,7,1,2.5"} << QStringList{}
                                         << QStringList{"6 дней до: Рождество."};
        QTest::newRow("negative lead") << jan1 << QStringList{"Рождество,7,1,-1"} << QStringList{}
                                       << QStringList{"6 дней до: Рождество."};
        // On an ordinary day a lead of 0 does not stop the walk. It finds 20 March after 10 days,
        // and 9 March in the following year after 365 - 1 = 364.
        QTest::newRow("lead 0 on an ordinary day")
            << QDate(2024, 3, 10) << QStringList{"Событие,20,3,0"} << QStringList{"Событие,9,3,1990,0"}
            << QStringList{"10 дней до: Событие.", "364 дней до: Событие!"};
        // On the last day of a month the same lead of 0 stops the walk at once, so 15 April is not
        // found.
        QTest::newRow("lead 0 on the last day of a month, event another day")
            << QDate(2024, 3, 31) << QStringList{"Событие,15,4,0"} << QStringList{"Событие,15,4,1990,0"}
            << QStringList{};
        // The test for today does not depend on the walk: it still gives its lines when the walk
        // stops at once.
        QTest::newRow("lead 0 on the last day of a month, event today")
            << QDate(2024, 3, 31) << QStringList{"Первое,31,3,0"} << QStringList{"Второе,31,3,1990,0"}
            << QStringList{"Сегодня: Первое.", "Сегодня: Второе."};
        // 1 January is one day away but lies beyond the point where the walk stops. The event of
        // 31 December is today's and is listed.
        QTest::newRow("lead 0 on 31 December")
            << QDate(2024, 12, 31) << QStringList{"Событие,1,1,0"} << QStringList{"Итоги,31,12,1990,0"}
            << QStringList{"Сегодня: Итоги."};

        // 30 days are left in December, then 31 for January and 29 for February, together 90,
        // within the lead of 100.
        QTest::newRow("29 February from 1 December 2023")
            << QDate(2023, 12, 1) << QStringList{"Високосный,29,2,100"} << QStringList{}
            << QStringList{"90 дней до: Високосный."};
        // The following year, 2025, has no 29 February, so the walk reaches its lead without
        // meeting the date.
        QTest::newRow("29 February from 1 December 2024")
            << QDate(2024, 12, 1) << QStringList{"Високосный,29,2,100"} << QStringList{} << QStringList{};

        // The first record's date is today, and still nothing is listed: a lead that is no number,
        // or just a blank, takes the record out of the scan before either test.
        QTest::newRow("lead not a number")
            << QDate(2024, 1, 7) << QStringList{"Рождество,7,1,семь", "Новый Год,8,1, "}
            << QStringList{"Рождество,7,1,1990,x"} << QStringList{};
        QTest::newRow("month not a number")
            << QDate(2024, 1, 7) << QStringList{"Рождество,7,январь,7", "Новый Год,8,,7"} << QStringList{}
            << QStringList{};

        // The order is that of the records in the file, with the first section ahead of the
        // second. Distances of 9, 4, 2 and 0 days are not sorted.
        QTest::newRow("lines in file order, not by distance")
            << jan1 << QStringList{"Б,10,1,30", "А,5,1,30"} << QStringList{"В,3,1,1990,30", "Г,1,1,1990,30"}
            << QStringList{"9 дней до: Б.", "4 дней до: А.", "2 дней до: В!", "Сегодня: Г."};
        QTest::newRow("two events with the same name")
            << jan1 << QStringList{"Встреча,5,1,7", "Встреча,3,1,7"} << QStringList{"Встреча,3,1,1990,7"}
            << QStringList{"4 дней до: Встреча.", "2 дней до: Встреча.", "2 дней до: Встреча!"};
    }
    // clang-format on

    void listsEventsOfTheStandardFile() {
        QFETCH(QDate, today);
        QFETCH(QStringList, national);
        QFETCH(QStringList, personal);
        QFETCH(QStringList, expected);
        const std::vector<ReminderLine> lines = Scan(File(national, personal), today);
        QCOMPARE(Texts(lines), expected);
        // A fresh line starts with the choice kEveryBoot, the one that leaves the lead as it is
        // when saved.
        for (const ReminderLine &line : lines) QCOMPARE(line.choice, kEveryBoot);
    }

    // Each line keeps the record it came from, for the save to find it again:
    // the same name in both sections, and one record giving two lines.
    void keepsTheRecordOfEachLine() {
        // All three records share a name, so the text could not tell them apart for certain.
        // Section and hash do: the first two belong to section 0, the third to section 1.
        const std::vector<ReminderLine> lines =
            Scan(File({"Встреча,1,1,7", "Встреча,5,1,7"}, {"Встреча,3,1,1990,7"}), QDate(2025, 1, 1));
        QCOMPARE(Texts(lines), (QStringList{"Сегодня: Встреча.", "4 дней до: Встреча.", "2 дней до: Встреча!"}));
        const std::vector<std::pair<int, std::string>> expected{
            {0, "Встреча,1,1,7"}, {0, "Встреча,5,1,7"}, {1, "Встреча,3,1,1990,7"}};
        // The comparison of the texts above has already fixed the number of lines at three, so
        // each index has its partner in the expected list.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i].section, expected[i].first);
            QCOMPARE(lines[i].eventLineHash, EventLineHash(expected[i].second));
        }
    }

    // The first section read writes ".", the second "!", whatever their headers say.
    // One row of cases a line, as the table reads.
    // clang-format off
    void followsTheFileShape_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty file") << QStringList{} << QStringList{};
        // Records count from a section header on. Without one the file gives nothing, even with an
        // end line in it.
        QTest::newRow("no header") << QStringList{"Рождество,7,1,7", "End [national]"} << QStringList{};
        // The end of the file closes a section as an end line would, and the records read so far
        // keep their lines.
        QTest::newRow("first section never ends")
            << QStringList{"[national]", "Рождество,7,1,7", "Новый Год,1,1,7"}
            << QStringList{"6 дней до: Рождество.", "Сегодня: Новый Год."};
        QTest::newRow("no second header")
            << QStringList{"[national]", "Рождество,7,1,7", "End [national]", " "} << QStringList{"6 дней до: Рождество."};
        QTest::newRow("second section never ends")
            << QStringList{"[national]", "Рождество,7,1,7", "End [national]", "[personal]", "Рождество,7,1,1990,7"}
            << QStringList{"6 дней до: Рождество.", "6 дней до: Рождество!"};
        // The end mark follows the order of reading, so the personal record gets the full stop
        // here and the national one the exclamation mark.
        QTest::newRow("sections in the other order")
            << QStringList{"[personal]", "Рождество,7,1,1990,7", "End [personal]", "[national]", "Рождество,7,1,7",
                           "End [national]"}
            << QStringList{"6 дней до: Рождество.", "6 дней до: Рождество!"};
        // "[Personal]" opens the second section, hence the exclamation mark, but does not switch
        // to the personal form of a record. The fourth field, 1990, is therefore read as the lead,
        // and 6 days lie well within it.
        QTest::newRow("header in another case keeps the section flag")
            << QStringList{"[national]", "End [national]", "[Personal]", "Свадьба,7,1,1990", "End [personal]"}
            << QStringList{"6 дней до: Свадьба!"};
        // Inside an open section "[personal]" is a record without fields and gives no line. The
        // record after it is still read in the national form and ends in a full stop.
        QTest::newRow("a header inside a section is a record")
            << QStringList{"[national]", "[personal]", "Рождество,7,1,7", "End [national]"}
            << QStringList{"6 дней до: Рождество."};
        // The record stands after the end line and before the next header, so it belongs to no
        // section.
        QTest::newRow("free text between the sections is passed over")
            << QStringList{"[national]", "End [national]", "Рождество,7,1,7", "[personal]", "End [personal]"}
            << QStringList{};
        // A bare "End" is enough to close a section. Two sections have been read by then, so the
        // record under the third header is not listed.
        QTest::newRow("a third section is not read")
            << QStringList{"[national]", "End", "[personal]", "End", "[national]", "Рождество,7,1,7", "End"}
            << QStringList{};
    }
    // clang-format on

    void followsTheFileShape() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(Scan(lines, QDate(2024, 1, 1))), expected);
    }

    // Every day of a common and a leap year against the standard library's
    // calendar: the distance to each event's next date within the rest of
    // the year and the whole following year.
    void countsDaysLikeTheCalendar() {
        using namespace std::chrono;
        // 29 February is among the events because it is the date that one of the two years lacks.
        // The other days lie at the ends of months and of the year, where a count would most
        // easily slip.
        const QList<QPair<int, int>> events = {{1, 1}, {7, 1}, {28, 2}, {29, 2}, {1, 3}, {30, 6}, {31, 12}};
        QStringList national;
        // The lead of 800 is longer than the 730 days from 1 January 2023 to 31 December 2024, so
        // it is the date and not the lead that ends a walk. Day and month in the name tell the
        // events apart in a failure.
        for (const auto &[day, month] : events) national << QString("Д%1.%2,%1,%2,800").arg(day).arg(month);
        const std::vector<std::string> file = StdLines(File(national, {}));

        for (const int year : {2023, 2024}) {
            // One grid serves all the days of the year. This works because each scan leaves the
            // displayed year laid out again, ready for the next.
            YearGrid grid = Shown(year, QDate(year, 1, 1));
            for (QDate today(year, 1, 1); today.year() == year; today = today.addDays(1)) {
                // The type is written std::chrono::year because the loop variable hides its short
                // name.
                const sys_days from{std::chrono::year{year} / today.month() / today.day()};
                QStringList expected;
                for (const auto &[day, month] : events) {
                    const QString name = QString("Д%1.%2").arg(day).arg(month);
                    for (const int y : {year, year + 1}) {
                        const year_month_day date{std::chrono::year{y} / month / day};
                        // A date its year does not have, such as 29 February 2025, is passed over,
                        // as are today and earlier days. The first date left is the nearest, and
                        // the loop stops there.
                        if (!date.ok() || sys_days{date} <= from) continue;
                        expected << QString("%1 дней до: %2.").arg((sys_days{date} - from).count()).arg(name);
                        break;
                    }
                    // The line for today follows the line for the next date, as the scan writes
                    // them for one record.
                    if (today.day() == day && today.month() == month) expected << "Сегодня: " + name + ".";
                }
                const QStringList actual = Texts(ScanReminders(grid, LineViews(file), year, ToDate(today)));
                // Compared by hand so that the message can name the day, which a plain comparison
                // inside this loop would not show.
                if (actual != expected)
                    QFAIL(qPrintable(today.toString(Qt::ISODate) + ": " + actual.join(" | ") + " instead of " +
                                     expected.join(" | ")));
            }
        }
    }

    // The lead ends the walk where the count of days reaches it: dates up
    // to Lead days ahead are listed. A lead of 0 stops at once only before
    // an empty cell (today the last of its month) and otherwise, like a lead
    // the count never equals, walks to the end of the following year.
    void stopsWhereTheCountReachesTheLead() {
        using namespace std::chrono;
        // No 29 February here, so each date exists in both years and needs no test for validity
        // below.
        const QList<QPair<int, int>> events = {{1, 1}, {2, 1}, {28, 2}, {1, 3}, {30, 6}, {1, 7}, {31, 12}};
        // The leads cover the kinds that end a walk differently: 0, whole numbers that the count
        // reaches, and 2.5 and -3, which it never equals. 800 lies beyond the last day of the
        // walk.
        const QStringList leads = {"0", "1", "2", "7", "30", "2.5", "-3", "800"};
        QStringList national;
        for (const auto &[day, month] : events)
            for (const QString &lead : leads) national << QString("Д%1.%2~%3,%1,%2,%3").arg(day).arg(month).arg(lead);
        const std::vector<std::string> file = StdLines(File(national, {}));

        for (const int year : {2023, 2024}) {
            YearGrid grid = Shown(year, QDate(year, 1, 1));
            for (QDate today(year, 1, 1); today.year() == year; today = today.addDays(1)) {
                const sys_days from{std::chrono::year{year} / today.month() / today.day()};
                // Tomorrow being the 1st marks today as the last day of its month, the case in
                // which a lead of 0 stops at once.
                const bool lastOfMonth = today.addDays(1).day() == 1;
                QStringList expected;
                for (const auto &[day, month] : events) {
                    for (const QString &lead : leads) {
                        const QString name = QString("Д%1.%2~%3").arg(day).arg(month).arg(lead);
                        for (const int y : {year, year + 1}) {
                            const year_month_day date{std::chrono::year{y} / month / day};
                            if (sys_days{date} <= from) continue;
                            const long days = (sys_days{date} - from).count();
                            const double l = lead.toDouble();
                            // Three rules in one: a lead of 0 lists the date unless today ends its
                            // month, a fractional or negative lead lists it at any distance, and
                            // another lead lists it up to that many days ahead. With a lead of 2,
                            // an event 3 days away is left out, while with 2.5 it is listed.
                            const bool listed = l == 0 ? !lastOfMonth : l != std::floor(l) || l < 0 || days <= l;
                            if (listed) expected << QString("%1 дней до: %2.").arg(days).arg(name);
                            // The nearest date alone is judged. If the lead does not reach it, the
                            // date a year later is not tried.
                            break;
                        }
                        if (today.day() == day && today.month() == month) expected << "Сегодня: " + name + ".";
                    }
                }
                const QStringList actual = Texts(ScanReminders(grid, LineViews(file), year, ToDate(today)));
                if (actual != expected)
                    QFAIL(qPrintable(today.toString(Qt::ISODate) + ": " + actual.join(" | ") + " instead of " +
                                     expected.join(" | ")));
            }
        }
    }

    // [once] and [moving] by plain date arithmetic from today: from Lead days
    // before the date to the date, after the lines of the first two sections.
    // One row of cases a line, as the table reads.
    // clang-format off
    void listsDatedRecords_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("national");
        QTest::addColumn<QStringList>("once");
        QTest::addColumn<QStringList>("moving");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;

        // A lead of 0 has its plain meaning in these sections: the day itself and nothing before
        // it, as the next row shows. Lines of [once] end in an exclamation mark even on the day.
        QTest::newRow("lead 0 on the day") << QDate(2025, 6, 14) << none << QStringList{"Приём,14,6,2025,0"} << none
                                           << QStringList{"Сегодня: Приём!"};
        QTest::newRow("lead 0 the day before") << QDate(2025, 6, 13) << none << QStringList{"Приём,14,6,2025,0"}
                                               << none << QStringList{};
        QTest::newRow("exactly lead days ahead") << QDate(2025, 6, 11) << none << QStringList{"Приём,14,6,2025,3"}
                                                 << none << QStringList{"3 дней до: Приём!"};
        QTest::newRow("one day beyond the lead") << QDate(2025, 6, 10) << none << QStringList{"Приём,14,6,2025,3"}
                                                 << none << QStringList{};
        // An empty lead and a missing one both keep a record from being listed, even on its own
        // date, as here on 14 June.
        QTest::newRow("no lead, never listed") << QDate(2025, 6, 14) << none
                                               << QStringList{"Приём,14,6,2025,", "Пасха,20,4,2025"}
                                               << QStringList{"Пасха,Пасха,"} << QStringList{};
        // A record of [once] belongs to its one year. The day after, it is over, and a lead of 365
        // does not bring it round again.
        QTest::newRow("past dates") << QDate(2025, 6, 15) << none << QStringList{"Приём,14,6,2025,365"} << none
                                    << QStringList{};
        QTest::newRow("a year ahead") << QDate(2025, 6, 14) << none << QStringList{"Приём,14,6,2026,365"} << none
                                      << QStringList{"365 дней до: Приём!"};
        // From 20 to 29 February is 9 days, and 1 March follows as the 10th, just within the lead.
        QTest::newRow("29 February of a leap year")
            << QDate(2024, 2, 20) << none << QStringList{"Високосный,29,2,2024,10", "Весна,1,3,2024,10"} << none
            << QStringList{"9 дней до: Високосный!", "10 дней до: Весна!"};
        // The two rules give different dates in 2024: "Пасха" falls on 5 May, 1 + 30 + 5 = 36 days
        // away, and "Западная Пасха" on 31 March, the next day.
        QTest::newRow("Easter rules") << QDate(2024, 3, 30) << none << none
                                      << QStringList{"Пасха,Пасха,40", "Католическая,Западная Пасха,7"}
                                      << QStringList{"36 дней до: Пасха.", "1 дней до: Католическая."};
        QTest::newRow("[moving] today") << QDate(2025, 4, 20) << none << none << QStringList{"Пасха,Пасха,0"}
                                        << QStringList{"Сегодня: Пасха."};
        // The rule is also worked out for the coming year: the first Monday of January 2026 is the
        // 5th, 5 days after 31 December.
        QTest::newRow("a rule across the year end")
            << QDate(2025, 12, 31) << none << none << QStringList{"Понедельник,первый понедельник января,10"}
            << QStringList{"5 дней до: Понедельник."};
        // 30 November 2025 is the last Sunday of its month, and in 2026 that is the 29th, 364 days
        // on and within the lead. Today's line comes first here, the reverse of the order in the
        // first two sections.
        QTest::newRow("a rule today and in a year")
            << QDate(2025, 11, 30) << none << none << QStringList{"Д,последнее воскресенье ноября,365"}
            << QStringList{"Сегодня: Д.", "364 дней до: Д."};
        // The remark in [once] and the rule "Пасха+400" give no line and do not stop the records
        // after them. The first Monday of January 2025 is the 6th, 5 days away.
        QTest::newRow("after the first two sections, in file order")
            << QDate(2025, 1, 1) << QStringList{"Рождество,7,1,7"} << QStringList{"' Приём,2,1,2025,5", "Б,3,1,2025,5"}
            << QStringList{"Плохо,Пасха+400,7", "А,первый понедельник января,10"}
            << QStringList{"6 дней до: Рождество.", "2 дней до: Б!", "5 дней до: А."};
    }
    // clang-format on

    void listsDatedRecords() {
        QFETCH(QDate, today);
        QFETCH(QStringList, national);
        QFETCH(QStringList, once);
        QFETCH(QStringList, moving);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(Scan(DatedFile(national, once, moving), today)), expected);
    }

    // What the reminder save matches a listed line by: its section and the
    // hash of its record's line.
    void datedLinesKeepTheirRecord() {
        const QString once = "Приём,14,6,2025,3", moving = "Пасха,Пасха,7";
        // The two days are chosen so that one record at a time is due. On 19 April Easter is 1 day
        // away and 14 June far beyond its lead of 3; on 12 June the visit is 2 days away and
        // Easter is past.
        const std::vector<ReminderLine> lines = Scan(DatedFile({}, {once}, {moving}), QDate(2025, 4, 19));
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].section, kMovingSection);
        QCOMPARE(lines[0].eventLineHash, EventLineHash(moving.toStdString()));
        const std::vector<ReminderLine> later = Scan(DatedFile({}, {once}, {moving}), QDate(2025, 6, 12));
        QCOMPARE(later.size(), std::size_t(1));
        QCOMPARE(later[0].section, kOnceSection);
        QCOMPARE(later[0].eventLineHash, EventLineHash(once.toStdString()));
        QCOMPARE(later[0].choice, kEveryBoot);
    }

    void leavesTheDisplayedYearFreshlyLaidOut_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("lines");

        // The leads of 7 and 15 decide how far a scan walks. From 1 June it ends within the month,
        // while from 28 December it goes over into January.
        const QStringList standard = File({"Новый Год,1,1,7", "Рождество,7,1,7"}, {"Свадьба,12,6,1975,15"});
        QTest::newRow("no walk leaves the year") << QDate(2024, 6, 1) << standard;
        QTest::newRow("walks into the following year") << QDate(2024, 12, 28) << standard;
        QTest::newRow("last event walks into the following year")
            << QDate(2024, 12, 28) << File({"Рождество,7,1,7"}, {});
        // "07" matches no cell and 800 is out of reach, so the walk goes on to the last day of the
        // following year. That takes the grid furthest from the year it must show again.
        QTest::newRow("walk to the limit") << QDate(2023, 1, 1) << File({"Нигде,07,1,800"}, {});
        // Without a lead no walk takes place, yet the grid must still come out freshly laid out.
        QTest::newRow("no event processed") << QDate(2024, 1, 1) << File({"Похмелье после Нового Года,2,1,"}, {});
        QTest::newRow("file ends in a section") << QDate(2024, 12, 28) << QStringList{"[national]", "Рождество,7,1,7"};
    }

    void leavesTheDisplayedYearFreshlyLaidOut() {
        QFETCH(QDate, today);
        QFETCH(QStringList, lines);
        YearGrid grid = Shown(today.year(), today);
        ScanReminders(grid, Views(lines), today.year(), ToDate(today));

        // LayOutYear is given the year and no date, so this grid holds no mark for today. The
        // scanned grid started from a redraw with that mark and has to match it all the same.
        YearGrid fresh;
        FillNameTables(fresh);
        LayOutYear(fresh, today.year());
        CompareLayout(grid, fresh);
    }

    // The start-up scans the file's bytes and decodes only the lines it
    // lists: the same lines, sections and records as the scan of the decoded
    // file, and from the same walk the colours the redraw would give.
    void undecodedScanMatchesTheDecoded_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("today");

        // Records without a lead are coloured, not scanned.
        const QStringList file =
            File({"Новый Год,1,1,7", "Похмелье,2,1,", "Рождество,7,1,7", "Ёлка — «праздник»,3,1,7", "Отходняк,4,5"},
                 {"День рождения бабушки,5,1,1941,15", "Свадьба,2,1,1975,3"});
        // The result of the encoding is read without a test, so the rows must keep to characters
        // that the chosen format can hold.
        const auto encoded = [](const QStringList &lines, const TextFormat &format) {
            return QByteArray::fromStdString(*EncodeEventLines(StdLines(lines), format));
        };
        // An empty format stands for the defaults, Windows-1251 among them. The same bytes serve
        // two later rows with other years.
        const QByteArray cp1251 = encoded(file, {});
        const QDate newYear(2024, 1, 1);
        QTest::newRow("Windows-1251") << cp1251 << 2024 << newYear;
        QTest::newRow("UTF-8") << encoded(file, {TextEncoding::Utf8, LineEnd::Lf}) << 2024 << newYear;
        const QStringList dated = file + QStringList{"[once]",
                                                     "Приём у врача,3,1,2024,5",
                                                     "End [once]",
                                                     "[moving]",
                                                     "Крещенский понедельник,второй понедельник января,10",
                                                     "Пасха,Пасха,",
                                                     "End [moving]"};
        QTest::newRow("[once] and [moving], Windows-1251") << encoded(dated, {}) << 2024 << newYear;
        QTest::newRow("[once] and [moving], UTF-8")
            << encoded(dated, {TextEncoding::Utf8, LineEnd::Lf}) << 2024 << newYear;
        // An old line of the code page in a file with a mark is read as the code page.
        QByteArray mixed = encoded(File({"Новый Год,1,1,7", "@"}, {}), {TextEncoding::Utf8Bom, LineEnd::CrLf});
        mixed.replace("@", QByteArray::fromStdString(*EncodeCp1251("Рождество,7,1,7")));
        QTest::newRow("UTF-8 with a mark and a line of the code page") << mixed << 2024 << newYear;
        // Scan and colouring treat month 13 differently: the scan passes over the record and goes
        // on to the next, while the colours end there. The walk they share must not let one rule
        // spill into the other.
        QTest::newRow("a month that stops the colouring, not the scan")
            << encoded(File({"Новый Год,1,1,7", "Не месяц,2,13,7", "Рождество,7,1,7"}, {}), {}) << 2024 << newYear;
        QTest::newRow("a section that never ends")
            << encoded(QStringList{"[national]", "Рождество,7,1,7"}, {}) << 2024 << newYear;
        // The scan is told 2025 while today lies in 2024. What it should list is not written down
        // here: both ways of scanning just have to agree.
        QTest::newRow("today not in the shown year") << cp1251 << 2025 << newYear;
        QTest::newRow("a year the layout cannot take") << cp1251 << 999 << newYear;
    }

    void undecodedScanMatchesTheDecoded() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, year);
        QFETCH(QDate, today);
        // Both objects come from the same bytes. The second keeps its lines undecoded, which is
        // why the scan below also needs the format.
        const EventFile decoded = DecodeEventFile(bytes.toStdString());
        const EventFile undecoded = DecodeEventFile(bytes.toStdString(), LineText::Undecoded);
        // The grid shows 2024 in each row, even where the scan is given another year. It is copied
        // before either scan, so both start from the same state.
        YearGrid grid = Shown(2024, today);
        YearGrid fromBytes = grid;

        const std::vector<ReminderLine> expected = ScanReminders(grid, decoded.Lines(), year, ToDate(today));
        EventColours colours;
        const std::vector<ReminderLine> lines =
            ScanUndecodedReminders(fromBytes, undecoded.Lines(), undecoded.Format(), year, ToDate(today), colours);
        // Equal texts also mean equally many lines, so the loop below can use one index for both
        // lists.
        QCOMPARE(Texts(lines), Texts(expected));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i].section, expected[i].section);
            QCOMPARE(lines[i].eventLineHash, expected[i].eventLineHash);
        }
        CompareLayout(fromBytes, grid);

        // The colours gathered during the scan are applied to a new layout and compared with
        // HighlightEvents working on the decoded lines. The copy is made before either runs, and
        // both the returned values and the cells must agree.
        YearGrid laidOut;
        FillNameTables(laidOut);
        LayOutYear(laidOut, 2024);
        YearGrid coloured = laidOut;
        QCOMPARE(colours.Apply(laidOut), HighlightEvents(coloured, decoded.Lines()));
        CompareLayout(laidOut, coloured);
    }

    // A displayed year the layout cannot take ends the scan before any layout.
    void refusesYearsTheLayoutCannotTake() {
        const QDate today(2024, 1, 1);
        for (const int year : {0, 999, 2999}) {
            YearGrid grid = Shown(2024, today);
            // The copy keeps the state of the redraw, today's mark included. A refused scan must
            // leave the grid exactly so, whereas a scan that runs lays the year out anew.
            const YearGrid before = grid;
            QVERIFY(ScanReminders(grid, Views(File({"Рождество,7,1,7"}, {})), year, ToDate(today)).empty());
            CompareLayout(grid, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestReminderScan)
#include "test_reminder_scan.moc"
