/*
 * Checks which named dates NamedDatesBetween finds in a span, given its first day and its length
 * in days. The file is fixed in the test body and the rows vary only the span. Each result is
 * turned into one string of date and text, so the comparison covers the order as well: by day, and
 * within a day by place in the file.
 */
#include "events/named_dates.h"

#include "support/line_lists.h"

#include <QtTest>

using namespace pc;
using pc::test::Views;

class TestNamedDates : public QObject {
    Q_OBJECT

private slots:
    // Worked by hand: "dd.mm.yyyy text" for each date of the span.
    void namesTheSpan_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("named");
        // The first day counts, so eight days from 31 December end on 7 January. The anniversary
        // uses the year of the date found, not of the start: 2026 - 1980 = 46.
        QTest::newRow("across the year end") << "31.12.2025" << 8
                                             << QStringList{"31.12.2025 Канун", "01.01.2026 Новый Год",
                                                            "03.01.2026 Приём", "07.01.2026 Рождество",
                                                            "07.01.2026 Иван (46-я годовщина)"};
        // The span covers 28 February and 1 March; a 29 February record is not moved to either of
        // them.
        QTest::newRow("no 29 February in 2027") << "28.02.2027" << 2 << QStringList{};
        // Only the personal record counts years, 2028 - 2000 = 28; the [once] record shows its
        // name alone.
        QTest::newRow("29 February in a leap year")
            << "29.02.2028" << 1 << QStringList{"29.02.2028 Високосный (28-я годовщина)", "29.02.2028 Разовый"};
        QTest::newRow("before the year of a personal date")
            << "07.01.1979" << 1 << QStringList{"07.01.1979 Рождество", "07.01.1979 Иван (за 1 лет до наступления)"};
        // 12 April 2026 is Orthodox Easter, a week after the Western one.
        QTest::newRow("Easter and the day of a rule")
            << "12.04.2026" << 1 << QStringList{"12.04.2026 Пасха"};
        // Seven days from the 24th end on the 30th, and the only Sunday among them is the 29th.
        QTest::newRow("last Sunday of November")
            << "24.11.2026" << 7 << QStringList{"29.11.2026 День матери"};
        QTest::newRow("the same day every section in file order")
            << "07.01.2026" << 1 << QStringList{"07.01.2026 Рождество", "07.01.2026 Иван (46-я годовщина)"};
    }
    void namesTheSpan() {
        QFETCH(QString, from);
        QFETCH(int, days);
        QFETCH(QStringList, named);
        // "Без месяца" has no readable month and must not turn up in any row, while "Канун" shows
        // that an empty lead does not hide a date.
        const QStringList file{"[national]",
                               "Новый Год,1,1,7",
                               "Рождество,7,1,7",
                               "Канун,31,12,",
                               "Без месяца,1,x,",
                               "End [national]",
                               "[personal]",
                               "Иван,7,1,1980,15",
                               "Високосный,29,2,2000,",
                               "End [personal]",
                               "[week]",
                               "First",
                               "End [week]",
                               "[once]",
                               "Приём,3,1,2026,",
                               "Разовый,29,2,2028,",
                               "End [once]",
                               "[moving]",
                               "Пасха,Пасха,",
                               "День матери,последнее воскресенье ноября,",
                               "End [moving]"};
        // The format wants two digits for day and month, so the column must be written as
        // 07.01.2026, not 7.1.2026.
        const QDate start = QDate::fromString(from, "dd.MM.yyyy");
        QStringList got;
        for (const NamedDate &n : NamedDatesBetween(Views(file), {start.year(), start.month(), start.day()}, days))
            got << QDate(n.date.year, n.date.month, n.date.day).toString("dd.MM.yyyy") + " " +
                       QString::fromStdString(n.text);
        QCOMPARE(got, named);
    }
};

QTEST_GUILESS_MAIN(TestNamedDates)
#include "test_named_dates.moc"
