/*
 * Asks for the messages of one calendar day and compares their titles, texts and order with lists
 * written by hand. Click lays out a year, finds the cell showing the wanted day and passes its
 * index to DayInfoMessages along with the laid-out year, the text of the year box and today's
 * date. The laid-out year decides which [once] and [moving] records fall on the day, while the box
 * text only drives the anniversary count. The cases share kFile, so a record added there can
 * change several rows.
 */
#include "events/day_info.h"

#include "calendar/calendar.h"
#include "events/store/event_file.h"

#include <QtTest>

using namespace pc;

namespace {

// Some records are here to stay silent. The heading line looks like a record of 1 January but
// stands before [national], one month is not a number, and the remark carries 14 June, the day
// most rows ask about.
const std::vector<std::string> kFile = {
    "Шапка,1,1,1",
    " ",
    "[national]",
    "Новый Год,1,1,7",
    "Битый месяц,1,x,7",
    "' Закомментировано,14,6,1",
    "Праздник лета,14,6,7",
    "Двойной,2,1",
    "End [national]",
    " ",
    "[personal]",
    "Свадьба,14,6,1980,15",
    "Без года,2,1,,5",
    "Тоже второе,2,1,1990",
    "End [personal]",
    " ",
    "[week]",
    "First",
    "End [week]",
    "[once]",
    "Приём у врача,14,6,2025,3",
    "Через год,14,6,2026,",
    "Без подарка,14,6,2025",
    "End [once]",
    "[moving]",
    "День лета,вторая суббота июня,",
    "Пасха,Пасха,",
    "End [moving]",
};

using Messages = QList<QPair<QString, QString>>;

Messages Click(int year, int month, int day, const QString &yearText, const Date &today) {
    YearGrid grid;
    FillNameTables(grid);
    LayOutYear(grid, year);
    // A month owns one run of kCellsPerMonth cells; searching only that run keeps the same day
    // number in another month from matching.
    for (int k = YearGrid::kCellsPerMonth * (month - 1); k < YearGrid::kCellsPerMonth * month; ++k) {
        if (grid.days[k].text != std::to_string(day)) continue;
        Messages out;
        for (const DayMessage &m :
             DayInfoMessages(LineViews(kFile), k, grid.days[k].text, year, yearText.toStdString(), today))
            out << qMakePair(QString::fromStdString(m.title), QString::fromStdString(m.text));
        return out;
    }
    // A date with no cell gives the same empty list as a day without messages, so a row expecting
    // nothing needs a real date.
    return {};
}

} // namespace

class TestDayInfo : public QObject {
    Q_OBJECT

private slots:
    // One row of cases a line, as the table reads.
    // clang-format off
    void messages_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("yearText");
        QTest::addColumn<Messages>("expected");
        const QString holiday = "Праздник!", memorable = "Знаменательная дата!";
        QTest::newRow("holiday") << 2025 << 1 << 1 << "2025" << Messages{{holiday, "Новый Год"}};
        // The box says 2005 while 2024 is laid out, and the count follows the box: 2005 - 1980 =
        // 25.
        QTest::newRow("holiday and personal date, holiday first")
            << 2024 << 6 << 14 << "2005"
            << Messages{{holiday, "Праздник лета"}, {memorable, "Свадьба (25-я годовщина!)"}};
        QTest::newRow("personal date before its year")
            << 2024 << 6 << 14 << "1970"
            << Messages{{holiday, "Праздник лета"}, {memorable, "Свадьба (за 10 лет до наступления!)"}};
        QTest::newRow("personal date in its year")
            << 2024 << 6 << 14 << "1980"
            << Messages{{holiday, "Праздник лета"}, {memorable, "Свадьба (Это произошло в этом году!)"}};
        QTest::newRow("year box not a number: name alone")
            << 2024 << 6 << 14 << "абв" << Messages{{holiday, "Праздник лета"}, {memorable, "Свадьба"}};
        // "Без года" has an empty year field and so shows its name alone; the other personal
        // record counts 2000 - 1990 = 10.
        QTest::newRow("several records in file order")
            << 2025 << 1 << 2 << "2000"
            << Messages{{holiday, "Двойной"}, {memorable, "Без года"}, {memorable, "Тоже второе (10-я годовщина!)"}};
        QTest::newRow("plain weekend day") << 2025 << 1 << 4 << "2025" << Messages{};
        // The second Saturday of June 2025 is the 14th; the [once] dates
        // come without an anniversary, in the year laid out, not the box's.
        QTest::newRow("[moving] after the holidays, [once] after the memorable dates")
            << 2025 << 6 << 14 << "2005"
            << Messages{{holiday, "Праздник лета"}, {holiday, "День лета"}, {memorable, "Свадьба (25-я годовщина!)"},
                        {memorable, "Приём у врача"}, {memorable, "Без подарка"}};
        // In 2026 the second Saturday of June is the 13th, so "День лета" is missing on the 14th.
        QTest::newRow("[once] of another year, [moving] on another day")
            << 2026 << 6 << 14 << "2026"
            << Messages{{holiday, "Праздник лета"}, {memorable, "Свадьба (46-я годовщина!)"}, {memorable, "Через год"}};
        QTest::newRow("[moving] alone") << 2025 << 4 << 20 << "2025" << Messages{{holiday, "Пасха"}};
        // 5 May 2024 is Orthodox Easter; the Western one fell on 31 March that year.
        QTest::newRow("Easter of another year") << 2024 << 5 << 5 << "2024" << Messages{{holiday, "Пасха"}};
    }
    // clang-format on
    void messages() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, yearText);
        QFETCH(Messages, expected);
        // No row asks about 3 March, so the message for today stays out of the table.
        QCOMPARE(Click(year, month, day, yearText, {2030, 3, 3}), expected);
    }

    void todayComesLastInAnyYear() {
        const Messages today{{"Праздник!", "Новый Год"}, {"Текущий день", "Сегодняшнее число"}};
        QCOMPARE(Click(2025, 4, 20, "2025", {2025, 4, 20}),
                 (Messages{{"Праздник!", "Пасха"}, {"Текущий день", "Сегодняшнее число"}}));
        QCOMPARE(Click(2025, 1, 1, "2025", {2025, 1, 1}), today);
        // Today is matched by day and month alone: 1 January 2031 counts although today lies in
        // 2025. The next check shows that an equal day number in another month does not.
        QCOMPARE(Click(2031, 1, 1, "2031", {2025, 1, 1}), today);
        QCOMPARE(Click(2025, 1, 1, "2025", {2025, 2, 1}), (Messages{{"Праздник!", "Новый Год"}}));
    }
};

QTEST_GUILESS_MAIN(TestDayInfo)
#include "test_day_info.moc"
